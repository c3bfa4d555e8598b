// Fuzz target: the converter capability file reader on an arbitrary file.
#include "console/run_config.h"
#include "fuzz/harness.h"
#include "launcher/converter.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    std::string input = readHarnessInput(argc, argv);
    setCommandLine(argc, argv);
    enterScratchDirectory();
    writeScratchFile("CNV.DAT", input);
    typeKeys("");
    readCapabilities("CNV -s AB");
    return 0;
}
