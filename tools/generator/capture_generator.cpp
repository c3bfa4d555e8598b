// Writes a realistic capture log of a given size: the login screens, an
// unread-message search over many boards, a mailbox, a new-file search, a
// time-lag chat screen and the logout with its last-word board, in the host's
// plain or colour display mode, Shift-JIS with CR LF line ends. The host's
// screens come from the builders the tests' fixtures use; the generator adds
// the volume (many boards, messages, mails, file lists and gather screens)
// around them, in the same mix for every megabyte, so that a capture ten
// times the size holds ten times of each.
//
// With --dense the visit has another shape, one that keeps little in common
// from line to line: about one board message per kilobyte with the colour
// headings of a real host, authors from 100,000 distinct IDs, few page
// prompts, almost no mail, and a long time-lag chat screen of distinct
// entries that the visit then looked at again three times.
//
// Usage: qlm_capture_generator SIZE OUTPUT [--colour] [--dense] [--seed N]
// SIZE is a byte count with an optional K or M suffix. The program prints the
// numbers of messages, mails, file boards, files and chat entries it wrote,
// so that a caller can type one key per message.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/capture_fixtures.h"

namespace {

struct Generator {
    std::string out;
    bool colour = false;
    bool dense = false;
    uint64_t seed = 0x9e3779b97f4a7c15ULL;
    long messages = 0, mails = 0, fileBoards = 0, files = 0, chatEntries = 0;
};

Generator gen;

// The next pseudo-random number (xorshift), so that a seed gives one capture.
uint64_t nextRandom() {
    gen.seed ^= gen.seed << 13;
    gen.seed ^= gen.seed >> 7;
    gen.seed ^= gen.seed << 17;
    return gen.seed;
}

// A number from low to high inclusive.
long between(long low, long high) {
    return low + static_cast<long>(nextRandom() % (high - low + 1));
}

void line(const std::string& text) {
    gen.out += text;
    gen.out += "\r\n";
}

void lines(const capture::Lines& more) {
    for (const std::string& text : more) {
        line(text);
    }
}

capture::Mode mode() {
    return gen.colour ? capture::Mode::colour : capture::Mode::plain;
}

// The plain or the colour form of a host text, as the display mode says.
const std::string& pick(const std::string& plain, const std::string& coloured) {
    return gen.colour ? coloured : plain;
}

std::string padded(long value, int width) {
    std::string text = std::to_string(value);
    size_t length = text.size();
    return length < static_cast<size_t>(width) ? std::string(width - length, '0') + text : text;
}

// Left-justified in a field of the given byte width (never cut).
std::string field(std::string text, size_t width) {
    while (text.size() < width) {
        text += ' ';
    }
    return text;
}

const std::array<std::string, 16> kPhrases = {
    "こんにちは、",
    "先日の件ですが、",
    "よろしくお願いします。",
    "ありがとうございました。",
    "ﾃｽﾄです。",
    "モデムの設定は",
    "9600bps で",
    "つながりました。",
    "オフラインで読む",
    "のが便利です。",
    "(^^)",
    "ところで",
    "OS/2 と DOS で",
    "動作確認しました",
    "ﾌﾘｰｿﾌﾄ",
    "今度のオフ会は？",
};

// A body line of about the given byte length made of phrases.
std::string bodyText(size_t length) {
    std::string text;
    while (text.size() < length) {
        const std::string& phrase = kPhrases[nextRandom() % kPhrases.size()];
        if (text.size() + phrase.size() > 76) {
            break;
        }
        text += phrase;
    }
    return text;
}

const std::array<std::string, 8> kBoardNames = {"GENERAL", "CHAT", "HOBBY", "PROGRAM",
                                                "MODEM",   "NEWS", "GAME",  "SUPPORT"};

std::string boardName(long board) {
    return kBoardNames[static_cast<size_t>(board) % kBoardNames.size()] + std::to_string(board);
}

std::string userId(long n) {
    return "AB" + padded(n, 5);
}

const std::string kRule72(72, '-');

// Body lines, now and then broken by the host's own page prompt and the
// line it printed after it was answered.
capture::Lines body(long count) {
    capture::Lines text;
    for (long i = 0; i < count; ++i) {
        if (i > 0 && i % 20 == 0 && between(0, 3) == 0) {
            capture::Lines prompt = capture::pagePrompt();
            text.insert(text.end(), prompt.begin(), prompt.end());
        }
        text.push_back(between(0, 9) == 0 ? std::string() : bodyText(static_cast<size_t>(between(20, 76))));
    }
    return text;
}

void login() {
    lines(capture::login(mode(), userId(1234)));
    line("前回のアクセス : 1998/01/28 21:13:05");
    line("");
    for (int i = 0; i < 12; ++i) {
        line(pick("  お知らせ : ", "  \x1b[32mお知らせ\x1b[m : ") + bodyText(50));
    }
    line("");
    // The host prints the new-mail line twice (once in the notice, once
    // before the menu); the pre-scan halves the sum.
    line(capture::newMailLine(mode(), 3));
    line("");
    line(capture::newMailLine(mode(), 3));
    line(capture::mainStop(mode()));
}

// One board message: heading, header lines, body and the host's prompt.
// Messages of about 3 KB keep a 100 MB capture below 32767 messages.
void boardMessage(long board, long number) {
    ++gen.messages;
    capture::BoardMessage message{static_cast<int>(board),   static_cast<int>(number),
                                  userId(between(1, 99999)), bodyText(static_cast<size_t>(between(10, 40))),
                                  body(between(20, 80)),     between(0, 7) == 0};
    lines(capture::boardMessage(mode(), message));
    line(capture::nextPrompt(mode()));
}

// The unread-message search over all boards, filling the message budget.
void newsSearch(long boards, size_t budget) {
    line(capture::newsHeading(mode(), between(0, 1) == 0));
    size_t start = gen.out.size();
    for (long board = 1; board <= boards; ++board) {
        bool hasNew = board % 5 != 0;
        lines(capture::searchedBoard(mode(), {static_cast<int>(board), boardName(board), hasNew}));
        if (!hasNew) {
            continue;
        }
        size_t boardEnd = start + budget * static_cast<size_t>(board) / static_cast<size_t>(boards);
        for (long n = 1; n == 1 || gen.out.size() < boardEnd; ++n) {
            boardMessage(board, n);
        }
        line(pick("メッセージは以上です。", "\x1b[33mメッセージは以上です。\x1b[m"));
    }
    line(capture::searchEnd());
}

void mail() {
    ++gen.mails;
    capture::Mail letter{userId(between(1, 99999)), bodyText(static_cast<size_t>(between(10, 40))),
                         body(between(3, 30)), between(0, 7) == 0};
    lines(capture::mail(mode(), letter));
    line(pick("MAIL (N,T,R,K,F,L,E,H,nn,?,0) >", "\x1b[36mMAIL\x1b[m (N,T,R,K,F,L,E,H,nn,?,0\x1b[m) >"));
}

void mailbox(size_t budget) {
    line(pick("ﾒｲﾝ (N,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O) > M",
              "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O\x1b[m) > M"));
    size_t end = gen.out.size() + budget;
    do {
        mail();
    } while (gen.out.size() < end);
}

// The line of one file board in the new-file search: number, name, a row of
// dots and the marker.
std::string searchLine(long board, const std::string& marker) {
    std::string name = field(boardName(board), 10);
    if (gen.colour) {
        return "\x1b[36m#" + padded(board, 3) + " \x1b[32m" + name + "\x1b[m･･････････ " + marker;
    }
    return "#" + padded(board, 3) + " " + name + "･･････････ " + marker;
}

// One file entry in one of the host's two list layouts.
std::string fileEntry(long n) {
    static const std::array<std::string, 6> names = {"QLMTOOL .LZH", "MODEM   .TXT", "GAME    .LZH",
                                                     "FONT    .ZIP", "DRIVER  .EXE", "README  .DOC"};
    const std::string& name = names[static_cast<size_t>(n) % names.size()];
    std::string blocks = field(std::to_string(between(1, 9999)), 6);
    if (n % 2 == 0) {
        // Byte 6 is the kind letter: name from byte 8, blocks from 21, comment from 32.
        return field(std::to_string(n), 4) + " " + (n % 4 == 0 ? "A" : "B") + " " + name + " " + blocks +
               "     " + bodyText(30);
    }
    // Name from byte 21, blocks from 39, comment from 58.
    return field(field(std::to_string(n), 4) + " 1998/01/29", 20) + name + "      " + blocks +
           field(" " + userId(n + 7), 13) + bodyText(30);
}

void fileSearch(long boards, size_t budget) {
    line(pick("FILE NEWS : 新規ファイルを検索します。",
              "\x1b[36mFILE NEWS\x1b[m : 新規ファイルを検索します。"));
    size_t start = gen.out.size();
    for (long board = 1; board <= boards; ++board) {
        if (board % 4 == 0) {
            line(searchLine(board, "新しい ﾌｧｲﾙ はありません"));
            continue;
        }
        ++gen.fileBoards;
        line(searchLine(board, "検索中 ..."));
        line("");
        line("No.  区分 ファイル名   ブロック     コメント");
        line(kRule72);
        size_t boardEnd = start + budget * static_cast<size_t>(board) / static_cast<size_t>(boards);
        long count = 0;
        while (count == 0 || gen.out.size() < boardEnd) {
            ++count;
            ++gen.files;
            line(fileEntry(count));
        }
        line(kRule72);
        line(pick("合計 ", "\x1b[36m合計 \x1b[32m") + std::to_string(count) +
             " 個の新しいファイルがあります。");
    }
    line(pick("検索が終了しました。", "\x1b[33m検索が終了しました。\x1b[m"));
}

// Entry n of the gather board, the same text every time it is shown: it
// draws on its own random sequence, so the captures stay one per seed.
capture::Lines gatherEntry(long n) {
    uint64_t saved = gen.seed;
    gen.seed = (saved | 1) * (static_cast<uint64_t>(n) + 0x632be59bd9b4e019ULL);
    capture::Lines entry{userId(n * 37 % 1000) + " :" + bodyText(static_cast<size_t>(between(10, 60)))};
    for (long k = between(0, 2); k > 0; --k) {
        entry.push_back("         " + bodyText(static_cast<size_t>(between(10, 60))));
    }
    gen.seed = saved;
    return entry;
}

// One look at the gather board: its latest 40 entries, of which each later
// look finds a few new ones, as a board that others write to between looks.
void gatherScreen(long screen) {
    line(pick("ﾒｲﾝ (N,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O) > G",
              "\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O\x1b[m) > G"));
    std::vector<capture::Lines> entries;
    for (long n = 1; n <= 40; ++n) {
        entries.push_back(gatherEntry(screen * 4 + n));
    }
    lines(capture::gatherScreen(mode(), entries, true));
}

void logout() {
    capture::Lines lastWords;
    for (long n = 1; n <= 20; ++n) {
        lastWords.push_back(userId(n * 53 % 1000) + " : " + bodyText(static_cast<size_t>(between(10, 50))));
    }
    lines(capture::logoutScreen(lastWords));
}

// Bytes from a text such as 100M, 64K or 12345.
size_t parseSize(const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != nullptr && (*end == 'M' || *end == 'm')) {
        value *= 1024.0 * 1024.0;
    } else if (end != nullptr && (*end == 'K' || *end == 'k')) {
        value *= 1024.0;
    }
    return value > 0 ? static_cast<size_t>(value) : 0;
}

// The project's first shape: messages of about 3 KB, a mailbox, file lists
// and a gather screen per megabyte.
void mixedVisit(size_t size) {
    // Every part of the visit gets the same share of each megabyte, and the
    // counts of boards and file boards follow the size, so that every walk's
    // work grows in step with the capture: most of a visit is the messages it
    // read; mail, file lists and gather screens follow.
    size_t megabytes = std::max<size_t>(size / (1024 * 1024), 1);
    long boards = static_cast<long>(std::clamp<size_t>(size / (420 * 1024), 1, 250));
    long fileBoardCount = static_cast<long>(std::clamp<size_t>(size / (256 * 1024), 1, 999));
    login();
    size_t fixed = 12 * 1024;
    size_t rest = size > fixed ? size - fixed : 0;
    newsSearch(boards, rest * 82 / 100);
    mailbox(rest * 8 / 100);
    fileSearch(fileBoardCount, rest * 8 / 100);
    for (size_t screen = 0; screen < megabytes; ++screen) {
        gatherScreen(static_cast<long>(screen));
    }
    logout();
}

// The colour header of a board message as a real host prints it: each field
// name in its own colour, the rule in yellow.
capture::Lines realHostHeader(long board, long number, const std::string& author, const std::string& title) {
    const std::string rule = "\x1b[33m" + std::string(63, '-') + "\x1b[m";
    return {"\x1b[36mRead subjects\x1b[m: " + std::to_string(number) + " / " + std::to_string(number + 1),
            rule,
            "\x1b[33mボード\x1b[m(\x1b[32m#" + padded(board, 3) + "\x1b[m) \x1b[33mNo." + padded(number, 4) +
                "\x1b[m  1998/01/" + padded(between(1, 28), 2) + " " + padded(between(0, 23), 2) + ":" +
                padded(between(0, 59), 2),
            "\x1b[33m発信者\x1b[m : " + author + " " + bodyText(8),
            "\x1b[33m受信者\x1b[m : ALL",
            "\x1b[33m件名  \x1b[m : " + title};
}

// The real host's prompt after a message.
const std::string kRealHostNext =
    "\x1b[36m[RET]\x1b[m:\x1b[32m次文章  \x1b[36mR\x1b[m:\x1b[32m返信 \x1b[36m0\x1b[m:\x1b[32m中止\x1b[m >";

std::string denseUserId(long n) {
    return "AB" + padded(n, 6);
}

// A message of about one kilobyte: header, ten or so body lines, now and
// then the host's page prompt, and the prompt after it.
void denseMessage(long board, long number) {
    ++gen.messages;
    lines(realHostHeader(board, number, denseUserId(between(1, 100000)),
                         bodyText(static_cast<size_t>(between(10, 40)))));
    for (long n = between(6, 12); n > 0; --n) {
        if (between(0, 1999) == 0) {
            lines(capture::pagePrompt());
        }
        line(between(0, 7) == 0 ? std::string() : "  " + bodyText(static_cast<size_t>(between(40, 76))));
    }
    line(kRealHostNext);
}

void denseNewsSearch(long boards, size_t budget) {
    line("\x1b[36mNEWS\x1b[m : 全ボードの未読メッセージを検索します。");
    line("");
    size_t start = gen.out.size();
    for (long board = 1; board <= boards; ++board) {
        bool hasNew = board % 7 != 0;
        lines(capture::searchedBoard(capture::Mode::colour,
                                     {static_cast<int>(board), boardName(board), hasNew}));
        if (!hasNew) {
            continue;
        }
        size_t boardEnd = start + budget * static_cast<size_t>(board) / static_cast<size_t>(boards);
        for (long n = 1; n == 1 || gen.out.size() < boardEnd; ++n) {
            denseMessage(board, n);
        }
        line("");
        line("  \x1b[33m#" + padded(board, 3) + " の未読メッセージは以上です。\x1b[m");
        line("");
    }
    line(capture::searchEnd());
}

// Chat entry n: a head naming its author and time, sometimes a second line.
capture::Lines denseChatEntry(long n) {
    uint64_t saved = gen.seed;
    gen.seed = (saved | 1) * (static_cast<uint64_t>(n) + 0x632be59bd9b4e019ULL);
    capture::Lines entry{"\x1b[33m" + denseUserId(between(1, 100000)) + "\x1b[m " + padded(n / 3600 % 24, 2) +
                         ":" + padded(n / 60 % 60, 2) + ":" + padded(n % 60, 2) + " #" + std::to_string(n) +
                         " :" + bodyText(static_cast<size_t>(between(20, 60)))};
    if (between(0, 3) == 0) {
        entry.push_back("         " + bodyText(static_cast<size_t>(between(10, 60))));
    }
    gen.seed = saved;
    return entry;
}

// One look at the chat board showing entries first to last.
void denseChatScreen(long first, long last) {
    line("\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O\x1b[m) > G");
    std::vector<capture::Lines> entries;
    for (long n = first; n <= last; ++n) {
        entries.push_back(denseChatEntry(n));
    }
    lines(capture::gatherScreen(capture::Mode::colour, entries, true));
}

// The second shape: the messages take most of the visit, the chat board the
// rest; a look at the whole chat history, then three looks at its latest
// part with a few new entries each.
void denseVisit(size_t size) {
    long boards = static_cast<long>(std::clamp<size_t>(size / (420 * 1024), 1, 250));
    long fileBoardCount = static_cast<long>(std::clamp<size_t>(size / (1024 * 1024), 1, 999));
    login();
    size_t fixed = 12 * 1024;
    size_t rest = size > fixed ? size - fixed : 0;
    denseNewsSearch(boards, rest * 76 / 100);
    line("\x1b[36mﾒｲﾝ\x1b[m (\x1b[33mN,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O\x1b[m) > M");
    mail();
    fileSearch(fileBoardCount, rest * 4 / 100);
    // About 110 bytes an entry; the three later looks show a tenth each.
    long entries = std::max<long>(static_cast<long>(rest * 15 / 100 / 110), 10);
    gen.chatEntries = entries;
    size_t chatStart = gen.out.size();
    denseChatScreen(1, entries);
    size_t perEntry = std::max<size_t>((gen.out.size() - chatStart) / static_cast<size_t>(entries), 1);
    long again = std::max<long>(static_cast<long>(rest * 5 / 100 / 3 / perEntry), 5);
    for (long look = 1; look <= 3; ++look) {
        long last = entries + look * 5;
        gen.chatEntries = last;
        denseChatScreen(last - again + 1, last);
    }
    logout();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: qlm_capture_generator SIZE OUTPUT [--colour] [--dense] [--seed N]\n";
        return 2;
    }
    size_t size = parseSize(argv[1]);
    for (int i = 3; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--colour") {
            gen.colour = true;
        } else if (option == "--dense") {
            gen.dense = true;
            gen.colour = true;
        } else if (option == "--seed" && i + 1 < argc) {
            gen.seed ^= std::strtoull(argv[++i], nullptr, 10) * 0x2545f4914f6cdd1dULL;
        }
    }
    gen.out.reserve(size + 65536);
    if (gen.dense) {
        denseVisit(size);
    } else {
        mixedVisit(size);
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(gen.out.data(), static_cast<std::streamsize>(gen.out.size()));
    if (!file) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << "bytes " << gen.out.size() << " messages " << gen.messages << " mails " << gen.mails
              << " fileBoards " << gen.fileBoards << " files " << gen.files << " chatEntries "
              << gen.chatEntries << "\n";
    return 0;
}
