// The console through a pipe: the screen in the locale's character set
// (UTF-8, EUC-JP) while the request file stays Shift-JIS, typed text
// converted back, a capture's hostile sequences dropped, NO_COLOR and
// TERM=dumb.
#include <clocale>
#include <string>

#include "tests/e2e/launcher_fixture.h"

namespace {

// A capture whose login part holds a title sequence, a device-status query
// and a colour, then the main menu.
const std::vector<std::string> kCapture = {"CONNECT", "User ID  = AB12345", "ようこそ",
                                           "\x1b]0;乗っ取り\x07\x1b[6n\x1b[31m赤い字\x1b[m", "MAIN"};

// Writes a mail titled as typed and ends the run.
Scenario mailScenario(const std::string& locale, const std::string& typedTitle) {
    // The locale reaches the run only through LANG, and the typed title goes into the keys byte
    // for byte, so a caller must pass it already in that locale's character set.
    Scenario scenario = oneNetScenario({"LOG名→cap.log"});
    // The editor setting goes in front of the net's own definitions, so that a script writes the
    // mail body and the run needs no interactive editor.
    scenario.files["QLM.DEF"] =
        crlfLines({"#INSTALL", "ｴﾃﾞｨﾀ名→sh editor.sh", "#END"}) + scenario.files["QLM.DEF"];
    scenario.files["cap.log"] = crlfLines(kCapture);
    // The doubled backslashes leave \r\n for the shell's printf to expand, so the body file named
    // by the first argument gets one CR LF line.
    scenario.executables["editor.sh"] = "printf 'body\\r\\n' > \"$1\"\n";
    scenario.env["LANG"] = locale;
    // AB00001 and the title come back in the RES and TYPE :MAIL record that mailRecord builds, so
    // the two must change together.
    scenario.keys = "M\nE\nAB00001\n" + typedTitle + "\n\n0\nO\nY\n";
    return scenario;
}

std::string mailRecord(const std::string& title) {
    // The title is expected in Shift-JIS whatever the locale; the last, empty string gives the
    // blank line that closes a record.
    return crlfLines({"TITLE:" + title, "BOARD:", "RES  :AB00001", "TYPE :MAIL", "FILE :AB_0.TXT", ""});
}

}  // namespace

TEST(PipedConsole, Utf8LocaleShowsUtf8AndRecordsShiftJis) {
    RunResult result = runScenario(mailScenario("C.UTF-8", toUtf8("件名です")));
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, {toUtf8("ようこそ"), "\x1b[31m" + toUtf8("赤い字") + "\x1b[m",
                                                toUtf8("\x1b[36mﾒｲﾝ\x1b[m"), toUtf8("ﾀｲﾄﾙ\x1b[m >件名です"),
                                                toUtf8("書き込みました。")}));
    // The title and status sequences must vanish, while the colour from the same captured line is
    // expected above.
    EXPECT_TRUE(lacks(result.output, "\x1b]"));
    EXPECT_TRUE(lacks(result.output, "\x1b[6n"));
    EXPECT_TRUE(lacks(result.output, toUtf8("乗っ取り")));
    EXPECT_TRUE(lacks(result.output, "ようこそ"));  // no Shift-JIS bytes on the screen
    EXPECT_TRUE(sameBytes(result.file("AB.SIM"), mailRecord("件名です")));
}

TEST(PipedConsole, CharacterShiftJisCannotHoldIsRefusedWithTheBell) {
    // The four bytes are one UTF-8 emoji, joined in raw because toUtf8 starts from Shift-JIS,
    // which has no such character.
    RunResult result = runScenario(mailScenario("C.UTF-8", toUtf8("件") + "\xf0\x9f\x98\x80" + toUtf8("名")));
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    // The bell sounds in place of the echo, and typing goes on with the next character.
    EXPECT_TRUE(containsInOrder(result.output, {toUtf8("ﾀｲﾄﾙ\x1b[m >件") + "\a" + toUtf8("名")}));
    EXPECT_TRUE(sameBytes(result.file("AB.SIM"), mailRecord("件名")));
}

TEST(PipedConsole, EucJpLocaleShowsEucJpAndRecordsShiftJis) {
    const char* const locale = "ja_JP.eucJP";
    if (std::setlocale(LC_CTYPE, locale) == nullptr) {
        GTEST_SKIP() << "no ja_JP.eucJP locale";
    }
    std::setlocale(LC_CTYPE, "C");
    RunResult result = runScenario(mailScenario(locale, sjisInSet("件名です", "EUC-JP")));
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output,
                                {sjisInSet("ようこそ", "EUC-JP"), sjisInSet("\x1b[36mﾒｲﾝ\x1b[m", "EUC-JP"),
                                 sjisInSet("ﾀｲﾄﾙ\x1b[m >件名です", "EUC-JP")}));
    EXPECT_TRUE(sameBytes(result.file("AB.SIM"), mailRecord("件名です")));
}

TEST(PipedConsole, NoColourWritesNoSgrAndDumbNoEscapeAtAll) {
    struct Case {
        const char* variable;
        const char* value;
        std::vector<std::string> absent;
    } const cases[] = {
        {"NO_COLOR", "1", {"\x1b[m", "\x1b[31m", "\x1b[33m", "\x1b[36m"}},
        {"TERM", "dumb", {"\x1b"}},
    };
    for (const Case& c : cases) {
        // With the C locale the title and the expected screen text are plain Shift-JIS literals,
        // without conversion.
        Scenario scenario = mailScenario("C", "件名");
        scenario.env[c.variable] = c.value;
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
        // Everything else stays.
        EXPECT_TRUE(
            containsInOrder(result.output, {"ようこそ", "赤い字", "ﾒｲﾝ", "ﾀｲﾄﾙ >件名", "書き込みました。"}))
            << c.variable;
        // NO_COLOR is checked for four colour sequences only, TERM=dumb for the bare escape byte
        // and so for every sequence.
        for (const std::string& sequence : c.absent) {
            EXPECT_TRUE(lacks(result.output, sequence)) << c.variable;
        }
        EXPECT_TRUE(sameBytes(result.file("AB.SIM"), mailRecord("件名"))) << c.variable;
    }
}

// A capture's 8-bit controls (a title, device queries) in bytes 0x81 to 0x9F
// that begin no double-byte character never reach the screen, in the C
// locale as in a converting one; a whole pair that begins with such a byte
// shows as its character.
TEST(PipedConsole, EightBitControlsOfACaptureNeverReachTheScreen) {
    struct Case {
        const char* locale;
        std::string pair;                 // "漢" and the pair 0x9B 0x63 as shown
        std::vector<std::string> absent;  // the controls as they would show
    } const cases[] = {
        {"C",
         "漢\x9b\x63",
         {"\x9d",
          "\x9b"
          "0",
          "\x9b>",
          "\x9b"
          "6",
          "\x9f\n"}},
        {"C.UTF-8", sjisInSet("漢\x9b\x63", "UTF-8"), {"\xc2\x9b", "\xc2\x9d", "\xc2\x9f"}},
    };
    for (const Case& c : cases) {
        Scenario scenario = oneNetScenario({"LOG名→cap.log"});
        scenario.files["cap.log"] = crlfLines({"CONNECT", "User ID  = AB12345",
                                               "host\x9d"
                                               "0;title\x07\x9b"
                                               "0c\x9b>c\x9b"
                                               "6n end\x9f",
                                               "漢\x9b\x63", "MAIN"});
        scenario.env["LANG"] = c.locale;
        scenario.keys = "O\nY\n";
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 0) << c.locale << toUtf8(result.output);
        EXPECT_TRUE(containsInOrder(result.output, {"host0;title\a0c>c6n end\n", c.pair})) << c.locale;
        for (const std::string& control : c.absent) {
            EXPECT_TRUE(lacks(result.output, control)) << c.locale;
        }
    }
}
