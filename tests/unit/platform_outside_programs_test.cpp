// Outside programs: the command processor, start errors, exit status, and
// the editor started on a body file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/editor.h"
#include "platform/platform.h"
#include "tests/support/environment_variable.h"
#include "tests/support/scratch_directory.h"
#include "tests/unit/console_output.h"

namespace {

// Sets COMSPEC for the test and puts the old value back afterwards.
struct CommandProcessor {
    // The old value comes back when this member is destroyed, so a test has to keep the object as
    // a named local for as long as it runs commands.
    EnvironmentVariable variable;
    explicit CommandProcessor(const char* value) : variable("COMSPEC", value) {}
};

}  // namespace

TEST(RunCommandLine, RunsTheTextThroughTheShellAndKeepsTheExitCode) {
    ScratchDirectory dir("programs");
    CommandProcessor processor(nullptr);
    // The two blanks survive only if the shell gets the text whole and sees its quotes; splitting
    // and joining the words again would leave one blank.
    EXPECT_EQ(runCommandLine("echo 'a  b' > " + dir.path + "/out.txt"), 0);
    EXPECT_EQ(dir.read("out.txt"), "a  b\n");
    EXPECT_EQ(lastExitStatus(), 0);
    // The return value tells only whether the command could be started; what the command itself
    // ended with, here 3, is read from lastExitStatus().
    EXPECT_EQ(runCommandLine("exit 3"), 0);
    EXPECT_EQ(lastExitStatus(), 3);
    EXPECT_EQ(runCommandLine("kill -TERM $$"), 0);
    // A signal ended the shell itself, which the high byte marks with 1. A plain exit leaves that
    // byte 0, as 3 >> 8 is 0. The low byte is not checked.
    EXPECT_EQ(lastExitStatus() >> 8, 1);
}

TEST(RunCommandLine, UsesComspecWithDashC) {
    ScratchDirectory dir("programs");
    std::string processorPath = dir.write(
        "cmd.sh", "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" > \"$(dirname \"$0\")/args.txt\"\n", 0755);
    CommandProcessor processor(processorPath.c_str());
    EXPECT_EQ(runCommandLine("E.EXE C:\\TXT\\AB_0.TXT"), 0);
    EXPECT_EQ(dir.read("args.txt"), "-c|E.EXE C:\\TXT\\AB_0.TXT\n");
}

TEST(RunCommandLine, StartErrorsGiveDosCodes) {
    ScratchDirectory dir("programs");
    {
        CommandProcessor processor((dir.path + "/missing-shell").c_str());
        EXPECT_EQ(runCommandLine("true"), 2);
    }
    {
        // A missing directory on the way to the processor gives 2 as well, unlike openFileHandle,
        // which answers 3 for a missing directory.
        CommandProcessor processor((dir.path + "/nodir/shell").c_str());
        EXPECT_EQ(runCommandLine("true"), 2);
    }
    {
        // A regular file used as a directory fails with ENOTDIR rather than ENOENT, hence 3 and
        // not 2.
        std::string file = dir.write("plain", "x");
        CommandProcessor processor((file + "/shell").c_str());
        EXPECT_EQ(runCommandLine("true"), 3);
    }
    if (geteuid() != 0) {
        std::string notExecutable = dir.write("noexec.sh", "#!/bin/sh\n", 0644);
        CommandProcessor processor(notExecutable.c_str());
        EXPECT_EQ(runCommandLine("true"), 5);
    }
    {
        CommandProcessor processor("");  // empty: the default shell
        EXPECT_EQ(runCommandLine("true"), 0);
    }
}

TEST(RunCommandLine, OutputWrittenBeforeComesFirst) {
    CommandProcessor processor(nullptr);
    // The child writes to the output directly, so text held in a buffer has to go out before it
    // starts; otherwise "child" would come ahead of "before ".
    std::string output = outputOf([] {
        consoleWrite("before ");
        runCommandLine("printf child");
        consoleWrite(" after\n");
    });
    EXPECT_EQ(output, "before child after\n");
}

TEST(RunEditor, HandsThePathAsOneWordWithSlashes) {
    ScratchDirectory dir("programs");
    dir.write("ed", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$QLM_TEST_DIR/editor-args.txt\"\n", 0755);
    // The script learns where to write from this variable, which it inherits, so it has to be set
    // before runEditor starts the script.
    setTestEnvironment("QLM_TEST_DIR", dir.path.c_str());
    CommandProcessor processor(nullptr);
    // The blank and the quotes make the path a hard case: pasted into the command unquoted, it
    // would arrive as two words and $# would be 2.
    std::string output = outputOf([&] { runEditor(dir.path + "/ed", "C:\\TXT\\my 'body'.TXT"); });
    setTestEnvironment("QLM_TEST_DIR", nullptr);
    EXPECT_EQ(dir.read("editor-args.txt"), "1\nC:/TXT/my 'body'.TXT\n");
    EXPECT_EQ(output, "");
}

TEST(RunEditor, ReportsAnAbnormalEnd) {
    CommandProcessor processor(nullptr);
    // "false" starts well and ends with status 1, so this is the message for a failed editor, not
    // for one that could not start.
    std::string output = outputOf([] { runEditor("false", "body.txt"); });
    EXPECT_EQ(output, "  \x1b[31mエディタ異常終了。\x1b[m\n");
}

TEST(RunEditor, ReportsStartErrorsWithTheirMessages) {
    ScratchDirectory dir("programs");
    {
        CommandProcessor processor((dir.path + "/missing").c_str());
        std::string output = outputOf([] { runEditor("E.EXE", "body.txt"); });
        EXPECT_EQ(output,
                  "  \x1b[31mエディタ起動エラー。\n\nファイルが見つかりません。\n\x1b[m\n"
                  "  \x1b[30;41m本ソフトを終了させてください。\x1b[m\n");
    }
    {
        // The processor path runs through a regular file, the case that gives code 3, so the
        // message speaks of the path and not of the file.
        std::string file = dir.write("plain", "x");
        CommandProcessor processor((file + "/sh").c_str());
        std::string output = outputOf([] { runEditor("E.EXE", "body.txt"); });
        EXPECT_EQ(output,
                  "  \x1b[31mエディタ起動エラー。\n\nパスが見つかりません。\n\x1b[m\n"
                  "  \x1b[30;41m本ソフトを終了させてください。\x1b[m\n");
    }
}

// The program word of an editor command is looked up as the shell would;
// only a word that certainly names nothing is reported.
TEST(MissingEditorProgram, NamesOnlyAWordThatCertainlyNamesNothing) {
    ScratchDirectory dir("editors");
    std::filesystem::create_directory(dir.path + "/bin");
    dir.write("bin/qlm-test-ed", "#!/bin/sh\n", 0755);
    dir.write("my ed", "#!/bin/sh\n", 0755);
    dir.write("plain", "text", 0644);
    // The scratch bin comes first so that the bare name qlm-test-ed is found, and the system
    // directories stay in the list for "sh".
    EnvironmentVariable path("PATH", (dir.path + "/bin:/usr/bin:/bin").c_str());
    struct Case {
        std::string command;
        std::string missing;
    };
    // An empty second value means that nothing is reported, whether the program was found or the
    // word was left to the shell. Leading assignments such as LANG=C are skipped to reach the
    // program word, and quotes are taken off the reported name. A command that is blank or empty
    // is reported whole, in double quotes.
    const Case cases[] = {
        {"qlm-test-ed -n", ""},
        {"  qlm-test-ed", ""},
        {"LANG=C qlm-test-ed", ""},
        {"sh " + dir.path + "/script", ""},  // the shell reports the script itself
        {dir.path + "/bin/qlm-test-ed", ""},
        {"'" + dir.path + "/my ed' -x", ""},
        {"  ", "\"  \""},
        {"no-such-editor -n", "no-such-editor"},
        {"LANG=C TERM=vt100 no-such-editor", "no-such-editor"},
        {dir.path + "/bin/none", dir.path + "/bin/none"},
        {"'" + dir.path + "/my none'", dir.path + "/my none"},
        {dir.path + "/plain", dir.path + "/plain"},  // not executable
        {dir.path + "/bin", dir.path + "/bin"},      // a directory
        {"", "\"\""},
        // Left to the shell: expansions, quoting it would join, builtins.
        {"$EDITOR", ""},
        {"~/bin/qlm-test-ed", ""},
        {"exec no-such-editor", ""},
        {"'no'such", ""},
        {"no-such;vi", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(missingEditorProgram(c.command), c.missing) << c.command;
    }
}
