// The capture of a visit for the reading tests, in either display mode: the
// login part, the host's unread search over three boards with three board
// messages, a mail and the main-menu lines between them; and the texts of
// the pseudo-host that the tests look for.
#pragma once

#include <string>

#include "tests/e2e/files_session_fixture.h"
#include "tests/support/capture_fixtures.h"

namespace reading_test {

using capture::Capture;
using capture::Mode;
using session_test::expectOrderlyEnd;
using session_test::kMainPrompt;
using session_test::SessionOptions;
using session_test::sessionScenario;

// Titles and body lines of the visit's messages, in capture order.
inline const std::string kFirstTitle = "お知らせ一";
inline const std::string kSecondTitle = "お知らせ二";
inline const std::string kThirdTitle = "雑談一";
inline const std::string kMailTitle = "お手紙";

// Board 1 holds two messages, board 5 one (with a host page prompt in its
// body), board 7 none; a mail follows the search.
inline Capture visit(Mode mode) {
    Capture log;
    log.add(capture::login(mode, "AB00123"));
    log.line(capture::newMailLine(mode, 1)).line("Ch.1").line(capture::newMailLine(mode, 1));
    log.line(capture::mainStop(mode)).line(capture::newsHeading(mode));
    log.add(capture::searchedBoard(mode, {1, "INFO", true}));
    log.add(
        capture::boardMessage(mode, {1, 10, "AB00002", kFirstTitle, {"本文一の一行目", "本文一の二行目"}}));
    log.add(capture::boardMessage(mode, {1, 11, "AB00003", kSecondTitle, {"本文二"}}));
    log.line(capture::nextPrompt(mode));
    log.add(capture::searchedBoard(mode, {5, "CHAT", true}));
    log.add(capture::boardMessage(mode, {5, 3, "AB00004", kThirdTitle, {"雑談の本文"}, true}));
    log.add(capture::pagePrompt()).line("雑談の続き");
    log.line(capture::nextPrompt(mode));
    log.add(capture::searchedBoard(mode, {7, "GAMES", false}));
    log.line(capture::searchEnd());
    log.line(mode == Mode::plain ? "MAIN (B,BN,M,G,O,?) > M" : "\x1b[36mMAIN\x1b[m (B,BN,M,G,O,?) > M");
    log.add(capture::mail(mode, {"AB00005", kMailTitle, {"メールの本文"}}));
    log.line(capture::nextPrompt(mode)).line("MAIN (B,BN,M,G,O,?) > O").line("NO CARRIER");
    return log;
}

// A scenario of one capture with the keys typed.
inline Scenario readingScenario(const Capture& log, const std::string& keys,
                                const SessionOptions& options = {}) {
    Scenario scenario = sessionScenario({}, keys, options);
    scenario.files["logs/1.LOG"] = log.text();
    return scenario;
}

// The title line of a message as the reader shows it.
inline std::string titleLine(Mode mode, const std::string& title) {
    return (mode == Mode::plain ? "Title  : " : "\x1b[36mTitle\x1b[m  : ") + title + "\n";
}

inline const std::string kReaderPromptEveryBoard =
    "\x1b[36m[RET]\x1b[m:\x1b[32m次読 \x1b[36mR\x1b[m:\x1b[32m返信 \x1b[36mW\x1b[m:\x1b[32m移動 "
    "\x1b[36mM\x1b[m:\x1b[32mﾒｰﾙ \x1b[36mL\x1b[m:\x1b[32m再読 \x1b[36m+\x1b[m:\x1b[32m順読 "
    "\x1b[36m-\x1b[m:\x1b[32m逆読 \x1b[36m?\x1b[m:\x1b[32mﾍﾙﾌﾟ \x1b[36m0\x1b[m:\x1b[32mｽｷｯﾌﾟ "
    "\x1b[36mQ\x1b[m:\x1b[32m中止\x1b[m >";
inline const std::string kNoEarlierMessage = "  \x1b[33mこれ以前のメッセージがありません。\x1b[m\n";
inline const std::string kNoNewMessage = "\x1b[33m新しい ﾒｯｾｰｼﾞはありません\x1b[m\n";
inline const std::string kBadBoard = "\x1b[31mボードの指定が違います。\x1b[m\n";
inline const std::string kLogoutQuestion = "  \x1b[36mログアウトしますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >";
inline const std::string kEndQuestion = "  \x1b[36mQLM＋を終了しますか？\x1b[m (Y/\x1b[33m[N]\x1b[m) >";
inline const std::string kFarewell = "  \x1b[33mアクセスありがとうございましたっ！\x1b[m \x1b[5m(^^)\x1b[m\n";

// A prompt with the key typed at it: the echo, the line end and the empty
// line that follows every answer.
inline std::string typed(const std::string& prompt, const std::string& key) {
    return prompt + key + "\n\n";
}

inline std::string boardMenuPrompt(const std::string& board, const std::string& commands) {
    return "\x1b[36mﾎﾞｰﾄﾞ\x1b[m[\x1b[33m#" + board + "\x1b[m] (\x1b[33m" + commands + "\x1b[m) >";
}

}  // namespace reading_test
