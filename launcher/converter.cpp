// Converter capabilities.
#include "launcher/converter.h"
std::string converterCommand() { return {}; }
void readCapabilities(const std::string&) {}
void showNoConverterWarning() {}
