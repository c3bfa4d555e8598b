// Fuzz target: command and line input over arbitrary key bytes: the
// typeahead queue, the line editing, the pager's page prompt and the
// conversions every command parser applies to what was typed.
#include <string>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "fuzz/harness.h"
#include "platform/platform.h"

namespace {

void typeCommands(const std::string& input) {
    typeKeys(input);
    run.outputEnabled = true;
    run.pageLength = 3;
    // The end of the keys ends the program; the loop is bounded anyway.
    for (int round = 0; round < 100000; ++round) {
        std::string command = round % 3 == 2 ? readKeyboardLine() : readCommand();
        std::string upper = upperCase(command);
        textToNumber(command);
        findSingleByte('|', command);
        printLine(upper);
        if (round % 7 == 6) {
            readConsoleLine();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return runHarness(argc, argv, typeCommands);
}
