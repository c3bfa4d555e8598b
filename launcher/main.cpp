// The program entry.
#include "launcher/run_sequence.h"

int main(int argc, char** argv) {
    return runQlm(argc, argv);
}
