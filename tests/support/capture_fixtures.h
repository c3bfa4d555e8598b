// Builders of small capture logs in the host's two display modes (plain and
// with colour escapes): the login part, the unread search, board messages,
// mails, host prompts, a gather screen and a logout screen. Each returns the
// capture lines; a Capture collects them and gives the file's bytes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace capture {

enum class Mode { plain, colour };

using Lines = std::vector<std::string>;

// A capture log under construction.
struct Capture {
    Lines lines;

    Capture& add(const Lines& more);
    Capture& line(const std::string& text);
    // The capture log's bytes, each line ending in CR LF.
    std::string text() const;
};

// The host's login screens with "User ID  = " + userId and a line after it.
Lines login(Mode mode, const std::string& userId);
// The host's new-mail line for count mails (" 新しく届いたメールが 3 通あります。").
std::string newMailLine(Mode mode, int count);
// The chat host's line that names the user's ID.
std::string chatHostLine();
// The main-menu line where the visit's first command began (a stop text).
std::string mainStop(Mode mode);
// The host's page prompt ("---More---" and "0:中止") and the line the host
// printed after it was answered; the reader of the capture drops both.
Lines pagePrompt();
// The host's prompt after a message ("[RET]:next ... 0:quit").
std::string nextPrompt(Mode mode);

// One board of the unread search: "#005 name  ･････ 検索中 ..." and the two
// lines after it, or the line for a board without new messages.
struct SearchedBoard {
    int number;
    std::string name;
    bool hasNew;
};
// The heading of the unread search ("NEWS" / "未読 :").
std::string newsHeading(Mode mode, bool japanese = false);
// The host's line for one board; its name fills a field of ten bytes.
Lines searchedBoard(Mode mode, const SearchedBoard& board);
std::string searchEnd();

// A board message: heading, six header lines, the body and nothing after
// it (the caller adds the prompt or the next heading).
struct BoardMessage {
    int board;
    int number;
    std::string author;
    std::string title;
    Lines body;
    bool japaneseHeading = false;  // "目的 [ボード]" in place of "Read subjects:"
};
Lines boardMessage(Mode mode, const BoardMessage& message);

struct Mail {
    std::string author;
    std::string title;
    Lines body;
    bool japaneseHeading = false;  // "目的 [メール]" in place of "Mail stacks:"
};
Lines mail(Mode mode, const Mail& mail);

// A gather screen ("Gather world" or "時差チャット", a rule of 71 "-", the
// entries, the closing rule); each entry is its head and continuation lines.
Lines gatherScreen(Mode mode, const std::vector<Lines>& entries, bool japanese = false);
// The host's logout question with its last-word board (rules of 78 "-").
Lines logoutScreen(const Lines& lastWords);

}  // namespace capture
