// Host prompt recognition: the places in the capture where the real host
// stopped for the user (its prompts) or began a new listing (its headings).
// A message body or file listing is copied up to the first such line.
#include "host/host_prompt.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "console/text_file.h"
#include "host/connection.h"

namespace {

// One recognised line: a text at byte 1 and, when `also` is set, a second
// text whose first occurrence begins after byte `after` (0 = anywhere).
struct PromptRow {
    std::string_view start;
    std::string_view also;
    size_t after;
};

// Both display modes of the host, plain and coloured, matched as read.
constexpr std::array kPromptRows = {
    PromptRow{"[RET]:next", "0:quit", 0},
    PromptRow{"\x1b[36m[RET]\x1b[m:\x1b[32mnext", "\x1b[36m0\x1b[m:\x1b[32mquit\x1b[m", 0},
    PromptRow{"\x1b[36mDIRECTIVE\x1b[m :", {}, 0},
    PromptRow{"DIRECTIVE :", {}, 0},
    PromptRow{"\x1b[32mレスポンスを返します\x1b[m ", {}, 0},
    PromptRow{"レスポンスを返します ", {}, 0},
    PromptRow{"Read subjects", {}, 0},
    PromptRow{"\x1b[36mRead subjects\x1b[m:", {}, 0},
    PromptRow{"Mail stacks", {}, 0},
    PromptRow{"\x1b[35mMail stacks\x1b[m:", {}, 0},
    PromptRow{"Search subjects", {}, 0},
    PromptRow{"\x1b[32mSearch subjects", {}, 0},
    PromptRow{"BOARD NEWS", {}, 0},
    PromptRow{"\x1b[36mBOARD NEWS\x1b[m :", {}, 0},
    PromptRow{"BOARD SEARCH :", {}, 0},
    PromptRow{"\x1b[36mBOARD SEARCH\x1b[m :", {}, 0},
    PromptRow{"FILE NEWS :", {}, 0},
    PromptRow{"\x1b[36mFILE NEWS\x1b[m :", {}, 0},
    PromptRow{"FILE SEARCH :", {}, 0},
    PromptRow{"\x1b[36mFILE SEARCH\x1b[m :", {}, 0},
    PromptRow{"BOARD", "N,T,R,K,F,L,E,H,nn,?,0) >", 5},
    PromptRow{"MAIL", "N,T,R,K,F,L,E,H,nn,?,0) >", 5},
    PromptRow{"\x1b[36mBOARD\x1b[m", "N,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", 5},
    PromptRow{"\x1b[36mMAIL\x1b[m", "N,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", 5},
    PromptRow{"\x1b[36m合計 \x1b[32m", "個の新しいファイルがあります。", 7},
    PromptRow{"合計 ", "個の新しいファイルがあります。", 7},
    PromptRow{"\x1b[36m合計 \x1b[32m", "個のファイルを発見しました。", 7},
    PromptRow{"合計 ", "個のファイルを発見しました。", 7},
    PromptRow{"[RET]:次文章", "0:中止", 0},
    PromptRow{"\x1b[36m[RET]\x1b[m:\x1b[32m次文章", "0\x1b[m:\x1b[32m中止\x1b[m", 0},
    PromptRow{"\x1b[36mﾃﾞｨﾚｸﾃｨﾌﾞﾓｰﾄﾞ\x1b[m :", {}, 0},
    PromptRow{"ﾃﾞｨﾚｸﾃｨﾌﾞﾓｰﾄﾞ :", {}, 0},
    PromptRow{"目的 [ボード]", {}, 0},
    PromptRow{"\x1b[36m目的 \x1b[m[\x1b[36mボード\x1b[m]", {}, 0},
    PromptRow{"目的 [メール]", {}, 0},
    PromptRow{"\x1b[36m目的 \x1b[m[\x1b[36mメール\x1b[m]", {}, 0},
    PromptRow{"目的 [検索]", {}, 0},
    PromptRow{"\x1b[36m目的 \x1b[m[\x1b[36m検索\x1b[m]", {}, 0},
    PromptRow{"ﾎﾞｰﾄﾞ未読 :", {}, 0},
    PromptRow{"\x1b[36mﾎﾞｰﾄﾞ未読\x1b[m :", {}, 0},
    PromptRow{"ﾎﾞｰﾄﾞ検索 :", {}, 0},
    PromptRow{"\x1b[36mﾎﾞｰﾄﾞ検索\x1b[m :", {}, 0},
    PromptRow{"新規ﾌｧｲﾙ検索 :", {}, 0},
    PromptRow{"\x1b[36m新規ﾌｧｲﾙ検索\x1b[m :", {}, 0},
    PromptRow{"ﾌｧｲﾙ検索 :", {}, 0},
    PromptRow{"\x1b[36mﾌｧｲﾙ検索\x1b[m :", {}, 0},
    PromptRow{"ﾎﾞｰﾄﾞ", "N,T,R,K,F,L,E,H,nn,?,0) >", 5},
    PromptRow{"ﾒｰﾙ", "N,T,R,K,F,L,E,H,nn,?,0) >", 5},
    PromptRow{"\x1b[36mﾎﾞｰﾄﾞ\x1b[m", "N,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", 5},
    PromptRow{"\x1b[36mﾒｰﾙ\x1b[m", "N,T,R,K,F,L,E,H,nn,?,0\x1b[m) >", 5},
};

// The colour every coloured row begins with, "\x1b[3Nm".
constexpr size_t kColourLength = 5;

static_assert(std::ranges::all_of(kPromptRows, [](const PromptRow& row) {
    return row.start[0] != '\x1b' || row.start.size() > kColourLength;
}));

// True when the line matches the row.
bool matchesRow(const std::string& line, const PromptRow& row) {
    // The rows of a first byte share their first bytes ("\x1b[36m" above
    // all): the last byte of the start tells most of them apart at once.
    const size_t length = row.start.size();
    if (line.size() < length || line[length - 1] != row.start[length - 1] || !line.starts_with(row.start)) {
        return false;
    }
    if (row.also.empty()) {
        return true;
    }
    // "After byte N" counts bytes from 1, so the 0-based index must reach N.
    size_t found = line.find(row.also);
    return found != std::string::npos && found >= row.after;
}

// The rows by the byte they begin with: a line is tested only against the
// rows of its first byte, and a line whose first byte begins no row (the
// common case of a body line) is rejected at once, which keeps long
// captures fast. The coloured rows, all of which begin with a colour of
// five bytes, go by their sixth byte instead.
struct RowIndex {
    std::array<std::vector<const PromptRow*>, 256> byFirstByte;
    std::array<std::vector<const PromptRow*>, 256> colouredBySixthByte;
};

const RowIndex kRowIndex = [] {
    RowIndex index;
    for (const PromptRow& row : kPromptRows) {
        if (row.start[0] == '\x1b') {
            index.colouredBySixthByte[static_cast<unsigned char>(row.start[kColourLength])].push_back(&row);
        } else {
            index.byFirstByte[static_cast<unsigned char>(row.start[0])].push_back(&row);
        }
    }
    return index;
}();

constexpr LineStarts kPromptStarts = [] {
    LineStarts starts;
    for (const PromptRow& row : kPromptRows) {
        starts.mark(row.start);
    }
    return starts;
}();

}  // namespace

bool isHostPromptLine(const std::string& line) {
    if (line.empty()) {
        return false;
    }
    if (line[0] == '\x1b' && line.size() <= kColourLength) {
        return false;
    }
    const auto& rows = line[0] == '\x1b'
                           ? kRowIndex.colouredBySixthByte[static_cast<unsigned char>(line[kColourLength])]
                           : kRowIndex.byFirstByte[static_cast<unsigned char>(line[0])];
    return std::ranges::any_of(rows, [&line](const PromptRow* row) { return matchesRow(line, *row); });
}

const LineStarts& hostPromptStarts() {
    return kPromptStarts;
}

bool isHostPrompt() {
    return captureAtEnd() || isHostPromptLine(connection.currentLine);
}
