// Builders of small capture logs in the host's two display modes.
#include "tests/support/capture_fixtures.h"

#include <cstdio>

namespace capture {

namespace {

// The number with leading zeros to the width.
std::string digits(int value, int width) {
    // A number wider than the width is kept whole: 5 at width 3 gives "005", 1234 at width 3 gives
    // "1234". The buffer has room for 15 characters and the end mark; snprintf cuts off what goes
    // past that.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

// Counts bytes, not screen columns, so a multi-byte name gets fewer spaces than its characters
// suggest. "abc" at width 10 gets seven spaces; a text already at or over the width comes back
// uncut.
std::string padTo(std::string text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

const std::string kDots = "･････････";

}  // namespace

// Returns the capture itself so that calls chain. The lines passed in must not be this capture's
// own, since a vector cannot insert a range of itself.
Capture& Capture::add(const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return *this;
}

Capture& Capture::line(const std::string& text) {
    lines.push_back(text);
    return *this;
}

// The last line gets its CR LF too, and an empty line becomes a bare CR LF. A capture without
// lines gives an empty string.
std::string Capture::text() const {
    std::string bytes;
    for (const std::string& each : lines) {
        bytes += each + "\r\n";
    }
    return bytes;
}

Lines login(Mode mode, const std::string& userId) {
    if (mode == Mode::plain) {
        return {"ATDT0123456789", "CONNECT 9600", "Welcome to TEST-NET", "User ID  = " + userId,
                "Password = ********"};
    }
    // The dial and connect lines carry no escapes in this mode either. The colour opened before
    // the user ID is not reset on its own line; the reset comes only before the asterisks of the
    // next one.
    return {"ATDT0123456789", "CONNECT 9600", "\x1b[33mWelcome to TEST-NET\x1b[m",
            "\x1b[36mUser ID  = " + userId, "\x1b[36mPassword = \x1b[m********"};
}

std::string newMailLine(Mode mode, int count) {
    // The leading space stays outside the escapes, so both modes begin with the same byte.
    return mode == Mode::plain
               ? " 新しく届いたメールが " + std::to_string(count) + " 通あります。"
               : " \x1b[36m新しく届いたメールが " + std::to_string(count) + " 通あります。\x1b[m";
}

std::string chatHostLine() {
    return "あなたのＩＤを 確認しました。";
}

std::string mainStop(Mode mode) {
    return mode == Mode::plain ? "MAIN (B,BN,M,G,O,?) > BN" : "\x1b[36mMAIN\x1b[m (B,BN,M,G,O,?) > BN";
}

Lines pagePrompt() {
    return {"---More--- [RET]:続き 0:中止", "   "};
}

std::string nextPrompt(Mode mode) {
    return mode == Mode::plain ? "[RET]:next 0:quit >"
                               : "\x1b[36m[RET]\x1b[m:\x1b[32mnext \x1b[36m0\x1b[m:\x1b[32mquit\x1b[m >";
}

std::string newsHeading(Mode mode, bool japanese) {
    if (japanese) {
        return mode == Mode::plain ? "未読 : 全ボード" : "\x1b[36m未読\x1b[m : 全ボード";
    }
    return mode == Mode::plain ? "NEWS : all boards" : "\x1b[36mNEWS\x1b[m : all boards";
}

Lines searchedBoard(Mode mode, const SearchedBoard& board) {
    std::string number = "#" + digits(board.number, 3);
    std::string name = padTo(board.name, 10);
    // No reset follows the name, so in colour mode the dots and the text after them stay in the
    // name's colour.
    std::string head = mode == Mode::plain ? number + " " + name : "\x1b[36m" + number + " \x1b[32m" + name;
    if (!board.hasNew) {
        return {head + kDots + " 新しい ﾒｯｾｰｼﾞはありません"};
    }
    // A board 5 named "abc" gives "#005 abc" with seven spaces and the dots, then an empty line
    // and the unread notice. Without new messages the result is a single line.
    return {head + kDots + " 検索中 ...", "", "  未読のメッセージがあります。"};
}

std::string searchEnd() {
    return "検索が終了しました。";
}

Lines boardMessage(Mode mode, const BoardMessage& message) {
    // Board 5 and message 12 appear as "#005" and "No.0012". The Japanese heading leaves the board
    // number out, so there only the "Board" line carries it.
    std::string board = digits(message.board, 3);
    std::string number = digits(message.number, 4);
    Lines lines;
    if (mode == Mode::plain) {
        lines = {message.japaneseHeading ? "目的 [ボード] 未読" : "Read subjects: " + board,
                 "------------------------------------------------------------",
                 "Board (#" + board + ") No." + number + "  1998/01/20 12:34",
                 "Author : " + message.author + " (handle)",
                 "------------------------------------------------------------",
                 "Title  : " + message.title};
    } else {
        // Besides the escapes, this form differs from the plain one in its date, which has no time
        // of day after it.
        lines = {
            message.japaneseHeading ? "\x1b[36m目的 \x1b[m[\x1b[36mボード\x1b[m] 未読"
                                    : "\x1b[36mRead subjects\x1b[m: " + board,
            "\x1b[34m------------------------------------------------------------\x1b[m",
            "\x1b[32mBoard\x1b[m(\x1b[32m#" + board + "\x1b[m) \x1b[33mNo." + number + "\x1b[m  1998/01/20",
            "\x1b[36mAuthor\x1b[m : " + message.author + " (handle)",
            "\x1b[34m------------------------------------------------------------\x1b[m",
            "\x1b[36mTitle\x1b[m  : " + message.title};
    }
    // The body follows the title directly and unchanged; an empty body leaves just the six lines
    // above.
    lines.insert(lines.end(), message.body.begin(), message.body.end());
    return lines;
}

Lines mail(Mode mode, const Mail& mail) {
    Lines lines;
    if (mode == Mode::plain) {
        // The mail number, the stack count and the date are fixed, so two mails differ only in
        // author, title, body and the choice of heading.
        lines = {mail.japaneseHeading ? "目的 [メール] 受信" : "Mail stacks: 1",
                 "------------------------------------------------------------",
                 "No.0001  1998/01/21 08:00",
                 "From : " + mail.author + " [handle]",
                 "------------------------------------------------------------",
                 "Subject : " + mail.title};
    } else {
        lines = {mail.japaneseHeading ? "\x1b[36m目的 \x1b[m[\x1b[36mメール\x1b[m] 受信"
                                      : "\x1b[35mMail stacks\x1b[m: 1",
                 "\x1b[34m------------------------------------------------------------\x1b[m",
                 "\x1b[33mNo.0001\x1b[m  1998/01/21 08:00",
                 "\x1b[36mFrom\x1b[m : " + mail.author + " [handle]",
                 "\x1b[34m------------------------------------------------------------\x1b[m",
                 "\x1b[36mSubject\x1b[m : " + mail.title};
    }
    lines.insert(lines.end(), mail.body.begin(), mail.body.end());
    return lines;
}

Lines gatherScreen(Mode mode, const std::vector<Lines>& entries, bool japanese) {
    std::string title = japanese ? "時差チャット" : "Gather world";
    // The parentheses matter: with braces, std::string would take 71 and '-' as two characters
    // instead of a count and a fill. Only the title is coloured; the rules are the same in both
    // modes.
    Lines lines{mode == Mode::plain ? title : "\x1b[32m" + title + "\x1b[m", std::string(71, '-')};
    // Entries are joined without a separator, so each must bring its own head line. With no
    // entries the two rules stand next to each other.
    for (const Lines& entry : entries) {
        lines.insert(lines.end(), entry.begin(), entry.end());
    }
    lines.push_back(std::string(71, '-'));
    return lines;
}

Lines logoutScreen(const Lines& lastWords) {
    // The answers "O" and "Y" are already part of the prompt lines, as a capture shows typed keys
    // after the prompt.
    Lines lines{"MAIN (B,BN,M,G,O,?) > O", "  ログアウトしますか？ (Y/N) > Y", "", "  最後の一言をどうぞ",
                std::string(78, '-')};
    lines.insert(lines.end(), lastWords.begin(), lastWords.end());
    lines.push_back(std::string(78, '-'));
    lines.push_back("NO CARRIER");
    return lines;
}

}  // namespace capture
