// The mail menu.
#include "host/mail.h"
void mailMenu() {}
void readMail() {}
void writeMail() {}
bool destinationAccepted(const std::string&) { return false; }
