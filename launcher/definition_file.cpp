// The definition file QLM.DEF: finding it, cleaning its lines and reading
// the settings, the directories and the nets into the run configuration.
#include "launcher/definition_file.h"

#include <algorithm>
#include <string_view>

#include "console/conversions.h"
#include "console/editor.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"
#include "launcher/candidate_files.h"
#include "platform/platform.h"

namespace {

// Registered nets beyond the table's 50 end the reading.
constexpr int kNetLimit = kNetTableSize + 1;

TextFile definitionFile;
// Number of the line read last, for the warnings.
int lineNumber = 0;
// The file was written in UTF-8: every line is converted to Shift-JIS.
bool convertFromUtf8 = false;

// The places of the definition file in the order they are tried: beside the
// program under its own name, QLM.DEF here, the program's bare name here,
// QLM.DEF in the user's configuration directory, QLM.DEF along PATH.
std::vector<Candidate> definitionFileCandidates() {
    std::string base = withoutExtension(programPath());
    return {
        {Candidate::file, base + ".DEF"},      {Candidate::file, "QLM.DEF"},
        {Candidate::bareName, bareName(base)}, {Candidate::file, userDefinitionFilePath()},
        {Candidate::alongPath, "QLM.DEF"},
    };
}

// Reads and cleans the next line; false at the end, where the last line
// read stays current. A line that cannot be read is reported and ends the
// reading, so that a failing device cannot keep the loop turning.
bool nextLine(std::string& line) {
    if (endOfFile(definitionFile)) {
        return false;
    }
    IoResult result = readLine(definitionFile, line);
    if (result != 0) {
        reportInputError(result);
        line.clear();
        return false;
    }
    ++lineNumber;
    if (convertFromUtf8) {
        // A byte-order mark some editors write is no part of the text.
        if (lineNumber == 1 && line.starts_with(kUtf8ByteOrderMark)) {
            line.erase(0, 3);
        }
        std::string converted;
        convertCharacterSet(line, "UTF-8", "CP932", converted);
        line = converted;
    }
    cleanDefinitionLine(line);
    return true;
}

// A key line the block does not know is named with its line number, so that
// a misspelt key does not pass unnoticed; the run goes on without it.
void warnUnknownKey(const std::string& line, const std::string& blockName) {
    size_t arrow = line.find("\x81\xa8");
    if (arrow == std::string::npos) {
        return;
    }
    std::string key = line.substr(0, arrow);
    cleanDefinitionLine(key);
    printErrorLine("  \x1b[31m" + definitionFile.path + " " + std::to_string(lineNumber) + "行目: 「" + key +
                   "」は " + blockName + " のキーではないので無視しました。\x1b[m");
}

// True when the text is plain ASCII, which reads the same in either encoding.
bool isAsciiText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Looks at every line once and decides how the file is written: UTF-8 when
// more lines are UTF-8 than can only be Shift-JIS. Japanese in UTF-8 often
// passes for Shift-JIS as well, Shift-JIS text for UTF-8 hardly ever, so a
// line valid in both counts for UTF-8. The first line that is valid in
// neither is named once. The file is read from its start again afterwards.
bool writtenInUtf8() {
    int utf8Lines = 0;
    int shiftJisOnly = 0;
    int firstInNeither = 0;
    std::string line;
    for (int number = 1; !endOfFile(definitionFile) && readLine(definitionFile, line) == 0; ++number) {
        // A byte-order mark some editors write is no part of the text.
        if (number == 1 && line.starts_with(kUtf8ByteOrderMark)) {
            line.erase(0, 3);
        }
        if (isAsciiText(line)) {
            continue;
        }
        const bool utf8 = isUtf8Text(line);
        const bool shiftJis = isShiftJisText(line);
        utf8Lines += utf8 ? 1 : 0;
        shiftJisOnly += shiftJis && !utf8 ? 1 : 0;
        if (!utf8 && !shiftJis && firstInNeither == 0) {
            firstInNeither = number;
        }
    }
    std::string path = definitionFile.path;
    closeFile(definitionFile);
    assignFile(definitionFile, path);
    openRead(definitionFile);
    if (firstInNeither != 0) {
        printErrorLine("  \x1b[31m" + path + " " + std::to_string(firstInNeither) +
                       "行目は UTF-8 としても Shift-JIS としても読めない文字を含んでいます。\x1b[m");
    }
    return utf8Lines > shiftJisOnly;
}

// A control byte (tab aside) in a value would cut or bend the path or text
// it ends up in, so such a line changes nothing.
bool holdsControlByte(const std::string& value) {
    return std::any_of(value.begin(), value.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

// A value in double quotes is taken as written, blanks included, so that a
// trailing blank survives the cleaning of the line.
std::string unquoted(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// A directory value beginning with "~/" starts at $HOME. False when HOME is
// not set, so that the line is rejected rather than naming "~" here.
bool expandHomeDirectory(std::string& directory) {
    if (!directory.starts_with("~/")) {
        return true;
    }
    const std::string home = homeDirectory();
    if (home.empty()) {
        return false;
    }
    directory = home + directory.substr(1);
    return true;
}

// Every block closes at a line that begins with "#END".
bool blockEnded(const std::string& line) {
    return line.starts_with("#END");
}

// Applies one line of the #INSTALL block; false when it holds no key of it.
bool applyInstallKey(const std::string& line) {
    if (line.starts_with("ｴﾃﾞｨﾀ名")) {
        run.editorName = cutTo(valueAfterArrow(line), kMaxSetting);
    } else if (line.starts_with("ﾓｱｽｲｯﾁ")) {
        run.pageLength = static_cast<int16_t>(textToNumber(valueAfterArrow(line)));
        run.pageLengthGiven = true;
    } else if (line.starts_with("ﾍｯﾀﾞﾌﾗｯｼｭ")) {
        run.headerFlush = valueAfterArrow(line).starts_with("ON");
    } else if (line.starts_with("引用符")) {
        run.quoteString = cutTo(unquoted(valueAfterArrow(line)), kMaxQuote);
    } else {
        return false;
    }
    return true;
}

// Applies one line of the #DIRECTORY block; a directory is taken only from
// a line that isDirectoryLine accepts. The 80-byte limit applies to the
// value as written, before "~/" is expanded. False when it holds no key of it.
bool applyDirectoryKey(const std::string& line) {
    struct DirectoryKey {
        const char* key;
        std::string* directory;
    };
    const DirectoryKey keys[] = {
        {"ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ", &run.textDirectory},     {"ｱｯﾌﾟﾃﾞｨﾚｸﾄﾘ", &run.uploadDirectory},
        {"ﾀﾞｳﾝﾃﾞｨﾚｸﾄﾘ", &run.downloadDirectory}, {"LOGﾃﾞｨﾚｸﾄﾘ", &run.logDirectory},
        {"TMPﾃﾞｨﾚｸﾄﾘ", &run.tmpDirectory},
    };
    for (const DirectoryKey& entry : keys) {
        if (line.starts_with(entry.key)) {
            std::string directory = cutTo(valueAfterArrow(line), kMaxSetting);
            if (isDirectoryLine(line) && expandHomeDirectory(directory)) {
                *entry.directory = directory;
            }
            return true;
        }
    }
    return false;
}

// Sets a launch command from a key followed by its number 1 to 5.
void applyLaunchKey(const std::string& line, const std::string& key, std::array<std::string, 5>& commands) {
    if (line.size() <= key.size()) {
        return;
    }
    int32_t number = textToNumber(line.substr(key.size(), 1));
    if (number >= 1 && number <= 5) {
        commands[number - 1] = cutTo(valueAfterArrow(line), kMaxSetting);
    }
}

// The sign-up: a text in double quotes is the literal line, anything else
// names a file of lines.
void applySignUp(NetEntry& net, const std::string& value) {
    net.signUpText = cutTo(value, kMaxSetting);
    if (net.signUpText.starts_with("\"")) {
        net.signUpKind = signUpLiteral;
        // The opening quote and the last byte, whatever it is.
        net.signUpText =
            net.signUpText.size() >= 2 ? net.signUpText.substr(1, net.signUpText.size() - 2) : "";
    } else {
        net.signUpKind = signUpFile;
    }
}

// Whether the ID prefix can stand in a file name as it is: it begins the
// names of the request file and the body files and the patterns of the old
// work files, so a wildcard would match other files and a separator lead
// elsewhere. The second byte of a double-byte character counts as "\" too,
// since every "\" of a path becomes "/" for the system.
bool fitsFileName(const std::string& prefix) {
    for (size_t i = 0; i < prefix.size(); ++i) {
        const auto byte = static_cast<unsigned char>(prefix[i]);
        const bool lead = isShiftJisLead(byte);
        if (lead && i + 1 < prefix.size()) {
            if (prefix[++i] == '\\') {
                return false;
            }
        } else if (byte < 0x20 || byte == 0x7F ||
                   std::string_view("*?/\\:<>|\"").find(prefix[i]) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Sets the ID prefix, or refuses one that cannot stand in a file name with
// a line naming it; the net keeps the prefix it had.
void applyIdPrefix(NetEntry& net, const std::string& line) {
    const std::string prefix = cutTo(unquoted(valueAfterArrow(line)), kMaxIdPrefix);
    if (fitsFileName(prefix)) {
        net.idPrefix = prefix;
        return;
    }
    printErrorLine("  \x1b[31m" + definitionFile.path + " " + std::to_string(lineNumber) +
                   "行目: ID頭文字「" + prefix +
                   "」にはファイル名に使えない文字があるので無視しました。\x1b[m");
}

// Applies one line of a #NET( block to its entry; false when it holds no
// key of it.
bool applyNetKey(NetEntry& net, const std::string& line) {
    if (line.starts_with("LOG名")) {
        net.logName = cutTo(unquoted(valueAfterArrow(line)), kMaxSetting);
    } else if (line.starts_with("ID頭文字")) {
        applyIdPrefix(net, line);
    } else if (line.starts_with("LOG文字コード")) {
        net.captureEncoding = cutTo(unquoted(valueAfterArrow(line)), kMaxSetting);
    } else if (line.starts_with("ｺﾝﾊﾞｰﾀ名")) {
        net.converterName = cutTo(valueAfterArrow(line), kMaxSetting);
    } else if (line.starts_with("ｻｲﾝｱｯﾌﾟ")) {
        applySignUp(net, valueAfterArrow(line));
    } else if (line.starts_with("前起動ｿﾌﾄ")) {
        applyLaunchKey(line, "前起動ｿﾌﾄ", net.preLaunch);
    } else if (line.starts_with("後起動ｿﾌﾄ")) {
        applyLaunchKey(line, "後起動ｿﾌﾄ", net.postLaunch);
    } else {
        return false;
    }
    return true;
}

// Reads the lines of a block up to its "#END" (or the end of the file),
// handing each to the key handler. The header itself is tested first.
template <typename Apply>
void readBlock(std::string& line, const std::string& blockName, Apply apply) {
    while (!blockEnded(line) && nextLine(line)) {
        if (holdsControlByte(valueAfterArrow(line))) {
            continue;
        }
        if (!apply(line) && !blockEnded(line)) {
            warnUnknownKey(line, blockName);
        }
    }
}

// The call name of a net header, or empty when the line is no net header
// (no ")" or an empty name).
std::string netHeaderName(const std::string& line) {
    if (!line.starts_with("#NET(")) {
        return {};
    }
    size_t close = line.find(')');
    if (close == std::string::npos || close <= 5) {
        return {};
    }
    return line.substr(5, close - 5);
}

// Puts the settings and the net table back to their values before reading.
void resetDefinitions() {
    RunConfig defaults;
    run.editorName = defaultEditorName();
    run.pageLength = defaults.pageLength;
    run.pageLengthGiven = false;
    run.headerFlush = defaults.headerFlush;
    run.quoteString = defaults.quoteString;
    run.textDirectory.clear();
    run.uploadDirectory.clear();
    run.downloadDirectory.clear();
    run.logDirectory.clear();
    run.tmpDirectory.clear();
    run.nets = defaults.nets;
    run.netCount = 0;
}

// Reads the whole file block by block; the 51st net header stops it.
void readDefinitions() {
    std::string line;
    while (nextLine(line)) {
        if (line.starts_with("#INSTALL")) {
            readBlock(line, "#INSTALL", applyInstallKey);
        }
        // An unclosed block leaves its last line current, so the next tests
        // look at that same line.
        if (line.starts_with("#DIRECTORY")) {
            readBlock(line, "#DIRECTORY", applyDirectoryKey);
        }
        std::string callName = netHeaderName(line);
        if (!callName.empty()) {
            if (++run.netCount == kNetLimit) {
                return;
            }
            NetEntry& net = run.nets[run.netCount - 1];
            net.callName = cutTo(callName, kMaxCallName);
            readBlock(line, "#NET(" + callName + ")",
                      [&net](const std::string& netLine) { return applyNetKey(net, netLine); });
        }
    }
}

}  // namespace

std::string definitionFilePath() {
    return definitionFile.path.empty() ? std::string() : systemPath(definitionFile.path);
}

bool readDefinitionFileIfPresent() {
    if (!openFirstCandidate(definitionFile, definitionFileCandidates())) {
        return false;
    }
    lineNumber = 0;
    convertFromUtf8 = writtenInUtf8();
    resetDefinitions();
    readDefinitions();
    closeFile(definitionFile);
    return true;
}

bool definitionFileInUtf8() {
    return convertFromUtf8;
}

void readDefinitionFile() {
    if (!readDefinitionFileIfPresent()) {
        printErrorLine("");
        printErrorLine("  \x1b[31m\aQLM.DEFが見つかりません。次のどれかに置いてください:\x1b[m");
        for (const std::string& place : candidatePlaceList(definitionFileCandidates())) {
            printErrorLine("    " + place);
        }
        printErrorLine("  \x1b[33m新しく作るには: qlm --setup 呼び出し名\x1b[m");
        terminate(kExitSetupFailed);
    }
}

void cleanDefinitionLine(std::string& line) {
    // ";;" stands for one ";"; any other ";" starts a comment.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ';') {
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == ';') {
            line.erase(i, 1);
        } else {
            line.erase(i);
            break;
        }
    }
    // Trailing blanks: space, tab and the full-width space 0x81 0x40, looked
    // at as the last bytes whatever character they belong to.
    while (!line.empty()) {
        if (line.back() == ' ' || line.back() == '\t') {
            line.pop_back();
        } else if (line.ends_with("\x81\x40")) {
            line.resize(line.size() - 2);
        } else {
            break;
        }
    }
}

std::string valueAfterArrow(const std::string& line) {
    size_t arrow = line.find("\x81\xa8");
    return arrow == std::string::npos ? std::string() : line.substr(arrow + 2);
}

// A "." may stand in a directory name (~/.local/share/...), so only the
// final separator is required.
bool isDirectoryLine(const std::string& line) {
    return !line.empty() && (line.back() == '\\' || line.back() == '/');
}

void forgetDefinitionFile() {
    definitionFile = TextFile{};
    lineNumber = 0;
    convertFromUtf8 = false;
}
