// Shared pieces of the launcher's end-to-end tests: the banner, a definition
// file of one net, and a capability file that allows every request kind.
#pragma once

#include <string>
#include <vector>

#include "console/product.h"
#include "tests/support/scenario.h"
#include "tests/support/system.h"

// A line that an outside program's echo writes: the Windows command
// processor ends it with CR LF.
inline std::string echoedLine(const std::string& text) {
    return text + onThisSystem("\n", "\r\n");
}

// The editor of a scenario: its fixture script run as "sh ./ed.sh" on POSIX
// systems, as the batch file ed.bat on Windows.
inline const std::string kEditorCommand = onThisSystem("sh ./ed.sh", "ed.bat");
inline void addEditor(Scenario& scenario, const FixtureScript& editor) {
    scenario.files[onThisSystem("ed.sh", "ed.bat")] = scriptText(editor);
}

// The coloured banner and the empty line after it, as the console gets them.
inline std::string bannerOutput() {
    return std::string("\x1b[33m《\x1b[36mQuilmora+ for ") + testedPlatformName() +
           "\x1b[33m》\x1b[32m Ver 1.90  " + kMakersNotice + "  1998/01/29\x1b[m\n\n";
}

// The launch line of a command, as printed before it runs.
inline std::string launchLine(const std::string& command) {
    return "  \x1b[33m" + command + "を起動します。\x1b[m\n";
}
inline std::string normalEndLine(const std::string& command) {
    return "  \x1b[33m" + command + "正常終了。\x1b[m\n";
}
// Error lines go to standard error, here a pipe: without colours or bell.
inline std::string abnormalEndLine(const std::string& command) {
    return "  " + command + "異常終了。\n";
}

// The end of a run whose LOG name matches no capture log (exit status 1).
inline std::string noCaptureEnd(const std::string& pattern) {
    return "\n  キャプチャログ " + pattern +
           " に合うファイルがありません。LOGﾃﾞｨﾚｸﾄﾘとLOG名を確かめてください。\n";
}

inline const std::string kLoginLine = "  \x1b[33mログインします。\x1b[m\x1b[5m(^^)\x1b[m\n";
inline const std::string kNoConverterPrompt = "--- Please Hit Return Key ---";

// A capability file allowing every kind, for nets whose tests need no
// warning before the work-file questions.
inline const std::string kAllKinds = "MAIL ENTER RES GATHER LAST UP DOWN PROF\r\n";

// A definition file with the directories given and one net "abc" (ID
// prefix AB, converter ./cnv with every kind allowed) whose block holds the
// extra lines; the lines are Shift-JIS literals.
inline std::string oneNetDefinition(const std::vector<std::string>& netLines,
                                    const std::vector<std::string>& directoryLines = {}) {
    std::vector<std::string> lines{"#DIRECTORY"};
    lines.insert(lines.end(), directoryLines.begin(), directoryLines.end());
    lines.push_back("#END");
    lines.push_back("#NET(abc)");
    lines.push_back("ID頭文字→AB");
    lines.push_back("ｺﾝﾊﾞｰﾀ名→./cnv");
    lines.insert(lines.end(), netLines.begin(), netLines.end());
    lines.push_back("#END");
    return crlfLines(lines);
}

// A scenario running net "abc" of the definition file in the working
// directory, with the capability file of ./cnv beside it.
inline Scenario oneNetScenario(const std::vector<std::string>& netLines,
                               const std::vector<std::string>& directoryLines = {}) {
    Scenario scenario;
    scenario.files["QLM.DEF"] = oneNetDefinition(netLines, directoryLines);
    scenario.files["cnv.DAT"] = kAllKinds;
    scenario.args = {"abc"};
    return scenario;
}

// Number of times the fragment occurs in the text.
inline int occurrences(const std::string& text, const std::string& fragment) {
    int count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        ++count;
    }
    return count;
}
