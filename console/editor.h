// The external editor.
#pragma once

#include <string>

// The editor used when the definition file names none: qlm-edit beside the
// program, as a shell word.
std::string defaultEditorName();
// The program that the editor command starts, when it certainly cannot be
// found (a word of its own the shell would look up); empty when it can be
// found or when the command is more than this check can judge.
std::string missingEditorProgram(const std::string& editorName);
// Runs the editor on the file through the command processor and waits;
// false, after the lines that say so, when it could not start or failed.
// A body the editor saved in UTF-8 is written back in Shift-JIS.
bool runEditor(const std::string& editorName, const std::string& filePath);
