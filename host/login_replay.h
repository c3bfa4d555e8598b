// The login replay: the host's opening screens up to the start position.
#pragma once

#include <string>

// Whether the line begins the visit's first command (the main prompt or a
// message heading), where the login part ends.
bool isLoginStopLine(const std::string& line);

// Prints the CONNECT line and the login part of the reopened capture, takes
// the user ID, leaves the start position in the line counter and prints the
// new-mail summary.
void replayLogin();
