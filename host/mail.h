// The mail menu: reading captured mail and writing mail.
#pragma once

#include <string>

void mailMenu();
void readMail();
void writeMail();
// Whether a destination ID passes the check against the user's own ID.
bool destinationAccepted(const std::string& destination);
