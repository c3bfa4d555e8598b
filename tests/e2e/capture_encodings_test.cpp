// Capture logs saved in another set or with other line ends than the
// Shift-JIS CR LF of the demo net: the same key scripts show the same
// screens and leave the same files, a character code page 932 lacks reads
// as "〓", both forms of a two-way character record the same bytes, and
// the capture file stays as it was.
#include <string>
#include <vector>

#include "tests/e2e/demo_fixture.h"
#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

using demo::demoScenario;
using demo::kNoPaging;

const std::string kQuit = "@\nY\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One way of saving a capture: its set and line ends, and the name QLM
// says for it (empty for Shift-JIS, which is not announced).
struct Saving {
    const char* name;
    const char* set;  // iconv name, or null for the Shift-JIS bytes
    const char* lineEnd;
    const char* announced;
};

const std::vector<Saving> kSavings = {
    {"utf8", "UTF-8", "\r\n", "UTF-8"},       {"utf8 with BOM", "UTF-8", "\r\n", "UTF-8 (BOM 付き)"},
    {"eucjp", "EUC-JP-MS", "\r\n", "EUC-JP"}, {"LF", nullptr, "\n", ""},
    {"CR CR LF", nullptr, "\r\r\n", ""},      {"utf8 with LF", "UTF-8", "\n", "UTF-8"},
};

std::string saved(const Saving& saving, const std::string& capture) {
    std::string text = replaced(capture, "\r\n", saving.lineEnd);
    if (saving.set != nullptr) {
        text = sjisInSet(text, saving.set);
    }
    if (std::string(saving.name) == "utf8 with BOM") {
        text = "\xef\xbb\xbf" + text;
    }
    return text;
}

// The files a run leaves in its text and download directories.
std::string filesLeft(const RunResult& result) {
    std::string all;
    for (const char* folder : {"txt", "down"}) {
        for (const std::string& name : result.listDirectory(folder)) {
            all += name + ":" + result.file(std::string(folder) + "/" + name) + "\n";
        }
    }
    return all;
}

// The screen without the line that names the set of a capture.
// The output of a run with its scratch directory spelt as another run's.
std::string inDirectoryOf(const RunResult& other, std::string output, const RunResult& run) {
    for (size_t at = output.find(run.directory); at != std::string::npos;
         at = output.find(run.directory, at + other.directory.size())) {
        output.replace(at, run.directory.size(), other.directory);
    }
    return output;
}

std::string withoutNotice(const std::string& output) {
    std::string kept;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(start, end - start);
        if (line.find("として読みます。") == std::string::npos) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

}  // namespace

// Each script over the demo's captures saved every way gives the screen and
// the files of the Shift-JIS captures.
TEST(CaptureEncodings, EverySavingReplaysLikeTheShiftJisCapture) {
    const std::vector<std::string> scripts = {
        kNoPaging + "BN\nR\n了解しました\nY\nQ\nO\nY\n\nO\nY\n\n",
        kNoPaging + "M\nN\n\n\n0\n" + kQuit,
        kNoPaging + "FN\nD\nD\n0\nD\n\n" + kQuit,
        kNoPaging + "G\nこんばんは\n\n" + kQuit,
        "O\nY\nおやすみなさい\nO\nY\n\n",
    };
    for (const std::string& keys : scripts) {
        RunResult plain = runScenario(demoScenario(keys));
        ASSERT_EQ(plain.exitStatus, 0) << toUtf8(plain.output);
        for (const Saving& saving : kSavings) {
            Scenario scenario = demoScenario(keys);
            for (const char* log : {"logs/DEMO0127.LOG", "logs/DEMO0128.LOG"}) {
                scenario.files[log] = saved(saving, scenario.files[log]);
            }
            const std::string capture = scenario.files["logs/DEMO0127.LOG"];
            RunResult result = runScenario(scenario);
            EXPECT_EQ(result.exitStatus, 0) << saving.name;
            // The screens name the scratch directory where they show the editor.
            EXPECT_EQ(withoutNotice(inDirectoryOf(plain, result.output, result)), plain.output)
                << saving.name << " " << toUtf8(keys);
            EXPECT_EQ(filesLeft(result), filesLeft(plain)) << saving.name << " " << toUtf8(keys);
            EXPECT_EQ(result.file("logs/DEMO0127.LOG"), capture) << saving.name;
            EXPECT_EQ(result.listDirectory("logs"), plain.listDirectory("logs")) << saving.name;
            if (*saving.announced != '\0') {
                EXPECT_TRUE(containsInOrder(
                    result.output,
                    {"  \x1b[33mキャプチャログ［ " + onThisSystem("logs/", "logs\\") + "DEMO0127.LOG ］は " +
                     std::string(saving.announced) + " として読みます。\x1b[m\n"}))
                    << saving.name;
            }
        }
    }
}

namespace {

// A capture named UTF-8 for its net holding one message whose body is the
// given line; the run replies to the message, the editor leaving the quote
// as it is, and ends.
Scenario replyToLine(const std::string& line) {
    Scenario scenario = oneNetScenario({"LOG名→cap.log", "LOG文字コード→utf-8"});
    // The editor adds a line: a quote left as it was would not be recorded.
    scenario.files["QLM.DEF"] =
        crlfLines({"#INSTALL", "ｴﾃﾞｨﾀ名→" + kEditorCommand, "#END"}) + scenario.files["QLM.DEF"];
    addEditor(scenario, {"printf 'ok\\r\\n' >> \"$1\"\n", "@echo ok>> %1\n"});
    scenario.files["cap.log"] =
        toUtf8(crlfLines({"User ID  = AB12345", "Password = ****", "ﾒｲﾝ >n", "Read subjects: 1 / 1",
                          std::string(63, '-'), "ボード(#001) No.0087  1998/01/26 21:15",
                          "発信者 : AB00001 ｼｽｵﾍﾟ", "受信者 : ALL", "件名   : はじめまして"})) +
        line + "\r\n" + toUtf8(crlfLines({"[RET]:次文章 R:返信 0:中止 >"}));
    scenario.env["LANG"] = "C";
    scenario.keys = "N\nR\nRe\nY\nQ\n\n" + kQuit;
    return scenario;
}

}  // namespace

// Characters code page 932 lacks show and are recorded as "〓"; each form
// of a two-way character reads as the one Shift-JIS character.
TEST(CaptureEncodings, Utf8CharactersReadAsShiftJis) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string shown;
    } const cases[] = {
        {"emoji", "a\xf0\x9f\x98\x80z", "a〓z"},
        {"kanji beyond the basic plane", "\xf0\xa0\xae\xb7", "〓"},
        {"hangul", "\xea\xb0\x80!", "〓!"},
        {"wave dash and full-width tilde", "\xe3\x80\x9c\xef\xbd\x9e", "～～"},
        {"minus and full-width hyphen-minus", "\xe2\x88\x92\xef\xbc\x8d", "－－"},
        {"double vertical line and parallel", "\xe2\x80\x96\xe2\x88\xa5", "∥∥"},
        {"em dash and horizontal bar", "\xe2\x80\x94\xe2\x80\x95", "――"},
        {"cent, pound, not and their full-width forms",
         "\xc2\xa2\xef\xbf\xa0\xc2\xa3\xef\xbf\xa1\xc2\xac\xef\xbf\xa2", "￠￠￡￡￢￢"},
        {"broken sequence", "x\xe3\x81y", "x〓y"},
    };
    for (const Case& c : cases) {
        RunResult result = runScenario(replyToLine("  " + c.utf8));
        EXPECT_EQ(result.exitStatus, 0) << c.name;
        EXPECT_TRUE(containsInOrder(result.output, {"件名   : はじめまして\n  " + c.shown + "\n"}))
            << c.name << "\n"
            << toUtf8(result.output);
        EXPECT_TRUE(containsInOrder(result.file("AB_0.TXT"),
                                    {">>>件名   : はじめまして\r\n>>>  " + c.shown + "\r\n"}))
            << c.name << "\n"
            << toUtf8(result.file("AB_0.TXT"));
    }
}
