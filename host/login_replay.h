// The login replay: the host's opening screens up to the start position.
#pragma once

// Prints the CONNECT line and the login part of the reopened capture, takes
// the user ID, leaves the start position in the line counter and prints the
// new-mail summary.
void replayLogin();
