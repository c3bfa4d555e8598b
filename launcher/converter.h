// The converter command and its capability file.
#pragma once

#include <string>

std::string converterCommand();
void readCapabilities(const std::string& command);
void showNoConverterWarning();
