// The run sequence from the banner to the exit.
#pragma once

int runQlm(int argc, char** argv);
