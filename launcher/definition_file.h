// The definition file QLM.DEF: finding it and reading settings, directories
// and nets.
#pragma once

#include <string>

void readDefinitionFile();
void cleanDefinitionLine(std::string& line);
std::string valueAfterArrow(const std::string& line);
bool isDirectoryLine(const std::string& line);
