// The program on a real UTF-8 terminal (tmux): Shift-JIS shown as UTF-8,
// typed UTF-8 read as Shift-JIS, cursor and Delete keys, Ctrl-C, and the
// terminal mode given back when the program ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/e2e/launcher_fixture.h"

namespace {

// Output of a shell command.
std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        pclose(pipe);
    }
    return output;
}

// A tmux server of the test's own with one window of fixed size.
class TerminalSession {
  public:
    TerminalSession(const std::string& directory, const std::string& command)
        : socket_("qlm-test-" + std::to_string(getpid())) {
        // The run, its exit code and the terminal mode after it, as a script.
        std::string script = directory + "/terminal-run.sh";
        if (FILE* file = std::fopen(script.c_str(), "w")) {
            std::fprintf(file,
                         "cd '%s' || exit 1\n"
                         "env -i PATH=/usr/bin:/bin HOME='%s' LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm %s\n"
                         "echo \"EXIT=$?\"\nstty -a\nsleep 60\n",
                         directory.c_str(), directory.c_str(), command.c_str());
            std::fclose(file);
        }
        started_ = std::system(("tmux -L " + socket_ +
                                " -f /dev/null new-session -d -x 120 -y 40 -s qlm 'bash " + script + "'")
                                   .c_str()) == 0;
    }
    ~TerminalSession() {
        if (std::system(("tmux -L " + socket_ + " kill-server 2>/dev/null").c_str()) != 0) {
            // The server ended already.
        }
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool started() const { return started_; }
    // Sends tmux key names, or Shift-JIS text typed as UTF-8 with literal set.
    void send(const std::string& keys, bool literal = false) {
        std::string command = "tmux -L " + socket_ + " send-keys -t qlm " +
                              (literal ? "-l '" + toUtf8(keys) + "'" : keys) + " >/dev/null";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "send-keys failed: " << keys;
        }
    }
    // The screen in Shift-JIS, comparable with the tests' literals.
    std::string screen() { return toSjis(commandOutput("tmux -L " + socket_ + " capture-pane -p -t qlm")); }
    // Waits up to ten seconds for the text to appear on the screen.
    bool waitFor(const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) != std::string::npos) {
                return true;
            }
            usleep(100000);
        }
        return false;
    }

  private:
    std::string socket_;
    bool started_ = false;
};

bool haveTmux() {
    return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

// Lays out a net whose capture ends its login at the main menu (page
// length 3) and keeps the directory for the terminal run.
RunResult layOut() {
    Scenario scenario = oneNetScenario({"LOG名→cap.log"});
    scenario.files["QLM.DEF"] = crlfLines({"#INSTALL", "ﾓｱｽｲｯﾁ→3", "#END"}) + scenario.files["QLM.DEF"];
    scenario.files["cap.log"] = crlfLines({"CONNECT", "User ID  = AB12345", "ようこそ", "MAIN"});
    scenario.args = {"-L"};
    return runScenario(scenario);
}

}  // namespace

TEST(Terminal, ShowsUtf8ReadsKeysAndRestoresTheModeAfterCtrlC) {
    if (!haveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    RunResult files = layOut();
    TerminalSession session(files.directory, "./bin/qlm abc");
    ASSERT_TRUE(session.started());
    // The Shift-JIS texts arrive as UTF-8.
    ASSERT_TRUE(session.waitFor("ようこそ")) << toUtf8(session.screen());
    EXPECT_NE(session.screen().find("《Quilmora+ for UNIX》"), std::string::npos);
    usleep(300000);
    // Typed UTF-8 is one double-byte character: one Delete erases it whole.
    session.send("xy漢", true);
    // The echo writes the two bytes of the character one by one; the lead
    // byte is held until its trail byte, so the character shows whole.
    ASSERT_TRUE(session.waitFor("xy漢")) << toUtf8(session.screen());
    session.send("BSpace");
    // The keys below go once the erase has shown and the line waits again:
    // keys that arrive while a key is being taken are echoed by the
    // terminal itself, which a loaded machine can make happen.
    for (int i = 0; i < 100 && session.screen().find("漢") != std::string::npos; ++i) {
        usleep(100000);
    }
    usleep(300000);
    // Each cursor and function key gives 0 and its scan code, which the
    // line ignores: none of them leaks into the line as a letter.
    session.send("Up Down Left Right Home End PPage NPage IC DC F1 F2 F5 F6 F10");
    session.send("z", true);
    ASSERT_TRUE(session.waitFor(">xyz")) << toUtf8(session.screen());
    EXPECT_EQ(session.screen().find("漢"), std::string::npos);
    session.send("C-c");
    ASSERT_TRUE(session.waitFor("EXIT=")) << toUtf8(session.screen());
    std::string screen = session.screen();
    // Ctrl-C is an orderly interruption: its line, 128 + SIGINT, no report.
    EXPECT_NE(screen.find("EXIT=130"), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find("  中断しました。"), std::string::npos) << toUtf8(screen);
    EXPECT_EQ(screen.find("エラーコード"), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find(" icanon"), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find(" echo "), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find(" icrnl"), std::string::npos) << toUtf8(screen);
    EXPECT_FALSE(files.exists("bin/ERROR.LOG"));
}

TEST(Terminal, PagePromptTakesSingleKeysWithoutEcho) {
    if (!haveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    RunResult files = layOut();
    TerminalSession session(files.directory, "./bin/qlm abc");
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("ようこそ")) << toUtf8(session.screen());
    usleep(300000);
    // The help text is longer than a page of three lines.
    session.send("?", true);
    session.send("Enter");
    ASSERT_TRUE(session.waitFor("--改行:[RET]--")) << toUtf8(session.screen());
    session.send("q", true);
    usleep(300000);
    EXPECT_EQ(session.screen().find(") >q"), std::string::npos) << toUtf8(session.screen());
    session.send("0", true);
    session.send("C-c");
    ASSERT_TRUE(session.waitFor("EXIT=")) << toUtf8(session.screen());
    std::string screen = session.screen();
    EXPECT_NE(screen.find("EXIT=130"), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find(" icanon"), std::string::npos) << toUtf8(screen);
}

TEST(Terminal, ModeIsBackAfterAnOrderlyEnd) {
    if (!haveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    RunResult files = layOut();
    TerminalSession session(files.directory, "./bin/qlm -L");
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitFor("EXIT=")) << toUtf8(session.screen());
    std::string screen = session.screen();
    EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find(" icanon"), std::string::npos) << toUtf8(screen);
    EXPECT_NE(screen.find(" echo "), std::string::npos) << toUtf8(screen);
}
