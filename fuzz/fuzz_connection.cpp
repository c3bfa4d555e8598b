// Fuzz target: one whole connection over an arbitrary capture log: the
// pre-scan, the login replay, then BN, M, FN with downloads, FL, G, B, BL
// and the logout with its last word, driven by a fixed key script.
#include <sys/stat.h>

#include "console/run_config.h"
#include "console/screen_output.h"
#include "fuzz/harness.h"
#include "host/connection.h"
#include "platform/platform.h"

namespace {

// Returns that run many times over; surplus keys are empty commands at the
// main prompt, which does nothing with them.
std::string returns(int count) {
    return std::string(static_cast<size_t>(count), '\n');
}

// Every command that reads the capture, with answers at its prompts: RET
// through the messages, "Q" and "0" to leave a scan that is still going,
// downloads at the file boards, a chat statement, a board menu and the
// logout with a last word.
std::string keyScript() {
    return "BN\n" + returns(40) + "-\n\n+\nL\n?\n0\n" + returns(10) + "Q\n" +  //
           "M\n" + returns(20) + "0\n" +                                       //
           "FN\n?\nD\n?\nD\n0\n\nQ\n" + returns(5) + "0\n" +                   //
           "FL\n" + "G\nhello\n\n" + "B\n?\n1\n?\nN\n" + returns(10) + "0\n0\n" + "BL\nBN|O\nN\nI\n\n" +
           "O\nY\nbye\n" + returns(5) + "@\nY\n";
}

// The capture and the keys laid out, the run set up as the definition file
// would, and the connection replayed; the texts go through the screen's
// filter, as in a run.
void replayCapture(const std::string& input) {
    mkdir("tmp", 0777);
    mkdir("txt", 0777);
    writeScratchFile("FUZZ.LOG", input);
    typeKeys(keyScript());
    startScreenOutput();

    run.nets[0].callName = "FUZZ";
    run.nets[0].logName = "FUZZ.LOG";
    run.nets[0].idPrefix = "AB";
    run.netCount = 1;
    run.selectedNet = 1;
    run.editorName = "true";
    run.tmpDirectory = "tmp/";
    run.textDirectory = "txt/";
    run.captureLogPath = "FUZZ.LOG";
    run.idPrefix = "AB";
    run.lastWordFlag = true;
    run.outputEnabled = true;
    // Requests that need no editor: downloads, chat and the last word.
    run.converter = ConverterFlags{};
    run.converter.mail = run.converter.enter = run.converter.res = false;
    run.converter.up = run.converter.prof = false;
    runConnection();
}

}  // namespace

int main(int argc, char** argv) {
    return runHarness(argc, argv, replayCapture);
}
