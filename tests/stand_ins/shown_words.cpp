// A stand-in command processor for the end-to-end tests, on both systems
// (a batch file cannot be one on Windows): prints the words it was given
// on one line, "shell got [word] [word] ...".
#include <cstdio>

int main(int argc, char** argv) {
    std::printf("shell got");
    for (int at = 1; at < argc; ++at) {
        std::printf(" [%s]", argv[at]);
    }
    std::printf("\n");
    return 0;
}
