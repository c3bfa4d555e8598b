// The four report lines of the fatal-error handler.
#include <gtest/gtest.h>

#include "console/fatal_error.h"

// Builds the four-line report for sample error codes and compares each line in full, including its
// padding. The codes sit at or near the edges of the category ranges, and several have no known
// cause, so the fallback text is covered in each category.
TEST(ErrorReport, NamesCategoryCodeCauseAndAddress) {
    struct Case {
        int code;
        // The upper and lower 16 bits are printed as two groups of four hex digits: 0x00120345
        // becomes 0012:0345.
        uint32_t address;
        const char* category;
        const char* cause;
        const char* address_text;
    } const cases[] = {
        {2, 0x00120345, "    ☆ＤＯＳエラー", "ファイルが見つかりません。", "0012:0345"},
        {3, 0, "    ☆ＤＯＳエラー", "パスが見つかりません。", "0000:0000"},
        {99, 0xFFFFFFFF, "    ☆ＤＯＳエラー", "原因の詳細は不明です。", "FFFF:FFFF"},
        {101, 0xABCD0001, "    ☆Ｉ／Ｏエラー", "ディスク書き込みエラーです。", "ABCD:0001"},
        {104, 0, "    ☆Ｉ／Ｏエラー", "ファイルが入力用にオープンされていません。", "0000:0000"},
        {149, 0, "    ☆Ｉ／Ｏエラー", "原因の詳細は不明です。", "0000:0000"},
        {150, 0, "    ☆クリティカルエラー", "ディスクがライトプロテクトされています。", "0000:0000"},
        {162, 0, "    ☆クリティカルエラー", "ハードウェアのエラーです。", "0000:0000"},
        {200, 0, "    ☆致命的エラー", "ゼロによる乗算を行いました。", "0000:0000"},
        {213, 0, "    ☆致命的エラー", "Collection のインデックスが範囲外です。", "0000:0000"},
        {255, 0x0A0B0C0D, "    ☆致命的エラー", "原因の詳細は不明です。", "0A0B:0C0D"},
        {256, 0, "", "原因の詳細は不明です。", "0000:0000"},
    };
    for (const Case& c : cases) {
        // Fresh strings for each case keep a line that was not filled from passing with the text
        // of the case before.
        std::string lines[4];
        buildErrorReport(c.code, c.address, lines);
        // Code 256 lies outside the categories and is expected to leave this line empty.
        EXPECT_EQ(lines[0], c.category) << c.code;
        EXPECT_EQ(lines[1], "    エラーコード   : " + std::to_string(c.code));
        EXPECT_EQ(lines[2], std::string("    原因予想       : ") + c.cause) << c.code;
        EXPECT_EQ(lines[3], std::string("    エラーアドレス : ") + c.address_text) << c.code;
    }
}
