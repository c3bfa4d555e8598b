// Net lookup, the net list and the launch-command macros.
#pragma once

#include <string>

void selectNet(const std::string& argument);
std::string expandMacros(const std::string& text);
