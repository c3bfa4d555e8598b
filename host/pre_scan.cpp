// The capture pre-scan: one pass over the whole capture that counts the new
// mail, notes the host's traits and extracts the gather, last-word and board
// list files that later commands read instead of the capture.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/line_input.h"
#include "console/text_file.h"
#include "host/capture_text.h"
#include "host/connection.h"
#include "host/distinct_entries.h"
#include "host/pre_scan.h"

namespace {

const std::string kGatherRule(71, '-');
const std::string kLastWordRule(78, '-');

constexpr std::array<std::string_view, 4> kNewMailStarts = {
    "\x1b[36m新しく届いたメールが ", "新しく届いたメールが ", " \x1b[36m新しく届いたメールが ",
    " 新しく届いたメールが "};
constexpr std::string_view kChatIdStart = "あなたのＩＤを ";
constexpr std::array<std::string_view, 6> kGatherTitles = {"Gather world",   "\x1b[32mGather world\x1b[m",
                                                           "時差チャット",   "\x1b[32m時差チャット\x1b[m",
                                                           "時間差チャット", "\x1b[32m時間差チャット\x1b[m"};
// The texts searched for on every line, each with the byte the search runs
// on, one that few lines hold: the trail byte of "ト" or "索", and "ﾒ". A
// line is looked at only when that byte follows the one before it in the
// text.
constexpr std::string_view kLogoutQuestion = "ログアウトしますか？";
constexpr size_t kLogoutAnchor = 9;
constexpr std::string_view kSearchWord = "検索";
constexpr std::string_view kSearchEnd = "検索が終了しました。";
constexpr std::string_view kSearching = "検索中 ...";
constexpr size_t kSearchAnchor = 3;
static_assert(kSearchEnd.starts_with(kSearchWord) && kSearching.starts_with(kSearchWord));
constexpr std::string_view kNoNewMessages = "新しい ﾒｯｾｰｼﾞはありません";
constexpr size_t kNoNewMessagesAnchor = 7;

constexpr BytePair anchorPair(std::string_view text, size_t anchor) {
    return BytePair{text[anchor - 1], text[anchor]};
}
constexpr BytePair kLogoutPair = anchorPair(kLogoutQuestion, kLogoutAnchor);
constexpr BytePair kSearchPair = anchorPair(kSearchWord, kSearchAnchor);
constexpr BytePair kNoNewMessagesPair = anchorPair(kNoNewMessages, kNoNewMessagesAnchor);

// Marks the start of each text.
template <size_t N>
constexpr void markStarts(LineStarts& starts, const std::array<std::string_view, N>& texts) {
    for (std::string_view text : texts) {
        starts.mark(text);
    }
}

// The starts of every text the pre-scan tests line starts against: a line
// that begins with none of them can only be the logout question, so most
// lines skip the list of start tests.
constexpr LineStarts kStarts = [] {
    LineStarts starts;
    markStarts(starts, kNewMailStarts);
    markStarts(starts, std::array{kChatIdStart});
    markStarts(starts, kGatherTitles);
    markStarts(starts, kNewsHeadingStarts);
    return starts;
}();

bool isNewMailLine(const std::string& line) {
    return startsWithAnyOf(line, kNewMailStarts);
}

// Adds the number of a new-mail line; a number not followed by a space adds 0.
void countNewMail(const std::string& line) {
    const std::string ga = "が";
    size_t at = line.find(ga + " ");
    if (at == std::string::npos) {
        return;
    }
    std::string rest = line.substr(at + ga.size());
    rest.erase(0, rest.find_first_not_of(' '));
    size_t space = rest.find(' ');
    if (space == std::string::npos) {
        return;
    }
    int32_t count = textToNumber(rest.substr(0, space));
    connection.newMailCount = static_cast<uint16_t>(connection.newMailCount + static_cast<uint16_t>(count));
}

// Where the walk over the lines of a gather screen stands.
struct GatherWalk {
    DistinctEntries& gather;
    bool taking = false;  // the entry above was taken
    bool ended = false;   // the rule below the entries was met
};

// Takes a line of a gather screen below its rule: the head of an entry, or
// a continuation line (first byte a space), which belongs to the head above
// it. A continuation line of an entry being taken is part of it whatever it
// holds, a rule included; any other line holding the rule closes the
// screen, and false is returned.
bool takeGatherLine(GatherWalk& walk, std::string_view line) {
    const bool continues = continuesEntry(line);
    if (continues && walk.taking) {
        addToEntry(walk.gather, line);
        return true;
    }
    if (contains(line, kGatherRule)) {
        walk.ended = true;
        return false;
    }
    if (!continues) {
        walk.taking = startEntry(walk.gather, line);
    }
    // Else a stray continuation line, or one of an entry already kept.
    return true;
}

// The entries of a gather screen, each once by its head.
void extractGather(DistinctEntries& gather) {
    readCaptureLineCounted();
    if (!contains(connection.currentLine, kGatherRule)) {
        return;
    }
    // The entries are only looked at and written: seen where they stand, a
    // run of them at a time.
    GatherWalk walk{gather};
    const std::function<bool(std::string_view)> take = [&walk](std::string_view line) {
        return takeGatherLine(walk, line);
    };
    for (;;) {
        takeCaptureLinesCounted(take);
        if (walk.ended) {
            return;
        }
        const std::string_view line = nextCaptureLineCounted();
        if (captureAtEnd() || !takeGatherLine(walk, line)) {
            return;
        }
    }
}

// The lines of the last-word board shown at the logout question.
void extractLastWords(DistinctEntries& lastWords) {
    const std::string& line = connection.currentLine;
    for (int n = 0; n < 3; ++n) {
        readCaptureLineCounted();
    }
    if (!contains(line, kLastWordRule)) {
        return;
    }
    for (;;) {
        readCaptureLineCounted();
        if (captureAtEnd() || contains(line, kLastWordRule)) {
            return;
        }
        startEntry(lastWords, line);
    }
}

// The board lines of the host's unread search, cut before the search marker
// and stripped of the blank and the "･" run that led up to it.
void extractBoards(DistinctEntries& boards) {
    const std::string& line = connection.currentLine;
    for (;;) {
        // A line with neither anchor byte holds none of the three texts: it
        // is neither the end of the search nor a board line with a marker,
        // so the searches below run only on the few lines that may be one;
        // most are passed over without being read into the line at all.
        passCaptureLinesCounted(kNoLineStarts, kSearchPair, kNoNewMessagesPair);
        if (!readCaptureLineCountedHolding(kSearchPair, kNoNewMessagesPair) && !captureAtEnd()) {
            continue;
        }
        // Both search texts begin with the search word: one search for it
        // spares the two on almost every line.
        bool searchWord = findByByte(line, kSearchWord, kSearchAnchor) != std::string::npos;
        if (captureAtEnd() ||
            (searchWord && findByByte(line, kSearchEnd, kSearchAnchor) != std::string::npos)) {
            return;
        }
        size_t marker = searchWord ? findByByte(line, kSearching, kSearchAnchor) : std::string::npos;
        if (marker == std::string::npos) {
            marker = findByByte(line, kNoNewMessages, kNoNewMessagesAnchor);
        }
        if (marker == std::string::npos) {
            continue;
        }
        startEntry(boards, boardLineBefore(line, marker));
    }
}

}  // namespace

bool isGatherTitle(const std::string& line) {
    return startsWithAnyOf(line, kGatherTitles);
}

// The logout question anywhere but at the start of the line.
bool asksLogout(const std::string& line) {
    return !line.starts_with(kLogoutQuestion) &&
           findByByte(line, kLogoutQuestion, kLogoutAnchor, 1) != std::string::npos;
}

void preScanCapture() {
    DistinctEntries gather;
    DistinctEntries lastWords;
    DistinctEntries boards;
    prepareEntries(gather, temporaryPath(kGatherFileName));
    prepareEntries(lastWords, temporaryPath(kLastWordFileName));
    prepareEntries(boards, temporaryPath(kBoardFileName));

    const std::string& line = connection.currentLine;
    while (!captureAtEnd()) {
        // The lines that can be nothing below are passed over unread.
        passCaptureLinesCounted(kStarts, kLogoutPair, kLogoutPair);
        readCaptureLineCounted();
        if (!kStarts.beginsLine(line)) {
            if (asksLogout(line)) {
                connection.logoutPrompt = true;
                extractLastWords(lastWords);
            }
        } else if (isNewMailLine(line)) {
            countNewMail(line);
        } else if (line.starts_with(kChatIdStart)) {
            connection.chatHost = true;
        } else if (isGatherTitle(line)) {
            extractGather(gather);
        } else if (asksLogout(line)) {
            connection.logoutPrompt = true;
            extractLastWords(lastWords);
        } else if (isNewsHeading(line)) {
            extractBoards(boards);
        }
    }
    finishEntries(gather);
    finishEntries(lastWords);
    finishEntries(boards);
}

void eraseTemporaryFiles() {
    for (const char* name : {kGatherFileName, kLastWordFileName, kBoardFileName}) {
        eraseIfExists(temporaryPath(name));
    }
}
