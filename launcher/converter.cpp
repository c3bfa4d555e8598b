// The converter of the selected net: which launch command or name it is,
// and the request kinds its capability file allows.
#include "launcher/converter.h"

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "launcher/candidate_files.h"
#include "platform/platform.h"

namespace {

TextFile capabilityFile;

// Removes the "!" marks of one set of launch commands; the last marked one
// becomes the candidate.
void takeMarkedCommands(std::array<std::string, 5>& commands, std::string& candidate, bool& marked) {
    for (std::string& command : commands) {
        if (command.starts_with("!")) {
            command.erase(0, 1);
            candidate = command;
            marked = true;
        }
    }
}

// The places of the capability file in the order they are tried: <name>.DAT,
// the bare name here, then the bare name with ".DAT" along PATH.
std::vector<Candidate> capabilityFileCandidates(const std::string& command) {
    std::string name = withoutExtension(firstCommandWord(command));
    std::string bare = bareName(name);
    return {
        {Candidate::file, name + ".DAT"},
        {Candidate::bareName, bare},
        {Candidate::alongPath, bare + ".DAT"},
    };
}

// Sets every flag whose keyword the line names before its comment.
void allowKindsOf(const std::string& line) {
    std::string text = upperCase(line.substr(0, line.find(';')));
    auto names = [&text](const char* keyword) { return text.find(keyword) != std::string::npos; };
    ConverterFlags& flags = run.converter;
    flags.mail = flags.mail || names("MAIL");
    flags.enter = flags.enter || names("ENTER");
    flags.res = flags.res || names("RES");
    flags.gather = flags.gather || names("GATHER");
    flags.last = flags.last || names("LAST");
    flags.up = flags.up || names("UP");
    flags.down = flags.down || names("DOWN");
    flags.prof = flags.prof || names("PROF");
}

}  // namespace

std::string converterCommand() {
    NetEntry& net = selectedNet();
    std::string candidate;
    bool marked = false;
    takeMarkedCommands(net.preLaunch, candidate, marked);
    takeMarkedCommands(net.postLaunch, candidate, marked);
    if (marked) {
        return candidate;
    }
    return net.converterName == kNoConverterName ? std::string() : net.converterName;
}

bool noConverterDeclared() {
    return selectedNet().converterName == kNoConverterName;
}

void readCapabilities(const std::string& command) {
    run.converter = ConverterFlags{false, false, false, false, false, false, false, false};
    const std::vector<Candidate> candidates = capabilityFileCandidates(command);
    if (!openFirstCandidate(capabilityFile, candidates)) {
        printErrorLine("");
        printErrorLine(
            "  \x1b[31m\aコンバータのデータファイルがありません。コンバータ " + firstCommandWord(command) +
            " のデータファイルを次のどれかに置いてください: " + candidatePlaces(candidates) + "\x1b[m");
        terminate(kExitSetupFailed);
    }
    std::string line;
    while (!endOfFile(capabilityFile)) {
        IoResult result = readLine(capabilityFile, line);
        if (result != 0) {
            runTimeError(result);
        }
        allowKindsOf(line);
    }
    closeFile(capabilityFile);
}

std::string capabilityFilePath() {
    return capabilityFile.path;
}

void showNoConverterWarning() {
    printErrorLine("  \x1b[31mコンバータ(使用可能なコマンド)が指定してありません。");
    printErrorLine("  すべての機能を使用可能な状態にして処理を続行しますが、");
    printErrorLine("  誤動作を防ぐためコンバータを指定することを推奨します。\x1b[m");
    printDirect("");
    printDirectText("--- Please Hit Return Key ---");
    readConsoleLine();
    printDirect("");
}

void forgetCapabilityFile() {
    capabilityFile = TextFile{};
}
