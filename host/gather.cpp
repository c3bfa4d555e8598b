// Gather and last word.
#include "host/gather.h"
void gather() {}
bool lastWord() { return false; }
