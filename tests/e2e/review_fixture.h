// The review's end-to-end fixture: net "abc" with a request file that holds
// one record of every kind, their body files, and an unrecorded body.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/files_session_fixture.h"

namespace review_test {

using session_test::requestRecord;

struct KeptRecord {
    const char* kind;
    std::string record;
    // The body file the record names (relative to the scratch directory),
    // empty when it has none.
    std::string body;
};

// One record per kind, in the order of the request file.
inline const std::vector<KeptRecord>& keptRecords() {
    static const std::vector<KeptRecord> records = {
        {"MAIL", requestRecord("件名", "", "AB000001", "MAIL", "txt/AB_0.TXT"), "txt/AB_0.TXT"},
        {"ENTER", requestRecord("投稿", "5", "", "ENTER", "txt/AB_1.TXT"), "txt/AB_1.TXT"},
        {"RES", requestRecord("返事", "5", "0012", "RES", "txt/AB_2.TXT"), "txt/AB_2.TXT"},
        {"PROF", requestRecord("", "", "", "PROF", "txt/AB_3.TXT"), "txt/AB_3.TXT"},
        {"GATHER", requestRecord("", "", "", "GATHER", "txt/AB_4.TXT"), "txt/AB_4.TXT"},
        {"LAST", requestRecord("", "", "", "LAST", "txt/AB_5.TXT"), "txt/AB_5.TXT"},
        {"UP", requestRecord("道具です", "3", "txt/AB_6.TXT", "UP", "up/PROG.LZH"), "txt/AB_6.TXT"},
        {"DOWN", requestRecord("", "3", "", "DOWN", "QLMTOOL .LZH"), ""},
    };
    return records;
}

// The request file of all of them.
inline std::string keptRequestFile() {
    std::string file;
    for (const KeptRecord& kept : keptRecords()) {
        file += kept.record;
    }
    return file;
}

// The body of a body file: its name's number on the first line.
inline std::string bodyOf(const std::string& path) {
    return crlfLines({"本文 " + path, "二行目"});
}

inline const std::string kUnrecordedBody = crlfLines({"保存した文"});
inline const std::string kUnrecordedPath = "txt/AB_9.TXT";

// The review's editor: "sh editor.sh" on POSIX systems, a batch file on
// Windows; by default it adds a line to the body.
inline const std::string kReviewEditorLine = onThisSystem("ｴﾃﾞｨﾀ名→sh editor.sh", "ｴﾃﾞｨﾀ名→editor.bat");
inline const FixtureScript kAddingEditor = {"printf 'added\\r\\n' >> \"$1\"\n", "@echo added>> %1\n"};

// "qlm -R abc" over the kept request file with its bodies, an unrecorded
// body, the upload file and an editor script.
inline Scenario reviewScenario(const std::string& keys, const FixtureScript& editor = kAddingEditor) {
    session_test::SessionOptions options;
    options.installLines = {kReviewEditorLine};
    Scenario scenario = session_test::sessionScenario({}, keys, options);
    scenario.args = {"-R", "abc"};
    scenario.files["txt/AB.SIM"] = keptRequestFile();
    for (const KeptRecord& kept : keptRecords()) {
        if (!kept.body.empty()) {
            scenario.files[kept.body] = bodyOf(kept.body);
        }
    }
    scenario.files[kUnrecordedPath] = kUnrecordedBody;
    scenario.files["up/PROG.LZH"] = "data";
    scenario.executables[onThisSystem("editor.sh", "editor.bat")] = scriptText(editor);
    return scenario;
}

// Adds a line to the block of net "abc" in the scenario's definition file.
inline void addNetLine(Scenario& scenario, const std::string& line) {
    std::string& definition = scenario.files["QLM.DEF"];
    const std::string head = "#NET(abc)\r\n";
    definition.insert(definition.find(head) + head.size(), line + "\r\n");
}

inline const std::string kCountLine = "  \x1b[36m8 件の依頼があります\x1b[m\n";
inline const std::string kBadNumber = "  \x1b[31m番号の指定が違います。\x1b[m\n";
inline const std::string kCancelled = "  \x1b[31m中止します。\x1b[m\n";
inline const std::string kReviewPrompt = "\x1b[36m依頼\x1b[m (\x1b[33mn,E n,D n,A n,L,?,Q\x1b[m) >";

}  // namespace review_test
