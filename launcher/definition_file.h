// The definition file QLM.DEF: finding it and reading settings, directories
// and nets.
#pragma once

#include <string>

// Finds and reads QLM.DEF into the run configuration; ends the run when no
// definition file opens.
void readDefinitionFile();
// Reads QLM.DEF as readDefinitionFile does; false, with nothing read, when
// no definition file opens.
bool readDefinitionFileIfPresent();
// Whether the definition file read was written in UTF-8.
bool definitionFileInUtf8();
// The path of the definition file read (empty before reading).
std::string definitionFilePath();
// Drops the comment (";;" stands for ";") and the trailing blanks.
void cleanDefinitionLine(std::string& line);
// The text after the first "→", empty when there is none.
std::string valueAfterArrow(const std::string& line);
// True when the cleaned line ends in a separator.
bool isDirectoryLine(const std::string& line);
