// The run sequence.
#include "launcher/run_sequence.h"
int runQlm(int, char**) { return 0; }
