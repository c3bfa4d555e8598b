// The external editor.
#pragma once

#include <string>

// Runs the editor on the file through the command processor and waits.
void runEditor(const std::string& editorName, const std::string& filePath);
