// The converter command and its capability file.
#pragma once

#include <string>

// The converter name that says a net has no converter yet: every request
// kind is offered, without the warning.
inline constexpr const char* kNoConverterName = "なし";

// The converter command: the last "!"-marked launch command (its mark
// removed, as from every marked command), else the net's converter name;
// empty for none, and for kNoConverterName.
std::string converterCommand();
// Whether the net's converter name is kNoConverterName.
bool noConverterDeclared();
// Clears the eight request kinds and sets those the command's capability
// file names; ends the run when there is no capability file.
void readCapabilities(const std::string& command);
// The path of the capability file read; empty without a converter.
std::string capabilityFilePath();
// The warning for a net without converter, with its Return wait.
void showNoConverterWarning();
