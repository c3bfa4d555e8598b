// Fuzz target: the definition file reader, the net selection and the macro
// expansion of the launch commands, on an arbitrary QLM.DEF.
#include <string>

#include "console/run_config.h"
#include "fuzz/harness.h"
#include "launcher/converter.h"
#include "launcher/definition_file.h"
#include "launcher/net_selection.h"
#include "platform/platform.h"

namespace {

void readDefinitions(const std::string& input) {
    writeScratchFile("QLM.DEF", input);
    typeKeys("");
    readDefinitionFile();
    if (run.netCount > 0 && !run.nets[0].callName.empty()) {
        selectNet(run.nets[0].callName);
        NetEntry& net = selectedNet();
        for (size_t n = 0; n < net.preLaunch.size(); ++n) {
            net.preLaunch[n] = cutTo(expandMacros(net.preLaunch[n]), kMaxSetting);
            net.postLaunch[n] = cutTo(expandMacros(net.postLaunch[n]), kMaxSetting);
        }
        converterCommand();
    }
    // The net list prints every entry and ends the run.
    listNets();
}

}  // namespace

int main(int argc, char** argv) {
    return runHarness(argc, argv, readDefinitions);
}
