// The definition file QLM.DEF: finding it, cleaning its lines and reading
// the settings, the directories and the nets into the run configuration.
#include "launcher/definition_file.h"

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

// Opens the first definition file found: beside the program under its own
// name, QLM.DEF here, the program's bare name here, QLM.DEF along PATH.
bool openDefinitionFile() {
    std::string base = withoutExtension(programPath());
    if (openCandidate(definitionFile, base + ".DEF") || openCandidate(definitionFile, "QLM.DEF") ||
        openBareCandidate(definitionFile, bareName(base))) {
        return true;
    }
    return openCandidate(definitionFile, searchAlongPath("QLM.DEF", environmentValue("PATH")));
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
    cleanDefinitionLine(line);
    return true;
}

// Every block closes at a line that begins with "#END".
bool blockEnded(const std::string& line) {
    return line.starts_with("#END");
}

// Applies one line of the #INSTALL block.
void applyInstallKey(const std::string& line) {
    if (line.starts_with("ｴﾃﾞｨﾀ名")) {
        run.editorName = cutTo(valueAfterArrow(line), kMaxSetting);
    } else if (line.starts_with("ﾓｱｽｲｯﾁ")) {
        run.pageLength = static_cast<int16_t>(textToNumber(valueAfterArrow(line)));
        run.pageLengthGiven = true;
    } else if (line.starts_with("ﾍｯﾀﾞﾌﾗｯｼｭ")) {
        run.headerFlush = valueAfterArrow(line).starts_with("ON");
    } else if (line.starts_with("引用符")) {
        run.quoteString = cutTo(valueAfterArrow(line), kMaxQuote);
    }
}

// Applies one line of the #DIRECTORY block; a directory is taken only from
// a line that isDirectoryLine accepts.
void applyDirectoryKey(const std::string& line) {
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
            if (isDirectoryLine(line)) {
                *entry.directory = cutTo(valueAfterArrow(line), kMaxSetting);
            }
            return;
        }
    }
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

// Applies one line of a #NET( block to its entry.
void applyNetKey(NetEntry& net, const std::string& line) {
    if (line.starts_with("LOG名")) {
        net.logName = cutTo(valueAfterArrow(line), kMaxSetting);
    } else if (line.starts_with("ID頭文字")) {
        net.idPrefix = cutTo(valueAfterArrow(line), kMaxIdPrefix);
    } else if (line.starts_with("ｺﾝﾊﾞｰﾀ名")) {
        net.converterName = cutTo(valueAfterArrow(line), kMaxSetting);
    } else if (line.starts_with("ｻｲﾝｱｯﾌﾟ")) {
        applySignUp(net, valueAfterArrow(line));
    } else if (line.starts_with("前起動ｿﾌﾄ")) {
        applyLaunchKey(line, "前起動ｿﾌﾄ", net.preLaunch);
    } else if (line.starts_with("後起動ｿﾌﾄ")) {
        applyLaunchKey(line, "後起動ｿﾌﾄ", net.postLaunch);
    }
}

// Reads the lines of a block up to its "#END" (or the end of the file),
// handing each to the key handler. The header itself is tested first.
template <typename Apply>
void readBlock(std::string& line, Apply apply) {
    while (!blockEnded(line) && nextLine(line)) {
        apply(line);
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
    run.editorName = defaults.editorName;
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
            readBlock(line, applyInstallKey);
        }
        // An unclosed block leaves its last line current, so the next tests
        // look at that same line.
        if (line.starts_with("#DIRECTORY")) {
            readBlock(line, applyDirectoryKey);
        }
        std::string callName = netHeaderName(line);
        if (!callName.empty()) {
            if (++run.netCount == kNetLimit) {
                return;
            }
            NetEntry& net = run.nets[run.netCount - 1];
            net.callName = cutTo(callName, kMaxCallName);
            readBlock(line, [&net](const std::string& netLine) { applyNetKey(net, netLine); });
        }
    }
}

}  // namespace

void readDefinitionFile() {
    if (!openDefinitionFile()) {
        printDirect("");
        printDirect("  \x1b[31m\aQLM.DEFが見つかりません。\x1b[m");
        terminate(0);
    }
    resetDefinitions();
    readDefinitions();
    closeFile(definitionFile);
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

bool isDirectoryLine(const std::string& line) {
    return !line.empty() && (line.back() == '\\' || line.back() == '/') &&
           line.find('.') == std::string::npos;
}
