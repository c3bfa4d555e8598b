// Net lookup and macros.
#include "launcher/net_selection.h"
void selectNet(const std::string&) {}
std::string expandMacros(const std::string& text) { return text; }
