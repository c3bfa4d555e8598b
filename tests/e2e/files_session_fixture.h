// Runs of the whole program over capture logs of the tests' own, for the
// file board, gather, last-word and terminal-settings commands: a definition
// file with text, LOG and TMP directories, paging off unless asked, and the
// login part that every capture starts with.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/launcher_fixture.h"
#include "tests/support/scenario.h"

namespace session_test {

using ::occurrences;

// The login part: the user ID and the line the host printed under it (the
// replay takes that line with the ID), then the main-menu line where the
// replay stops.
inline std::vector<std::string> loginPart() {
    return {"User ID  = AB00001", "Welcome", "MAIN"};
}

// A capture log: the login part, the lines given, and a closing main menu.
inline std::string captureLog(const std::vector<std::string>& lines) {
    std::vector<std::string> all = loginPart();
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("MAIN");
    return crlfLines(all);
}

struct SessionOptions {
    std::string idPrefix = "AB";
    std::string kinds = kAllKinds;  // the converter's capability file
    int pageLength = 0;
    std::vector<std::string> installLines;
};

// Net "abc" over logs/*.LOG with the captures given (named 1.LOG, 2.LOG, ...),
// the keys typed, and the options.
inline Scenario sessionScenario(const std::vector<std::string>& captures, const std::string& keys,
                                const SessionOptions& options = {}) {
    Scenario scenario = oneNetScenario({"LOG名→*.LOG", "ID頭文字→" + options.idPrefix},
                                       {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "LOGﾃﾞｨﾚｸﾄﾘ→logs/", "TMPﾃﾞｨﾚｸﾄﾘ→tmp/"});
    std::vector<std::string> install = {"#INSTALL", "ﾓｱｽｲｯﾁ→" + std::to_string(options.pageLength)};
    install.insert(install.end(), options.installLines.begin(), options.installLines.end());
    install.push_back("#END");
    scenario.files["QLM.DEF"] = crlfLines(install) + scenario.files["QLM.DEF"];
    scenario.files["cnv.DAT"] = options.kinds;
    for (size_t n = 0; n < captures.size(); ++n) {
        scenario.files["logs/" + std::to_string(n + 1) + ".LOG"] = captures[n];
    }
    scenario.directories = {"txt", "tmp", "logs"};
    scenario.keys = keys;
    return scenario;
}

// The main prompt with every kind allowed.
inline const std::string kMainPrompt =
    "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@\x1b[m) >";

// One request record as the request file holds it.
inline std::string requestRecord(const std::string& title, const std::string& board, const std::string& res,
                                 const std::string& kind, const std::string& file) {
    return crlfLines(
        {"TITLE:" + title, "BOARD:" + board, "RES  :" + res, "TYPE :" + kind, "FILE :" + file, ""});
}

// Expects an orderly end without a hang.
inline void expectOrderlyEnd(const RunResult& result) {
    EXPECT_FALSE(result.timedOut) << toUtf8(result.output);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
}

}  // namespace session_test
