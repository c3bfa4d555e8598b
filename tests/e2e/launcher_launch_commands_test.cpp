// The pre- and post-launch commands: their status lines, a failure and the
// exit status it gives the run, the start error of a missing command
// processor, and the stored length of a command.
#include "tests/e2e/launcher_fixture.h"
#include "tests/support/system.h"

namespace {

// Net "abc" with one empty capture log, left at once with a confirmed
// logout, so that the post-launch commands run after it.
Scenario loggingOutAtOnce(const std::vector<std::string>& netLines) {
    // one*.LOG matches the one1.LOG made below, so the run gets past the capture check and logs
    // in. A pattern that matches nothing would end it with status 1 before the logout.
    std::vector<std::string> lines{"LOG名→one*.LOG"};
    lines.insert(lines.end(), netLines.begin(), netLines.end());
    Scenario scenario = oneNetScenario(lines);
    scenario.files["one1.LOG"] = "";
    scenario.keys = "O\nY\n";
    return scenario;
}

TEST(LaunchCommands, RunInOrderWithTheirStatusLines) {
    Scenario scenario =
        loggingOutAtOnce({"前起動ｿﾌﾄ4→echo pre4", "前起動ｿﾌﾄ2→echo pre2", "後起動ｿﾌﾄ1→echo post1"});
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.output.starts_with(bannerOutput() +  //
                                          launchLine("echo pre2") + "\n" + echoedLine("pre2") + "\n" +
                                          normalEndLine("echo pre2") + launchLine("echo pre4") + "\n" +
                                          echoedLine("pre4") + "\n" + normalEndLine("echo pre4") + "\n" +
                                          kLoginLine))
        << toUtf8(result.output);
    EXPECT_TRUE(result.output.ends_with(launchLine("echo post1") + "\n" + echoedLine("post1") + "\n" +
                                        normalEndLine("echo post1")))
        << toUtf8(result.output);
}

// The red line of a command that ran and failed, with how it ended.
std::string failedLine(const std::string& command, const std::string& how) {
    // An error line: on standard error, a pipe here, so without colours.
    return "  " + command + "異常終了。(" + how + ")\n";
}

struct FailureCase {
    const char* name;
    std::string command;
    std::string how;
    bool onWindows;  // the Windows command processor has the same
};

class FailingLaunchCommand : public ::testing::TestWithParam<FailureCase> {};

// A command that fails is never called a normal end, and the run, however
// it ends in order, ends with status 1; the commands after it still run.
TEST_P(FailingLaunchCommand, IsReportedWithItsStatusAndTheRunEndsWithOne) {
    const FailureCase& c = GetParam();
    if (!c.onWindows) {
        SKIP_ON_WINDOWS("a failure of /bin/sh's own");
    }
    for (const char* keys : {"O\nY\n", "@\nY\n"}) {
        Scenario scenario = loggingOutAtOnce({"前起動ｿﾌﾄ1→" + c.command, "前起動ｿﾌﾄ2→echo next"});
        scenario.keys = keys;
        RunResult result = runScenario(scenario);
        EXPECT_EQ(result.exitStatus, 1) << keys;
        EXPECT_TRUE(containsInOrder(result.output, {launchLine(c.command), failedLine(c.command, c.how),
                                                    normalEndLine("echo next"), kLoginLine}));
        EXPECT_TRUE(lacks(result.output, normalEndLine(c.command)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingLaunchCommand,
                         ::testing::Values(FailureCase{"ExitStatus", "exit 3", "終了ステータス 3", true},
                                           FailureCase{"NotFound", "./missing-program", "終了ステータス 127",
                                                       false},
                                           FailureCase{"EndedBySignal", "kill -9 $$", "シグナル 9", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LaunchCommands, AFailingPostLaunchCommandEndsTheRunWithOne) {
    // The Windows command processor has no "false".
    const std::string failing = onThisSystem("false", "exit 1");
    Scenario scenario = loggingOutAtOnce({"後起動ｿﾌﾄ1→" + failing});
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.output.ends_with(failedLine(failing, "終了ステータス 1"))) << toUtf8(result.output);
}

// With no text directory, "$T/$I.SIM" names the request file here, not one
// at the root.
TEST(LaunchCommands, DirectoryMacroOfTheCurrentDirectoryIsADot) {
    const std::string conv = scriptCommand("conv");
    Scenario scenario = loggingOutAtOnce({"後起動ｿﾌﾄ1→!" + conv + " $T/$I.SIM $t"});
    addScript(scenario, "conv", {"echo \"conv got [$1] [$2]\"\n", "@echo conv got [%1] [%2]\n"});
    scenario.files["conv.DAT"] = kAllKinds;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(containsInOrder(result.output,
                                {launchLine(conv + " ./AB.SIM ."), echoedLine("conv got [./AB.SIM] [.]"),
                                 normalEndLine(conv + " ./AB.SIM .")}));
}

TEST(LaunchCommands, MissingCommandProcessorEndsAbnormally) {
    Scenario scenario = loggingOutAtOnce({"前起動ｿﾌﾄ1→echo one", "後起動ｿﾌﾄ5→echo five"});
    scenario.env["COMSPEC"] = "/nonexistent/shell";
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.output.starts_with(bannerOutput() + launchLine("echo one") + "\n\n" +
                                          abnormalEndLine("echo one") + "\n" + kLoginLine))
        << toUtf8(result.output);
    EXPECT_TRUE(result.output.ends_with(launchLine("echo five") + "\n\n" + abnormalEndLine("echo five")))
        << toUtf8(result.output);
}

TEST(LaunchCommands, CommandProcessorFromComspec) {
    // The command processor's own words before the command: "-c" of the
    // POSIX shell, "/s /c" of the Windows one (the quotes around the command
    // taken off as the program's runtime splits its words).
    Scenario scenario = oneNetScenario({"LOG名→none*.LOG", "前起動ｿﾌﾄ1→the command"});
    scenario.executables[programFileName("shell")] = fileContent(QLM_SHOWN_WORDS);
    scenario.env["COMSPEC"] = onThisSystem("./shell", ".\\shell.exe");
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(containsInOrder(result.output, {launchLine("the command"),
                                                echoedLine(onThisSystem("shell got [-c] [the command]",
                                                                        "shell got [/s] [/c] [the command]")),
                                                normalEndLine("the command")}));
}

TEST(LaunchCommands, NoCommandsPrintNothing) {
    Scenario scenario = oneNetScenario({"LOG名→none*.LOG"});
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    // Comparing the whole output also catches a stray empty line between the banner and the error.
    EXPECT_TRUE(sameBytes(result.output, bannerOutput() + noCaptureEnd("./none*.LOG")));
}

TEST(LaunchCommands, MacrosAreExpandedAndTheResultStoredCutTo80) {
    std::string logName(60, 'L');
    Scenario scenario = oneNetScenario({"LOG名→" + logName, "前起動ｿﾌﾄ1→echo $T $D $C $I:$l"},
                                       {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "ﾀﾞｳﾝﾃﾞｨﾚｸﾄﾘ→/dl/"});
    scenario.directories = {"txt"};
    std::string expanded = ("echo txt /dl abc AB:" + logName).substr(0, 80);
    RunResult result = runScenario(scenario);
    EXPECT_TRUE(containsInOrder(result.output, {launchLine(expanded), normalEndLine(expanded)}));
}

// A text directory with a blank reaches the command as one argument, also
// when the macro is joined to more text.
TEST(LaunchCommands, MacroValueWithABlankStaysOneWord) {
    // The batch file counts its words and shows the first two without the
    // quotes that keep each one whole, as the shell does.
    const std::string args = scriptCommand("args");
    Scenario scenario =
        oneNetScenario({"LOG名→none*.LOG", "前起動ｿﾌﾄ1→" + args + " $T/$I.SIM $T"}, {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→my txt/"});
    addScript(scenario, "args",
              {"echo \"$#:[$1][$2]\"\n",
               "@set n=0\n@for %%a in (%*) do @set /a n+=1 >nul\n@echo %n%:[%~1][%~2]\n"});
    scenario.directories = {"my txt"};
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(containsInOrder(result.output, {echoedLine("2:[my txt/AB.SIM][my txt]")}));
}

// A command longer than 80 bytes after the expansion would run cut short,
// as another command: it is not run, the next one is.
TEST(LaunchCommands, CommandLongerThanItsLimitAfterExpansionIsNotRun) {
    std::string logName(61, 'L');
    Scenario scenario =
        oneNetScenario({"LOG名→" + logName, "前起動ｿﾌﾄ1→echo $T $D $C $I:$l", "前起動ｿﾌﾄ2→echo next"},
                       {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/", "ﾀﾞｳﾝﾃﾞｨﾚｸﾄﾘ→/dl/"});
    scenario.directories = {"txt"};
    const std::string expanded = "echo txt /dl abc AB:" + logName;
    RunResult result = runScenario(scenario);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        sameBytes(result.output, bannerOutput() + "  " + expanded +
                                     "は展開後81バイトで、上限の80バイトを超えるため起動しません。\n" +
                                     launchLine("echo next") + "\n" + echoedLine("next") + "\n" +
                                     normalEndLine("echo next") + noCaptureEnd("./" + logName)));
}

}  // namespace
