// Net lookup, the net list and the launch-command macros.
#pragma once

#include <string>

// Selects the net of the call name; a name that is not registered ends the
// run with exit status 1.
void selectNet(const std::string& argument);
// Prints every registered call name as written and ends the run.
[[noreturn]] void listNets();
// The text with the macros $T $U $D $L $t $I $l $C replaced, at most 255 bytes.
std::string expandMacros(const std::string& text);
