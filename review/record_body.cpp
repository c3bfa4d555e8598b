// Recording a body that a user saved but never recorded: its kind and
// destination asked as composing asks them, the write confirmation with
// the sign-up, and the record appended.
#include <algorithm>
#include <vector>

#include "console/conversions.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "host/mail.h"
#include "host/request_file.h"
#include "review/review_state.h"

namespace {

// The fields of the record besides its kind and body file.
struct RecordFields {
    std::string title, board, res;
};

// The kinds whose "FILE :" line names a body, as the converter allows them;
// a second last word is not offered.
std::vector<std::string> offeredKinds() {
    const ConverterFlags& flags = run.converter;
    bool lastRecorded = false;
    for (const RequestRecord& record : review.requestFile.records) {
        lastRecorded = lastRecorded || record.kind().starts_with("LAST");
    }
    std::vector<std::string> kinds;
    const std::pair<const char*, bool> candidates[] = {
        {"MAIL", flags.mail}, {"ENTER", flags.enter},   {"RES", flags.res},
        {"PROF", flags.prof}, {"GATHER", flags.gather}, {"LAST", flags.last && !lastRecorded},
    };
    for (const auto& [kind, allowed] : candidates) {
        if (allowed) {
            kinds.emplace_back(kind);
        }
    }
    return kinds;
}

// One answer after its prompt, with the empty line after it; an empty
// answer says "中止します。".
bool askField(const std::string& prompt, std::string& answer) {
    printPrompt(prompt);
    answer = readCommand();
    printLine("");
    if (answer.empty()) {
        printLine("  \x1b[31m中止します。\x1b[m");
        printLine("");
        return false;
    }
    return true;
}

// A refusal line and the empty line after it.
void refuse(const std::string& line) {
    printLine(line);
    printLine("");
}

// The destination mail is sent to, checked as composing checks it.
bool askMailFields(RecordFields& fields) {
    std::string answer;
    if (!askField("\x1b[36m送り先ＩＤは？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >", answer)) {
        return false;
    }
    fields.res = upperCase(answer);
    if (!destinationAccepted(fields.res)) {
        refuse("  \x1b[31mＩＤの指定が違います。\x1b[m");
        return false;
    }
    fields.title = readTitle();
    return true;
}

// The board by its number: without a capture there is no board list to
// look a name up in. Kept in decimal without leading zeros.
bool askBoard(RecordFields& fields) {
    std::string answer;
    if (!askField("\x1b[36mボード番号は？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >", answer)) {
        return false;
    }
    const int32_t board = textToNumber(answer);
    if (board < 1) {
        refuse("\x1b[31mボードの指定が違います。\x1b[m");
        return false;
    }
    fields.board = numberToText(board);
    return true;
}

// A response names its message by number, kept as typed.
bool askResponseFields(RecordFields& fields) {
    if (!askBoard(fields)) {
        return false;
    }
    std::string number;
    if (!askField("\x1b[36mレスポンスするメッセージの番号は？\x1b[m (\x1b[33m[RET]:中止\x1b[m) >", number)) {
        return false;
    }
    if (textToNumber(number) < 1) {
        refuse("  \x1b[31m番号の指定が違います。\x1b[m");
        return false;
    }
    fields.res = number;
    fields.title = readTitle();
    return true;
}

// The questions of the kind; false when the user stopped or an answer was refused.
bool askFieldsOf(const std::string& kind, RecordFields& fields) {
    if (kind == "MAIL") {
        return askMailFields(fields);
    }
    if (kind == "ENTER") {
        if (!askBoard(fields)) {
            return false;
        }
        fields.title = readTitle();
        return true;
    }
    if (kind == "RES") {
        return askResponseFields(fields);
    }
    // PROF, GATHER and LAST carry nothing but the body.
    return true;
}

// The kind, from those offered; empty when none was chosen.
std::string askKind() {
    const std::vector<std::string> kinds = offeredKinds();
    std::string choices;
    for (const std::string& kind : kinds) {
        choices += kind + ",";
    }
    std::string answer;
    if (!askField("\x1b[36m依頼の種類は？\x1b[m (\x1b[33m" + choices + "[RET]:中止\x1b[m) >", answer)) {
        return "";
    }
    if (std::find(kinds.begin(), kinds.end(), upperCase(answer)) != kinds.end()) {
        return upperCase(answer);
    }
    refuse("  \x1b[31m種類の指定が違います。\x1b[m");
    return "";
}

}  // namespace

void recordEntryBody(size_t n) {
    if (isRecordEntry(n)) {
        refuse("  \x1b[31m依頼 " + numberToText(static_cast<long>(n)) +
               " は未登録の本文ではありません。\x1b[m");
        return;
    }
    if (review.requestFile.anyBroken()) {
        printRefusedRewrite();
        return;
    }
    const std::string body = unrecordedEntry(n);
    if (reportUnreadableBody(body)) {
        return;
    }
    noteBodyWritten(body);
    if (!review.kindsLearned && review.learnRequestKinds != nullptr) {
        review.learnRequestKinds();
        review.kindsLearned = true;
    }
    RecordFields fields;
    const std::string kind = askKind();
    if (kind.empty() || !askFieldsOf(kind, fields)) {
        return;
    }
    // The body stays whatever the answer: it was saved by the user.
    const WriteChoice choice = confirmWrite();
    if (choice == WriteChoice::abort) {
        printAborted();
        return;
    }
    if (!finishBody(body, choice)) {
        return;
    }
    appendRecord(fields.title, fields.board, fields.res, kind, body);
    printWritten();
    reloadReview();
    printReviewList();
}
