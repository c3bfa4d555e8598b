// Upload requests: the file must lie in the upload directory, the detail
// text is optional, and only a kept detail text takes a body number.
#include <filesystem>

#include "host/request_file.h"
#include "host/upload.h"
#include "tests/unit/host_writing_fixture.h"

using namespace writing_test;

namespace {

// Each test starts with PROG.LZH already in the upload directory. uploadPath() joins directory and
// name without adding a separator, so run.uploadDirectory has to end in one.
struct Upload : WritingRun {
    void SetUp() override {
        WritingRun::SetUp();
        put("up/PROG.LZH", "data");
    }
    std::string uploadPath() const { return run.uploadDirectory + "PROG.LZH"; }
};

const std::string kUploadAborted = "  \x1b[31mアップロードを中止しました。\x1b[m\n";
// The name's ruler is blanked after Return, as the comment's is.
const std::string kNamePrompt = "\x1b[36mﾌｧｲﾙ名\x1b[m >____________\r\x1b[36mﾌｧｲﾙ名\x1b[m >";
// The ruler shows the 48 columns of the field; the carriage return and the repeated prompt put the
// cursor back at its start, so that typing overwrites the ruler.
const std::string kCommentPrompt = "\x1b[36mｺﾒﾝﾄ\x1b[m >" + std::string(48, '_') + "\r\x1b[36mｺﾒﾝﾄ\x1b[m >";
const std::string kDetailPrompt = "\x1b[36m詳細説明文を書きますか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >";
const std::string kRegisterPrompt = "\x1b[36m登録してよろしいですか？\x1b[m (\x1b[33m[Y]\x1b[m/N) >";

TEST_F(Upload, WithoutDetailTextTheCounterStays) {
    // One line of input answers one question: name, comment, n to the detail text, and Return for
    // the default Y at the registration.
    const std::string screen = screenOf("PROG.LZH\nいいソフト\nn\n\n", [] { uploadRequest("3"); });
    // The blanks after an answer wipe the rest of its ruler: 8 bytes of name leave 4 of 12, and
    // five two-byte characters of comment leave 38 of 48.
    EXPECT_TRUE(sameBytes(screen, kNamePrompt + "PROG.LZH" + std::string(4, ' ') + "\n\n" + kCommentPrompt +
                                      "いいソフト" + std::string(38, ' ') + "\n\n" + kDetailPrompt + "n\n\n" +
                                      kRegisterPrompt + "\n\n" + "  \x1b[33m書き込みました。\x1b[m\n\n"));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("いいソフト", "3", "", "UP", uploadPath())));
    EXPECT_EQ(run.bodyCounter, 0);
}

TEST_F(Upload, KeptDetailTextTakesTheCurrentNumberAndTheNextRecordTheFollowing) {
    run.signUpKind = signUpLiteral;
    run.signUpText = "sig";
    run.bodyCounter = 4;
    // The four bare Returns give an empty comment and then the default Y three times: write a
    // detail text, keep it, register.
    const std::string screen = screenOf("PROG.LZH\n\n\n\n\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(containsInOrder(
        screen, {kDetailPrompt + "\n\n\n\x1b[36m書き込みますか？\x1b[m (\x1b[33m[Y]\x1b[m/W/N) >\n\n" +
                 kRegisterPrompt}));
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("", "3", run.textDirectory + "AB_4.TXT", "UP", uploadPath())));
    // Y at the confirmation appends the sign-up text after an empty line and closes with "//".
    EXPECT_TRUE(sameBytes(file("txt/AB_4.TXT"), "Hello\r\nWorld\r\n\r\nsig\r\n//\r\n"));
    EXPECT_EQ(run.bodyCounter, 5);
    // An upload without detail text between two with one shows that it uses up no number: the next
    // body is AB_5, not AB_6.
    screenOf("PROG.LZH\nc\nn\n\n", [] { uploadRequest("3"); });
    screenOf("PROG.LZH\nd\n\nw\n\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"),
                          record("", "3", run.textDirectory + "AB_4.TXT", "UP", uploadPath()) +
                              record("c", "3", "", "UP", uploadPath()) +
                              record("d", "3", run.textDirectory + "AB_5.TXT", "UP", uploadPath())));
    // W keeps the text without the sign-up lines, although signUpLiteral is still set.
    EXPECT_TRUE(sameBytes(file("txt/AB_5.TXT"), "Hello\r\nWorld\r\n"));
    EXPECT_EQ(run.bodyCounter, 6);
}

TEST_F(Upload, DetailTextAbortedAtItsConfirmationStillUploads) {
    // The n belongs to the detail text's own confirmation; the Return after it still registers the
    // upload, with an empty body field.
    const std::string screen = screenOf("PROG.LZH\nc\ny\nn\n\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(containsInOrder(
        screen, {"/N) >n\n\n  \x1b[31m書き込みを中止しました。\x1b[m\n\n" + kRegisterPrompt}));
    EXPECT_FALSE(exists("txt/AB_0.TXT"));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("c", "3", "", "UP", uploadPath())));
    EXPECT_EQ(run.bodyCounter, 0);
}

TEST_F(Upload, DetailTextLeftUnsavedStillUploads) {
    editor(kEditorLeaves);
    // One answer fewer than with a saved text: the editor left nothing to confirm, so the
    // registration question follows at once.
    const std::string screen = screenOf("PROG.LZH\nc\n\n\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(containsInOrder(screen, {kDetailPrompt + "\n\n\n" + kRegisterPrompt}));
    EXPECT_TRUE(sameBytes(file("txt/AB.SIM"), record("c", "3", "", "UP", uploadPath())));
}

TEST_F(Upload, NAtTheRegistrationLeavesNoBodyFileBehind) {
    // The detail text is accepted before the registration is declined, so a body has to be given
    // up here along with the record, and number 0 stays free.
    const std::string screen = screenOf("PROG.LZH\nc\n\n\nn\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(containsInOrder(screen, {kRegisterPrompt + "n\n\n\n" + kUploadAborted + "\n"}));
    EXPECT_FALSE(exists("txt/AB_0.TXT"));
    EXPECT_FALSE(exists("txt/AB.SIM"));
    EXPECT_EQ(run.bodyCounter, 0);
}

// Refused when the name is typed, before the comment, with a line naming
// the file.
TEST_F(Upload, FileOutsideTheUploadDirectoryIsRefusedAtItsName) {
    // This file exists, so its refusal comes from the name and not from a missing file. The two
    // wildcard names would match PROG.LZH if they were taken as patterns.
    put("up/.HIDDEN", "data");
    for (const char* name : {"NONE.LZH", "*.LZH", "PROG.?ZH", ".HIDDEN"}) {
        const std::string screen = screenOf(std::string(name) + "\n", [] { uploadRequest("3"); });
        // The subtraction is unsigned, so a name in this list may not be longer than 12 bytes.
        EXPECT_TRUE(sameBytes(screen, kNamePrompt + name + std::string(12 - std::string(name).size(), ' ') +
                                          "\n\n  \x1b[31m" + run.uploadDirectory + name +
                                          " が見つかりません。\x1b[m\n" + kUploadAborted + "\n"))
            << name;
    }
    EXPECT_FALSE(exists("txt/AB.SIM"));
}

// The record names the file as the directory spells it, so that the
// converter finds it on a case-sensitive file system.
TEST_F(Upload, RecordsTheNameAsTheDirectoryHoldsIt) {
    std::filesystem::create_directory(run.uploadDirectory + "sub");
    put("up/sub/Demo.Txt", "data");
    screenOf("prog.lzh\nc\nn\n\n", [] { uploadRequest("3"); });
    // The typed directory part is kept in front of the name found there: sub/DEMO.TXT is recorded
    // as sub/Demo.Txt.
    screenOf("sub/DEMO.TXT\nd\nn\n\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(
        sameBytes(file("txt/AB.SIM"), record("c", "3", "", "UP", uploadPath()) +
                                          record("d", "3", "", "UP", run.uploadDirectory + "sub/Demo.Txt")));
}

TEST_F(Upload, EmptyNameEndsSilently) {
    // Only the ruler is wiped, with 12 blanks; unlike a refused name, an empty one prints no abort
    // line.
    const std::string screen = screenOf("\n", [] { uploadRequest("3"); });
    EXPECT_TRUE(sameBytes(screen, kNamePrompt + std::string(12, ' ') + "\n\n"));
}

}  // namespace
