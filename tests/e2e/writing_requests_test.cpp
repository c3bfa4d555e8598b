// Requests written while reading a capture: mail, posts, responses by
// number, replies from the reader and the profile, checked in the request
// file and the body files byte for byte.
#include <string>

#include "tests/support/scenario.h"
#include "tests/support/system.h"

namespace {

// The order of the parts matters to the tests. The user ID comes before the mail, which therefore
// counts as new. The message of board 7 stands before NEWS and so outside the unread search, while
// message 12 of board 5 stands inside it. The file list of board 3 serves the upload and download
// tests.
const std::string kCapture = crlfLines({
    "ようこそ",
    "User ID  = AB012345",
    "ﾒｲﾝ (N,B,M,O) >",
    "Mail stacks:",
    "Mail 1/1",
    "",
    "From : AB000001 [山田]",
    "Date : 1998/01/20",
    "Subject : 手紙",
    "こんにちは",
    "ﾒｰﾙ (N,T,R,K,F,L,E,H,nn,?,0) >",
    "Read subjects:",
    "",
    "(#007) No.0003",
    "Name : AB000003 鈴木",
    "",
    "Title : 外の話",
    "未読検索の外",
    "BOARD (N,T,R,K,F,L,E,H,nn,?,0) >",
    "NEWS",
    "#005 GENERAL   ････ 検索中 ...",
    "Read subjects:",
    "",
    "(#005) No.0012",
    "Name : AB000002 佐藤",
    "",
    "Title : 話題",
    "本文です",
    "BOARD (N,T,R,K,F,L,E,H,nn,?,0) >",
    "#007 OTHER     ････ 新しい ﾒｯｾｰｼﾞはありません",
    "検索が終了しました。",
    "FILE NEWS :",
    "#003 TOOLS     ････ 検索中 ...",
    "ruler",
    "head a",
    "head b",
    "  1  A PROG.LZH         120     a tool",
    "trailer",
    "合計 1 個の新しいファイルがあります。",
    "検索が終了しました。",
    "ﾒｲﾝ (N,B,M,O) >",
    "さようなら",
});

// The quoted message files the replies start from.
const std::string kQuotedBoardMessage =
    crlfLines({">>>Read subjects:", ">>>", ">>>(#005) No.0012", ">>>Name : AB000002 佐藤", ">>>",
               ">>>Title : 話題", ">>>本文です"});
// The captured mail from "Mail stacks:" to its last text line, without the prompt after it. Empty
// lines get the prefix too, which is the default one, as definitionFile sets no quote string.
const std::string kQuotedMail =
    crlfLines({">>>Mail stacks:", ">>>Mail 1/1", ">>>", ">>>From : AB000001 [山田]", ">>>Date : 1998/01/20",
               ">>>Subject : 手紙", ">>>こんにちは"});

// The editor, a /bin/sh script or a batch file of the Windows command
// processor, whose echo ends its lines with CR LF.
const std::string kEditorLine = onThisSystem("ｴﾃﾞｨﾀ名→sh editor.sh", "ｴﾃﾞｨﾀ名→editor.bat");
// Must be the name that kEditorLine starts, since writingScenario stores the script under it.
const std::string kEditorFile = onThisSystem("editor.sh", "editor.bat");
// Replaces whatever the body file held. In the batch line no space stands before the > because
// echo would write it into the body.
const std::string kEditorWrites = onThisSystem("printf 'Hello\\r\\n' > \"$1\"\n", "@echo Hello> %1\r\n");
// Adds to the file, so a quoted message stays in the body and the reply counts as changed.
const std::string kEditorAppends =
    onThisSystem("printf 'my answer\\r\\n' >> \"$1\"\n", "@echo my answer>> %1\r\n");

// What kEditorWrites and kEditorAppends leave in the body file, byte for byte; a change to either
// script has to be made here as well.
const std::string kBody = "Hello\r\n";
const std::string kAnswer = "my answer\r\n";
// The sign-up as it is appended to a body: an empty line, the text set in writingScenario's
// definition file, and a closing "//". Answering w when asked to confirm records the body without
// it.
const std::string kSignUp = crlfLines({"", "--- sign ---", "//"});
const std::string kWritten = "  \x1b[33m書き込みました。\x1b[m";
// Only the beginning of the prompt, so a match does not depend on what follows it.
const std::string kReaderPromptStart = "\x1b[36m[RET]\x1b[m:\x1b[32m次読 ";

// Keys that leave the main menu and end the run.
const std::string kLogout = "O\nY\n";

std::string definitionFile(const std::string& textDirectory, const std::string& signUp) {
    // A page length of 0 shows the output without stops; a page prompt would otherwise take keys
    // meant for the menus and shift all later answers.
    return crlfLines({"#INSTALL", kEditorLine, "ﾓｱｽｲｯﾁ→0", "#END", "#DIRECTORY",
                      "ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→" + textDirectory, "LOGﾃﾞｨﾚｸﾄﾘ→logs/", "TMPﾃﾞｨﾚｸﾄﾘ→tmp/",
                      "ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ→up/", "#END", "#NET(TEST)", "LOG名→*.LOG", "ID頭文字→AB", "ｺﾝﾊﾞｰﾀ名→CNV",
                      signUp, "#END"});
}

// One run of net TEST over the capture, with every request kind allowed.
Scenario writingScenario(const std::string& keys, const std::string& editor = kEditorWrites) {
    Scenario scenario;
    scenario.args = {"TEST"};
    scenario.files["QLM.DEF"] = definitionFile("txt/", "ｻｲﾝｱｯﾌﾟ→\"--- sign ---\"");
    // The kinds of request the net allows; a test that wants one refused replaces this file with a
    // shorter list.
    scenario.files["CNV.DAT"] = crlfLines({"MAIL ENTER RES GATHER LAST UP DOWN PROF"});
    scenario.files["logs/TEST1.LOG"] = kCapture;
    scenario.files["up/PROG.LZH"] = "data";
    // The .keep files are there only so that txt/ and tmp/ exist when the run starts.
    scenario.files["txt/.keep"] = "";
    scenario.files["tmp/.keep"] = "";
    scenario.executables[kEditorFile] = editor;
    scenario.keys = keys;
    return scenario;
}

std::string record(const std::string& title, const std::string& board, const std::string& res,
                   const std::string& kind, const std::string& file) {
    // The empty last line belongs to the record, so the text of a request file with several
    // requests is simply their records joined together.
    return crlfLines(
        {"TITLE:" + title, "BOARD:" + board, "RES  :" + res, "TYPE :" + kind, "FILE :" + file, ""});
}

// Runs the scenario and expects an orderly end.
RunResult runToEnd(const Scenario& scenario) {
    // The checks are EXPECTs, so a bad end is reported with the output and the caller still gets
    // the result to compare its files.
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut) << toUtf8(result.output);
    EXPECT_EQ(result.exitStatus, 0) << toUtf8(result.output);
    return result;
}

TEST(WritingMail, MailMenuWritesMailToAnUpperCasedDestination) {
    RunResult result = runToEnd(writingScenario("M\nE\nab000001\n件名\n\n0\n" + kLogout));
    EXPECT_TRUE(containsInOrder(result.output, {"\x1b[35m新しく届いたメールはありません。\x1b[m\n\n",
                                                "\x1b[36mﾒｰﾙ\x1b[m (\x1b[33mE,N,?,0\x1b[m) >", kWritten}));
    // For mail the RES field holds the destination, and BOARD stays empty. The ID was typed in
    // lower case and is recorded in upper case.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("件名", "", "AB000001", "MAIL", "txt/AB_0.TXT")));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), kBody + kSignUp));
}

TEST(WritingMail, DestinationOfAnotherLengthIsRefused) {
    // AB0001 has six characters where the user ID in the capture, AB012345, has eight. The refusal
    // leads back to the mail menu, which the following 0 leaves.
    RunResult result = runToEnd(writingScenario("M\nE\nAB0001\n0\n" + kLogout));
    EXPECT_TRUE(containsInOrder(result.output, {"  \x1b[31mＩＤの指定が違います。\x1b[m\n\n"}));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

TEST(WritingMail, WithoutMailAllowedTheMenuOffersNoE) {
    // E is typed although it is not offered and must ask nothing; the ? after it brings up the
    // help, which must not mention writing mail either.
    Scenario scenario = writingScenario("M\nE\n?\n0\n" + kLogout);
    scenario.files["CNV.DAT"] = crlfLines({"ENTER RES"});
    RunResult result = runToEnd(scenario);
    EXPECT_TRUE(containsInOrder(result.output, {"\x1b[36mﾒｰﾙ\x1b[m (\x1b[33mN,?,0\x1b[m) >"}));
    EXPECT_TRUE(lacks(result.output, "E,N,?,0"));
    EXPECT_TRUE(lacks(result.output, "メールを書く"));
    EXPECT_TRUE(lacks(result.output, "送り先ＩＤ"));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

TEST(WritingMail, ReadingShowsTheCapturedMailEachTime) {
    // The second N has to find the same mail again, so reading starts over from the start position
    // and does not go on from where the first N stopped.
    RunResult result = runToEnd(writingScenario("M\nN\n\nN\n\n0\n" + kLogout));
    EXPECT_TRUE(containsInOrder(result.output, {"Subject : 手紙", "こんにちは", kReaderPromptStart,
                                                "Subject : 手紙", "こんにちは", kReaderPromptStart}));
    EXPECT_FALSE(result.exists("tmp/1.$$$"));
}

TEST(WritingMail, NoMailAfterTheStartPositionMeansNoNewMail) {
    Scenario scenario = writingScenario("M\nN\n0\n" + kLogout);
    // The mail stands before the login's user ID, so before the start position.
    scenario.files["logs/TEST1.LOG"] =
        crlfLines({"Mail stacks:", "Mail 1/1", "", "From : AB000001 [山田]", "", "Subject : 手紙", "古い手紙",
                   "ﾒｰﾙ (N,T,R,K,F,L,E,H,nn,?,0) >", "User ID  = AB012345", "ﾒｲﾝ (N,B,M,O) >", "bye"});
    RunResult result = runToEnd(scenario);
    // The expected text begins with the end of the menu prompt and the typed N, which ties the
    // notice to that command and not to the entry into the menu.
    EXPECT_TRUE(containsInOrder(result.output,
                                {"0\x1b[m) >N\n\n\x1b[35m新しく届いたメールはありません。\x1b[m\n\n"}));
}

TEST(WritingReplies, ReplyToAMailWithEmptyTitleStartsFromTheQuotedMail) {
    RunResult result = runToEnd(writingScenario("M\nN\nR\n\n\n\n0\n" + kLogout, kEditorAppends));
    EXPECT_TRUE(containsInOrder(
        result.output, {"\x1b[32mレスポンスを返します\x1b[m (\x1b[33m[RET]:タイトルを変更しない)\x1b[m\n"
                        "\x1b[36mﾀｲﾄﾙ\x1b[m >手紙\n",
                        kWritten, kReaderPromptStart}));
    // With an empty title answer the mail takes the original title with "Res:" before it, though
    // the title prompt itself shows just the original one. The destination is the sender of the
    // mail.
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB.SIM"), record("Res:手紙", "", "AB000001", "MAIL", "txt/AB_0.TXT")));
    // The quoted mail comes first, then what the editor appended, then the sign-up, which is added
    // only after the editor has ended.
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), kQuotedMail + kAnswer + kSignUp));
}

TEST(WritingReplies, ResponseFromTheReaderRecordsBoardAndNumberInDecimal) {
    RunResult result = runToEnd(writingScenario("B\n5\nN\nR\n\nw\n\n0\n" + kLogout, kEditorAppends));
    EXPECT_TRUE(containsInOrder(result.output, {"Title : 話題", kReaderPromptStart, kWritten,
                                                kReaderPromptStart, "\x1b[36mﾎﾞｰﾄﾞ\x1b[m[\x1b[33m#005"}));
    // The capture has (#005) and No.0012; a response from the reader records both without their
    // leading zeros. An empty title stays empty for a response, unlike for a mail.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("", "5", "12", "RES", "txt/AB_0.TXT")));
    // No sign-up here, as the request was confirmed with w.
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), kQuotedBoardMessage + kAnswer));
}

TEST(WritingReplies, PostToAnotherBoardAndMailToTheAuthorTakeTheAutomaticTitle) {
    RunResult result =
        runToEnd(writingScenario("B\n5\nN\nW\n?\n#7\n\n\nM\n\nn\nM\n\n\n\n0\n" + kLogout, kEditorAppends));
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"#005 GENERAL   \n#007 OTHER     \n\n", "\x1b[36mﾀｲﾄﾙ\x1b[m >RoraRIR #005[0012]:話題\n", kWritten,
         "\x1b[32mこの文章の作者へメールを送ります\x1b[m\n\n", "書き込みを中止しました。", kWritten}));
    // The automatic title names the board and number of the message replied to, with their zeros,
    // and not the board posted to, which is 7 here. The mail goes to AB000002, the author in the
    // capture.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"),
                          record("RoraRIR #005[0012]:話題", "7", "", "ENTER", "txt/AB_0.TXT") +
                              record("RoraRIR #005[0012]:話題", "", "AB000002", "MAIL", "txt/AB_1.TXT")));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), kQuotedBoardMessage + kAnswer + kSignUp));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_1.TXT"), kQuotedBoardMessage + kAnswer + kSignUp));
    // The mail given up had a body as well, but its number was free again: the next mail took
    // AB_1, so no AB_2 may appear.
    EXPECT_FALSE(result.exists("txt/AB_2.TXT"));
}

// A reply whose quoted body comes back from the editor as it was is no
// request: no confirmation, nothing recorded, the body file removed, and
// the reader prompt back for the same message.
struct UnchangedReplyCase {
    // Becomes part of the test's name, where GoogleTest takes letters and digits but no spaces.
    const char* name;
    std::string keys;
};

class WritingUnchangedReply : public ::testing::TestWithParam<UnchangedReplyCase> {};

TEST_P(WritingUnchangedReply, IsNotRecordedAndItsBodyIsRemoved) {
    // A script of "exit 0" leaves the body as it was, and it means the same to the shell and to
    // the Windows command processor, so one text serves both.
    RunResult result = runToEnd(writingScenario(GetParam().keys + kLogout, "exit 0\n"));
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"\n  \x1b[31m本文が変更されていないので、書き込みを中止しました。\x1b[m\n\n", kReaderPromptStart}));
    // The confirmation must not even be asked; it would take the Return that the keys hold for the
    // reader prompt.
    EXPECT_TRUE(lacks(result.output, "書き込みますか"));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
    EXPECT_FALSE(result.exists("txt/AB_0.TXT"));
}

// In each case the reply command is followed by two empty answers: one for the title and one for
// the reader prompt that comes back. A reply that is recorded needs one more, for the
// confirmation.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritingUnchangedReply,
    ::testing::Values(UnchangedReplyCase{"ResponseToABoardMessage", "B\n5\nN\nR\n\n\n0\n"},
                      UnchangedReplyCase{"MailToTheAuthorWithEmptyTitle", "B\n5\nN\nM\n\n\n0\n"},
                      UnchangedReplyCase{"ReplyToAMail", "M\nN\nR\n\n\n0\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(WritingReplies, BoardThatIsNotFoundGoesBackToTheReaderPrompt) {
    // Board 99 does not occur in the capture. The empty line after it answers the reader prompt,
    // so the refusal must not ask for a board again.
    RunResult result = runToEnd(writingScenario("B\n5\nN\nW\n99\n\n0\n" + kLogout));
    EXPECT_TRUE(containsInOrder(result.output,
                                {"99\n\n\x1b[31mボードの指定が違います。\x1b[m\n\n", kReaderPromptStart}));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

TEST(WritingPosts, ResponseByNumberAcceptsLeadingZerosAndRecordsTheNumberAsTyped) {
    RunResult result = runToEnd(writingScenario("B\n5\nR\n0012\n返事\n\nN\n\n0\n" + kLogout));
    // A number typed by hand is recorded as it stands, 0012, whereas the same message answered
    // from the reader gives 12.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("返事", "5", "0012", "RES", "txt/AB_0.TXT")));
    // The capture is back at the start position: N still finds the message.
    EXPECT_TRUE(containsInOrder(result.output, {kWritten, "Title : 話題", kReaderPromptStart}));
}

TEST(WritingPosts, NumberOutsideTheUnreadSearchOrOfAnotherBoardIsRefused) {
    // Message 3 of board 7 lies outside the unread search; 3 is no message of board 5.
    RunResult result = runToEnd(writingScenario("B\n7\nR\n3\n0\nB\n5\nR\n3\nN\n\n0\n" + kLogout));
    EXPECT_TRUE(
        containsInOrder(result.output, {"  \x1b[31m番号の指定が違います。\x1b[m\n\n",
                                        "  \x1b[31m番号の指定が違います。\x1b[m\n\n", "Title : 話題"}));
    EXPECT_FALSE(result.exists("txt/AB.SIM"));
}

TEST(WritingPosts, NewPostAndProfileUseConsecutiveBodyNumbers) {
    RunResult result = runToEnd(writingScenario("B\n5\nE\n新規\nw\n0\nP\n\n" + kLogout));
    // The number belongs to the request file and not to the kind of request: the post takes AB_0
    // and the profile AB_1.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("新規", "5", "", "ENTER", "txt/AB_0.TXT") +
                                                         record("", "", "", "PROF", "txt/AB_1.TXT")));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), kBody));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_1.TXT"), kBody + kSignUp));
}

TEST(WritingPosts, KeptRequestFileContinuesItsNumbering) {
    // The empty lines at the start answer what is asked about the request file already there, and
    // keep it.
    Scenario scenario = writingScenario("\n\nP\n\n" + kLogout);
    // The 7 stands in the RES field, where an upload names its detail text, so numbering that
    // looked at FILE alone would see just the 3.
    const std::string kept =
        record("", "", "", "PROF", "txt/AB_3.TXT") + record("c", "5", "txt/AB_7.TXT", "UP", "up/PROG.LZH");
    scenario.files["txt/AB.SIM"] = kept;
    RunResult result = runToEnd(scenario);
    // The next number is 8, though none of the kept body files is on disk: it comes from the
    // records. The kept text stays as it was, with the new record after it.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kept + record("", "", "", "PROF", "txt/AB_8.TXT")));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_8.TXT"), kBody + kSignUp));
}

TEST(WritingFailures, RequestFileThatCannotBeCreatedEndsTheRunWithTheErrorLog) {
    SKIP_ON_WINDOWS("ERROR.LOG is written at the root of the program's drive on Windows");
    // The editor saves the body, then something takes the request file's name.
    Scenario scenario = writingScenario("P\n\n", "printf 'x\\r\\n' > \"$1\"; mkdir txt/AB.SIM\n");
    // Called directly, since runToEnd expects exit status 0 and this run has to end with 5.
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 5) << toUtf8(result.output);
    EXPECT_TRUE(containsInOrder(result.output, {"    エラーコード   : 5"}));
    EXPECT_TRUE(containsInOrder(result.file("bin/ERROR.LOG"),
                                {"    エラーコード   : 5", "ファイルのアクセスが許可されていません。"}));
    // The body was saved, but success may be told only once the record is in the request file.
    EXPECT_TRUE(lacks(result.output, kWritten));
}

TEST(WritingFailures, FileSizeLimitInTheMiddleOfARecordKeepsTheEarlierRecordsWhole) {
    SKIP_ON_WINDOWS("no file size limit is set on Windows");
    const std::string kept = record("", "", "", "PROF", "txt/AB_0.TXT");
    Scenario scenario = writingScenario("\n\nP\n\n");
    scenario.files["txt/AB.SIM"] = kept;
    // The limit falls inside the new record. Its TITLE, BOARD and RES lines take 8 bytes each, 24
    // in all, so 30 bytes reach just past "TYPE :". The body file has 27 bytes, fewer than the
    // limit, and can still be written.
    scenario.fileSizeLimitBytes = static_cast<long>(kept.size()) + 30;
    RunResult result = runScenario(scenario);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 101) << toUtf8(result.output);
    // The part of the record that did fit must be gone again; a torn record at the end would spoil
    // the file for whoever reads it next.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), kept));
}

TEST(WritingFileBoards, OnlyAKeptDetailTextTakesABodyNumber) {
    // The first upload accepts the detail text and confirms it; the second answers n to that
    // question. The profile at the end shows which number comes next.
    RunResult result =
        runToEnd(writingScenario("F\n3\nU\nPROG.LZH\nツール\n\n\n\nU\nPROG.LZH\n\nn\n\n0\nP\n\n" + kLogout));
    // An upload names its file in FILE and its detail text in RES. The second one has no text and
    // uses up no number, so the profile gets AB_1.
    EXPECT_TRUE(
        sameBytes(result.file("txt/AB.SIM"), record("ツール", "3", "txt/AB_0.TXT", "UP", "up/PROG.LZH") +
                                                 record("", "3", "", "UP", "up/PROG.LZH") +
                                                 record("", "", "", "PROF", "txt/AB_1.TXT")));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), kBody + kSignUp));
}

TEST(WritingFileBoards, DownloadRequestLeavesTheNumberForTheNextRecord) {
    RunResult result = runToEnd(writingScenario("F\n3\nN\nD\nD\n0\nP\n\n" + kLogout));
    // The file name is recorded with the blanks that pad it to 12 characters in the captured list.
    // The request has no body, so the profile still takes AB_0.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("", "3", "", "DOWN", "PROG.LZH    ") +
                                                         record("", "", "", "PROF", "txt/AB_0.TXT")));
}

}  // namespace

namespace {

// An editor that cannot be found is told when the command starts, before
// anything is typed for the request, and nothing is recorded.
TEST(WritingWithoutEditor, IsToldBeforeTheFirstQuestion) {
    struct Case {
        const char* command;
        std::string keys;
        std::string notAsked;
    };
    // The cases with "reader" have one more empty line than the menu ones, which leaves the reader
    // prompt that comes back after the message.
    const Case cases[] = {
        {"mail E", "M\nE\n0\n", "送り先ＩＤは？"},
        {"board E", "B\n5\nE\n0\n", "ﾀｲﾄﾙ"},
        {"board R", "B\n5\nR\n0\n", "レスポンスするメッセージの番号は？"},
        {"profile", "P\n", "書き込みますか？"},
        {"reader R", "B\n5\nN\nR\n\n0\n", "レスポンスを返します"},
        {"reader W", "B\n5\nN\nW\n\n0\n", "ボード番号またはボード名は？"},
        {"reader M", "B\n5\nN\nM\n\n0\n", "この文章の作者へメールを送ります"},
    };
    for (const Case& c : cases) {
        Scenario scenario = writingScenario(c.keys + kLogout);
        std::string& definition = scenario.files["QLM.DEF"];
        // The option -x is given to show that the message names the program alone, without its
        // arguments.
        definition.replace(definition.find(kEditorLine), kEditorLine.size(), "ｴﾃﾞｨﾀ名→no-such-editor -x");
        RunResult result = runToEnd(scenario);
        const std::string told = "  \x1b[31mエディタ no-such-editor が見つかりません。\x1b[m\n\n";
        const size_t at = result.output.find(told);
        // Has to stop the test, as the search below starts at this position and substr throws on
        // npos.
        ASSERT_NE(at, std::string::npos) << c.command << "\n" << toUtf8(result.output);
        // Neither the command's own question nor the editor follows.
        EXPECT_TRUE(lacks(result.output.substr(at), c.notAsked)) << c.command;
        EXPECT_FALSE(result.exists("txt/AB.SIM")) << c.command;
    }
}

// The detail text of an upload is the one optional body: a missing editor
// is told before it would run, and the upload is recorded without it.
TEST(WritingWithoutEditor, UploadGoesOnWithoutItsDetailText) {
    // The first empty line after the title accepts the detail text and the second confirms the
    // upload. With an editor there would be a third, to confirm the text written.
    Scenario scenario = writingScenario("F\n3\nU\nPROG.LZH\nツール\n\n\n0\n" + kLogout);
    std::string& definition = scenario.files["QLM.DEF"];
    definition.replace(definition.find(kEditorLine), kEditorLine.size(), "ｴﾃﾞｨﾀ名→no-such-editor");
    RunResult result = runToEnd(scenario);
    EXPECT_TRUE(containsInOrder(
        result.output,
        {"詳細説明文を書きますか？", "  \x1b[31mエディタ no-such-editor が見つかりません。\x1b[m\n\n",
         "登録してよろしいですか？", kWritten}));
    // These are the words a shell prints for an unknown command; their absence shows that the
    // missing editor was not started through one.
    EXPECT_TRUE(lacks(result.output, "not found"));
    // The RES field stays empty, as it does when the detail text is declined.
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("ツール", "3", "", "UP", "up/PROG.LZH")));
}

// A body the editor saved in UTF-8, as Notepad saves a new file and as an
// editor started directly in a UTF-8 terminal does, is written back in
// Shift-JIS before it is recorded; a Shift-JIS body stays byte for byte,
// even one that UTF-8 could read as two-byte characters.
struct SavedBodyCase {
    const char* name;
    // The bytes the editor leaves in the body file. Japanese literals in this source are
    // Shift-JIS, so a UTF-8 body is made with toUtf8 or spelled out in bytes.
    std::string saved;
    std::string recorded;
};

class WritingSavedBody : public ::testing::TestWithParam<SavedBodyCase> {};

TEST_P(WritingSavedBody, IsRecordedInShiftJis) {
    const SavedBodyCase& c = GetParam();
    // The editor only copies a file prepared by the test, so the exact bytes reach the body
    // without passing through the quoting rules of a shell.
    const std::string copies = onThisSystem("cat saved.txt > \"$1\"\n", "@type saved.txt> %1\r\n");
    // Confirmed with w, so that no sign-up follows and the body can be compared whole.
    Scenario scenario = writingScenario("B\n5\nE\n新規\nw\n0\n" + kLogout, copies);
    scenario.files["saved.txt"] = c.saved;
    RunResult result = runToEnd(scenario);
    EXPECT_TRUE(sameBytes(result.file("txt/AB.SIM"), record("新規", "5", "", "ENTER", "txt/AB_0.TXT")));
    EXPECT_TRUE(sameBytes(result.file("txt/AB_0.TXT"), c.recorded)) << toUtf8(result.output);
}

// Some cases need care. The letter B is written \x42 because a plain B would be read as another
// digit of the hex escape before it. Each character that Shift-JIS lacks becomes one 〓, however
// many bytes it had. The half-width ﾃｽ is C3 BD, which is also a valid two-byte UTF-8 character,
// and must still be taken as Shift-JIS.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritingSavedBody,
    ::testing::Values(SavedBodyCase{"Utf8", toUtf8("こんにちは、世界。\r\nｶﾅもどうぞ\r\n"),
                                    "こんにちは、世界。\r\nｶﾅもどうぞ\r\n"},
                      SavedBodyCase{"Utf8WithByteOrderMark", "\xef\xbb\xbf" + toUtf8("本文です\r\n"),
                                    "本文です\r\n"},
                      // The wave dash of UTF-8 is the one Shift-JIS character it came from.
                      SavedBodyCase{"Utf8TwoWayCharacter", "A\xe3\x80\x9c\x42\r\n", "A\x81\x60\x42\r\n"},
                      SavedBodyCase{"Utf8LackingCharacters",
                                    "\xf0\xa0\xae\xb7\xe3\x81\xa8\xf0\x9f\x98\x80\r\n", "〓と〓\r\n"},
                      SavedBodyCase{"ShiftJisStays", "こんにちは\r\n", "こんにちは\r\n"},
                      SavedBodyCase{"HalfWidthPairsStay", "ﾃｽﾃｽ\r\n", "ﾃｽﾃｽ\r\n"},
                      SavedBodyCase{"AsciiStays", "Hello\r\n", "Hello\r\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
