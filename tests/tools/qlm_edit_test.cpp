// qlm-edit on body files, with shell scripts as the user's editor: what the
// editor is shown, what the body file holds afterwards, and that an unsaved
// new body stays missing. Narrow literals are Shift-JIS (the build's
// execution character set), u8 literals are what a UTF-8 editor sees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the built qlm-edit as a child process in a fresh directory for each test, with small shell
// scripts in the role of the editor. A test writes a body file, makes a script with editor(), and
// calls edit() or editWith(), which waits for the child and returns its status and messages. The
// scripts leave evidence such as the file "seen" in the same directory, which the test then
// compares with the expected bytes. UTF-8 texts pass through u8(), which copies the code units one
// by one without converting them.
std::string u8(const std::u8string& text) {
    return std::string(text.begin(), text.end());
}

// A file that cannot be opened gives an empty string, so a missing "seen" shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Binary mode keeps CR LF and Ctrl-Z as given, and the stream closes on return, so a script is
// complete before it is run.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct EditRun {
    int status = -1;
    std::string messages;  // standard output and error
};

// A scratch directory with a body file, an editor script and the wrapper's
// own temporary directory, removed at the end of the test.
class QlmEdit : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        // mkdtemp replaces the X's inside pattern itself, which is why pattern holds the real name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "qlm-edit-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // TMPDIR of each run points here; it starts empty so that workFilesRemoved() can detect
        // anything left over.
        fs::create_directory(dir / "tmp");
    }
    void TearDown() override { fs::remove_all(dir); }

    // An executable editor script; "$1" is the file it edits.
    std::string editor(const std::string& name, const std::string& body) {
        fs::path path = dir / name;
        // editWith() changes to dir before starting the program, so a bare name such as "seen" in
        // a script is a file in dir.
        writeFile(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    // Runs qlm-edit on the file with the environment given (and LANG,
    // VISUAL, EDITOR, TMPDIR taken from it only), typing the input.
    EditRun edit(const std::string& file, std::map<std::string, std::string> env,
                 const std::string& input = "") {
        return editWith({file}, std::move(env), input);
    }
    // Runs qlm-edit with the arguments given.
    EditRun editWith(std::vector<std::string> args, std::map<std::string, std::string> env,
                     const std::string& input = "") {
        // try_emplace lets a test choose its own LANG, as the Shift-JIS terminal test does,
        // whereas TMPDIR and PATH below replace whatever the test passed.
        env.try_emplace("LANG", "C.UTF-8");
        env["TMPDIR"] = (dir / "tmp").string();
        env["PATH"] = "/usr/bin:/bin";
        std::vector<std::string> envText;
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        // The child gets only the environment built here, so this variable has to be carried over
        // from the test process explicitly.
        if (const char* data = std::getenv("QLM_UNICODE_DATA"))
            envText.push_back(std::string("QLM_UNICODE_DATA=") + data);
        std::vector<char*> envp;
        // The pointers are taken only once envText is complete, because a growing vector could
        // move its strings and leave earlier pointers dangling.
        for (std::string& entry : envText)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        // Input comes from a regular file, so the program reads end of file right after the given
        // text, or at once when the text is empty.
        writeFile(dir / "input", input);
        fs::path output = dir / "output";
        pid_t child = fork();
        if (child == 0) {
            // From here to execve the child leaves with _exit, which skips the exit handlers and
            // buffered output inherited from the test process. Status 126 marks a run that never
            // reached qlm-edit.
            if (!freopen((dir / "input").c_str(), "r", stdin))
                _exit(126);
            if (!freopen(output.c_str(), "w", stdout))
                _exit(126);
            // Both streams share one file offset this way, so errors and normal output follow each
            // other in the file instead of overwriting one another.
            dup2(STDOUT_FILENO, STDERR_FILENO);
            // Relative body names such as QLM_1.TXT are thereby resolved in the scratch directory.
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            std::string binary = QLM_EDIT_BINARY;
            std::vector<char*> argv{binary.data()};
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execve(binary.c_str(), argv.data(), envp.data());
            _exit(126);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EditRun run;
        // An exit with 3 gives 3, and death by signal 9 gives 137, so a crash also fails a check
        // for status 0.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.messages = readFile(output);
        return run;
    }

    // True when the wrapper left nothing in its temporary directory.
    bool workFilesRemoved() { return fs::is_empty(dir / "tmp"); }
};

TEST_F(QlmEdit, ExistingBodyIsShownInUtf8AndWrittenBackAsShiftJisWithCrLf) {
    writeFile(dir / "QLM_1.TXT", "表示のテスト\r\n>引用\r\n");
    std::string script =
        editor("ed", "cp \"$1\" seen\nprintf '%s\\n' '" + u8(u8"追記〜しました") + "' >>\"$1\"\n");
    // The script appends a line containing the wave dash U+301C, while the expected literal below
    // spells it U+FF5E. Both have to end up as the same Shift-JIS character.
    EditRun run = edit("QLM_1.TXT", {{"EDITOR", script}});
    EXPECT_EQ(run.status, 0) << run.messages;
    // The editor sees bare LF line ends; CR LF exists only in the body file.
    EXPECT_EQ(readFile(dir / "seen"), u8(u8"表示のテスト\n>引用\n"));
    EXPECT_EQ(readFile(dir / "QLM_1.TXT"), "表示のテスト\r\n>引用\r\n追記～しました\r\n");
    EXPECT_TRUE(workFilesRemoved());
}

TEST_F(QlmEdit, BodyLeftUnchangedIsNotRewritten) {
    // Bytes a round trip would change: no final line end, a Ctrl-Z end mark.
    const std::string original = "そのまま\r\nend\x1a";
    writeFile(dir / "QLM_2.TXT", original);
    // This editor exits successfully without touching the file, so success alone must not trigger
    // a rewrite.
    EditRun run = edit("QLM_2.TXT", {{"EDITOR", editor("ed", "exit 0\n")}});
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(readFile(dir / "QLM_2.TXT"), original);
    EXPECT_TRUE(workFilesRemoved());
}

TEST_F(QlmEdit, NewBodySavedIsCreatedAsShiftJis) {
    std::string script =
        editor("ed", "printf '%s\\n%s' '" + u8(u8"新しい本文") + "' 'no line end' >\"$1\"\n");
    // The script saves its second line without a line end, and the body is still expected to
    // finish with CR LF.
    EditRun run = edit("QLM_3.TXT", {{"EDITOR", script}});
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(readFile(dir / "QLM_3.TXT"), "新しい本文\r\nno line end\r\n");
    EXPECT_TRUE(workFilesRemoved());
}

TEST_F(QlmEdit, NewBodyNotSavedStaysMissing) {
    // The editor is given a file that does not exist yet.
    std::string script = editor("ed", "test -e \"$1\" && echo exists >seen\nexit 0\n");
    EditRun run = edit("QLM_4.TXT", {{"EDITOR", script}});
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_FALSE(fs::exists(dir / "QLM_4.TXT"));
    // The script creates "seen" only if its file already exists, so its absence proves that the
    // editor started on a path with no file.
    EXPECT_FALSE(fs::exists(dir / "seen"));
    EXPECT_TRUE(workFilesRemoved());
}

TEST_F(QlmEdit, CharacterShiftJisCannotHoldIsNamedAndTheEditorRunsAgain) {
    // First run: the user types an emoji; second run: replaces it.
    std::string script = editor("ed", "if [ -e second ]; then sed 's/" + u8(u8"😀") + "/" + u8(u8"(笑)") +
                                          "/' \"$1\" >fixed && cat fixed >\"$1\"\n"
                                          "else touch second; printf '%s\\n' '" +
                                          u8(u8"了解です😀") + "' >\"$1\"; fi\n");
    // The single Return answers the character report and lets the editor start a second time. The
    // script tells the two runs apart by the file "second", which its first run creates.
    EditRun run = edit("QLM_5.TXT", {{"EDITOR", script}}, "\n");
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("U+1F600"), std::string::npos) << run.messages;
    // The code point has to appear everywhere, but the character's name is demanded only where a
    // Unicode data file can be expected.
    const bool named = fs::exists("/usr/share/unicode/UnicodeData.txt") || std::getenv("QLM_UNICODE_DATA");
    if (named) {
        EXPECT_NE(run.messages.find("U+1F600 GRINNING FACE"), std::string::npos) << run.messages;
    }
    const std::string emoji = u8(u8"😀");  // shown as it is on a UTF-8 terminal
    EXPECT_NE(run.messages.find(emoji), std::string::npos) << run.messages;
    EXPECT_EQ(readFile(dir / "QLM_5.TXT"), "了解です(笑)\r\n");
    EXPECT_TRUE(workFilesRemoved());
}

TEST_F(QlmEdit, CharacterNamesComeFromTheUnicodeDatabase) {
    // The last two records mark the ends of a range without listing its members. U+20BB7 lies
    // between 20000 and 2A6DF, so its name has to be built from the code point.
    writeFile(dir / "UnicodeData.txt",
              "1F600;GRINNING FACE;So;0;ON;;;;;N;;;;;\n"
              "20000;<CJK Ideograph Extension B, First>;Lo;0;L;;;;;N;;;;;\n"
              "2A6DF;<CJK Ideograph Extension B, Last>;Lo;0;L;;;;;N;;;;;\n");
    // The first run types two characters that Shift-JIS lacks; the second empties the file, so
    // nothing is left to report and the run can end.
    std::string script = editor("ed", "[ -e second ] && : >\"$1\" && exit 0\ntouch second\nprintf '%s\\n' '" +
                                          u8(u8"😀𠮷") + "' >\"$1\"\n");
    // The variable is set in the test process because editWith() copies it from there, and is
    // unset after the run so that later tests do not inherit the small database.
    setenv("QLM_UNICODE_DATA", (dir / "UnicodeData.txt").c_str(), 1);
    EditRun run = edit("QLM_6.TXT", {{"EDITOR", script}}, "\n");
    unsetenv("QLM_UNICODE_DATA");
    EXPECT_NE(run.messages.find("U+1F600 GRINNING FACE"), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find("U+20BB7 CJK UNIFIED IDEOGRAPH-20BB7"), std::string::npos) << run.messages;
}

TEST_F(QlmEdit, EndOfInputAtTheCharacterReportKeepsTheTextAndTheBody) {
    writeFile(dir / "QLM_7.TXT", "元の本文\r\n");
    std::string script = editor("ed", "printf '%s\\n' '" + u8(u8"♡♡♡") + "' >\"$1\"\n");
    // With no input, the question after the report meets end of file at once, which has to count
    // as giving up and not as a request to edit again.
    EditRun run = edit("QLM_7.TXT", {{"EDITOR", script}});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.messages.find("U+2661"), std::string::npos) << run.messages;
    EXPECT_EQ(readFile(dir / "QLM_7.TXT"), "元の本文\r\n");
    // The message names the copy that still holds the user's text.
    bool kept = false;
    // The copy is looked for by its exact UTF-8 content, including the LF that printf adds, since
    // its name is not known in advance.
    const std::string typed = u8(u8"♡♡♡\n");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "tmp"))
        if (entry.is_regular_file() && readFile(entry.path()) == typed) {
            kept = true;
            EXPECT_NE(run.messages.find(entry.path().string()), std::string::npos) << run.messages;
        }
    // Without this check the test would pass when the loop finds no matching file at all.
    EXPECT_TRUE(kept);
}

TEST_F(QlmEdit, VisualIsPreferredAndAnOddFileNameReachesTheEditorWhole) {
    std::string visual = editor("visual", "printf '%s\\n' \"$1\" >seen\n");
    std::string other = editor("other", "echo wrong >seen\n");
    // A shell given this name unquoted would split it at the spaces, expand $HOME and end the
    // command at the semicolon. Only "seen" matters here, so the result of the run is ignored.
    edit("a b $HOME;x.TXT", {{"VISUAL", visual}, {"EDITOR", other}});
    std::string seen = readFile(dir / "seen");
    // The text from the slash to the line end has to match, which shows that the editor received
    // the name as one argument with nothing cut off.
    EXPECT_NE(seen.find("/a b $HOME;x.TXT\n"), std::string::npos) << seen;
}

TEST_F(QlmEdit, FailingEditorStatusIsPassedOnAndTheSavedTextKept) {
    std::string script = editor("ed", "echo saved >\"$1\"\nexit 3\n");
    // The script saves before it exits with 3, so both have to survive: the status for the caller
    // and the converted text in the body.
    EditRun run = edit("QLM_8.TXT", {{"EDITOR", script}});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(readFile(dir / "QLM_8.TXT"), "saved\r\n");
}

TEST_F(QlmEdit, MissingEditorIsReportedAndNothingIsWritten) {
    EditRun run = edit("QLM_9.TXT", {{"EDITOR", (dir / "no-such-editor").string()}});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.messages.find("no-such-editor"), std::string::npos) << run.messages;
    EXPECT_FALSE(fs::exists(dir / "QLM_9.TXT"));
}

TEST_F(QlmEdit, BytesThatAreNotShiftJisAreShownAsReplacementCharacters) {
    const std::string original = "ok\r\n\x85\x40\r\n";  // 0x85 0x40 is unassigned
    writeFile(dir / "QLM_10.TXT", original);
    EditRun run = edit("QLM_10.TXT", {{"EDITOR", editor("ed", "cp \"$1\" seen\n")}});
    EXPECT_EQ(readFile(dir / "seen").substr(0, 3), "ok\n");
    const std::string replacement = u8(u8"\uFFFD");
    EXPECT_NE(readFile(dir / "seen").find(replacement), std::string::npos);
    // U+FFFD has no Shift-JIS form, so the original bytes can only survive because an unchanged
    // text is not written back.
    EXPECT_EQ(readFile(dir / "QLM_10.TXT"), original) << run.messages;
}

TEST_F(QlmEdit, ShiftJisTerminalGetsTheBytesUnchanged) {
    // A plain C locale: QLM's console passes Shift-JIS through, so does the wrapper.
    writeFile(dir / "QLM_11.TXT", "漢字\r\n");
    std::string script = editor("ed", "cp \"$1\" seen\nprintf 'more\\n' >>\"$1\"\n");
    // LANG given here takes precedence over the default C.UTF-8 of editWith().
    EditRun run = edit("QLM_11.TXT", {{"EDITOR", script}, {"LANG", "C"}});
    EXPECT_EQ(run.status, 0) << run.messages;
    // The narrow literal shows that the characters stay Shift-JIS, while the line end is still
    // turned into LF for the editor.
    EXPECT_EQ(readFile(dir / "seen"), "漢字\n");
    EXPECT_EQ(readFile(dir / "QLM_11.TXT"), "漢字\r\nmore\r\n");
}

}  // namespace

TEST_F(QlmEdit, HelpVersionAndUsageErrors) {
    // The path is absolute, so the marker lands here whatever directory the script runs in.
    std::string marker = (dir / "touched").string();
    std::string anEditor = editor("ed.sh", "touch '" + marker + "'\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        // A fragment that has to occur somewhere in the messages, not the whole output.
        std::string shows;
    } const cases[] = {
        {{"--help"}, 0, u8(u8"使い方: qlm-edit 本文ファイル")},
        {{"-h"}, 0, "-V, --version"},
        {{"--version"}, 0, "qlm-edit 1.90\n"},
        {{"-V"}, 0, "qlm-edit 1.90\n"},
        {{}, 2, u8(u8"qlm-edit: パラメータが違います。")},
        {{"a.txt", "b.txt"}, 2, u8(u8"使い方: qlm-edit 本文ファイル")},
        {{"--frobnicate"}, 2, u8(u8"qlm-edit: パラメータが違います。")},
    };
    for (const Case& c : cases) {
        EditRun run = editWith(c.args, {{"EDITOR", anEditor}});
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.status, c.status) << shown;
        EXPECT_NE(run.messages.find(c.shows), std::string::npos) << shown << "\n" << run.messages;
        // None of them opens a file or runs the editor.
        EXPECT_FALSE(fs::exists(marker)) << shown;
        // An option must not be taken for the name of a body file and created.
        EXPECT_FALSE(fs::exists(dir / "--help")) << shown;
    }
}
