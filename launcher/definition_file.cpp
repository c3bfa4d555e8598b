// The definition file.
#include "launcher/definition_file.h"
void readDefinitionFile() {}
void cleanDefinitionLine(std::string&) {}
std::string valueAfterArrow(const std::string&) { return {}; }
bool isDirectoryLine(const std::string&) { return false; }
