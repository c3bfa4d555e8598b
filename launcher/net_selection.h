// Net lookup, the net list and the launch-command macros.
#pragma once

#include <string>

// Selects the net of the call name, or lists the nets for "-L"; ends the run
// for "-L" and for a name that is not registered.
void selectNet(const std::string& argument);
// The text with the macros $T $U $D $L $t $I $l $C replaced, at most 255 bytes.
std::string expandMacros(const std::string& text);
