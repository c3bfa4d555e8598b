// Fuzz target: the converter capability file reader on an arbitrary file.
#include <string>

#include "console/run_config.h"
#include "fuzz/harness.h"
#include "launcher/converter.h"
#include "platform/platform.h"

namespace {

// Reads the file and shows the request kinds it allows, so that a replay's
// outcome holds what was read.
void readCapabilityFile(const std::string& input) {
    writeScratchFile("CNV.DAT", input);
    typeKeys("");
    readCapabilities("CNV -s AB");
    const ConverterFlags& allowed = run.converter;
    std::string kinds;
    for (bool kind : {allowed.mail, allowed.enter, allowed.res, allowed.gather, allowed.last, allowed.up,
                      allowed.down, allowed.prof}) {
        kinds += kind ? '1' : '0';
    }
    consoleWriteLine("request kinds " + kinds);
}

}  // namespace

int main(int argc, char** argv) {
    return runHarness(argc, argv, readCapabilityFile);
}
