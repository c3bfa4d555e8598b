// The run sequence from the banner to the exit.
#pragma once

// Runs QLM once, from the banner to the exit; ends the program itself.
int runQlm(int argc, char** argv);
