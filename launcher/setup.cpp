// qlm --setup CALLNAME: a net for the user. Without a definition file it
// writes a commented QLM.DEF into the user's configuration directory; with
// one in use it adds the net's #NET( block to that file. Every net shares
// the one #DIRECTORY block and gets a capture folder and an ID prefix of
// its own. The file is written in the user's encoding, and nothing that
// exists is ever lost.
#include "launcher/setup.h"

#include <algorithm>
#include <string_view>

#include "console/file_list.h"
#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "launcher/definition_file.h"
#include "platform/platform.h"

namespace {

// The definition file, UTF-8 in the source and so Shift-JIS in the program,
// with {CALLNAME} and {IDPREFIX} to fill in. The installed example is made
// from the same text. Its last paragraph (after the last empty line) is the
// net's block, the one added for every later net.
constexpr std::string_view kTemplate =
#include "launcher/setup_template.inc"
    ;

// The tags of the template's lines that hold for one system only, each
// named as the system's banner names it.
constexpr std::string_view kSystemTags[] = {"{UNIX}", "{Windows}"};

// The template's text with the lines of other systems left out and this
// system's tag taken off its own.
std::string linesOfThisSystem(std::string_view text) {
    const std::string ownTag = std::string("{") + kPlatformName + "}";
    std::string kept;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        if (line.starts_with(ownTag)) {
            line.remove_prefix(ownTag.size());
        } else if (std::any_of(std::begin(kSystemTags), std::end(kSystemTags),
                               [line](std::string_view tag) { return line.starts_with(tag); })) {
            continue;
        }
        kept += line;
    }
    return kept;
}

// The shared directories, as the template's #DIRECTORY block names them
// ("{SHARED}txt/" and so on).
constexpr const char* kSharedDirectories[] = {"txt", "up", "down", "log", "tmp"};

// How a definition file is written: its encoding and its line end.
struct DefinitionForm {
    bool utf8;
    std::string_view lineEnd;
};

// A call name goes into a path and a "#NET(" header: letters, digits, "-"
// and "_" only, not starting with "-", at most 30 bytes.
bool callNameUsable(const std::string& callName) {
    if (callName.empty() || callName.size() > 30 || callName[0] == '-') {
        return false;
    }
    return std::all_of(callName.begin(), callName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a net of the file, or a request file in the text directory,
// already has the prefix: two nets with one prefix would share their
// request file.
bool idPrefixTaken(const std::string& prefix) {
    const bool usedByNet = std::any_of(run.nets.begin(), run.nets.end(), [&prefix](const NetEntry& net) {
        return !net.callName.empty() && upperCase(net.idPrefix) == prefix;
    });
    return usedByNet || pathIsTaken(run.textDirectory + prefix + ".SIM");
}

// The call name's first four letters and digits in capitals; when another
// net has them, the last ones give way to a number (MYNE, MYN2, ..., MY10).
std::string uniqueIdPrefix(const std::string& callName) {
    std::string base;
    for (char c : callName) {
        if (isLetterOrDigit(c) && base.size() < kMaxIdPrefix) {
            base += c;
        }
    }
    base = base.empty() ? std::string("NET") : upperCase(base);
    if (!idPrefixTaken(base)) {
        return base;
    }
    for (int number = 2;; ++number) {
        const std::string digits = std::to_string(number);
        const std::string prefix =
            base.substr(0, kMaxIdPrefix - std::min(digits.size(), kMaxIdPrefix)) + digits;
        if (!idPrefixTaken(prefix)) {
            return prefix;
        }
    }
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

// The template's text (or its net block alone) filled in for the net; the
// shared directories are spelled below the place, each ending in its
// separator.
std::string filledTemplate(bool netBlockOnly, const std::string& callName, const std::string& idPrefix,
                           const std::string& shared = {}) {
    std::string text = linesOfThisSystem(kTemplate);
    if (netBlockOnly) {
        text.erase(0, text.rfind("\n\n") + 2);
    }
    for (const char* directory : kSharedDirectories) {
        replaceAll(text, std::string("{SHARED}") + directory + "/",
                   shared.empty() ? std::string() : shared + directory + shared.back());
    }
    replaceAll(text, "{CALLNAME}", callName);
    replaceAll(text, "{IDPREFIX}", idPrefix);
    return text;
}

// The program's Shift-JIS lines with LF as the form wants them.
std::string inForm(const std::string& text, const DefinitionForm& form) {
    std::string converted = text;
    if (form.utf8) {
        convertCharacterSet(text, "CP932", "UTF-8", converted);
    }
    std::string bytes;
    for (char c : converted) {
        if (c == '\n') {
            bytes += form.lineEnd;
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// A new file in the user's own encoding: UTF-8 with LF in a UTF-8 locale,
// Shift-JIS with CR LF otherwise.
DefinitionForm formOfLocale() {
    const bool utf8 = consoleCharacterSet() == ConsoleCharacterSet::utf8;
    return {utf8, utf8 ? "\n" : "\r\n"};
}

// An existing file keeps its own form: its encoding as it was read, and the
// line end of its first line. A file of ASCII alone takes the locale's.
DefinitionForm formOf(const std::string& bytes) {
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    DefinitionForm form = ascii ? formOfLocale() : DefinitionForm{definitionFileInUtf8(), "\r\n"};
    if (const size_t end = bytes.find('\n'); end != std::string::npos) {
        form.lineEnd = end > 0 && bytes[end - 1] == '\r' ? "\r\n" : "\n";
    } else if (!ascii) {
        form.lineEnd = form.utf8 ? "\n" : "\r\n";
    }
    return form;
}

// Ends the setup with a red line.
[[noreturn]] void failSetup(const std::string& text, int exitCode) {
    printErrorLine("  \x1b[31m" + text + "\x1b[m");
    terminate(exitCode);
}

// Makes a directory (and those above it); says so when it is new.
void makeSetupDirectory(const std::string& path) {
    bool made = false;
    if (uint16_t result = makeDirectories(path, made); result != 0) {
        failSetup(path + " を作れません（エラーコード " + std::to_string(result) + "）。", 1);
    }
    if (made) {
        printDirect("  \x1b[33m作りました:\x1b[m " + path);
    }
}

// Writes the first definition file; false when a file of that name is
// already there.
bool writeFirstDefinitionFile(const std::string& path, const std::string& callName,
                              const std::string& idPrefix, const std::string& shared) {
    int handle = -1;
    if (uint16_t result = openFileHandle(path, OpenMode::createNew, handle); result != 0) {
        if (result == 80) {
            return false;
        }
        failSetup(path + " を作れません（エラーコード " + std::to_string(result) + "）。", 1);
    }
    const std::string bytes = inForm(filledTemplate(false, callName, idPrefix, shared), formOfLocale());
    uint16_t result = writeFileHandle(handle, bytes.data(), bytes.size());
    if (result == 0) {
        result = syncFileHandle(handle);
    }
    if (uint16_t closed = closeFileHandle(handle); result == 0) {
        result = closed;
    }
    if (result != 0) {
        failSetup(path + " を書けません（エラーコード " + std::to_string(result) + "）。", 1);
    }
    return true;
}

// Adds the net's block after the old text, which stays byte for byte; a
// 0x1A that ends the text keeps ending it, after the block.
void addNetBlock(const std::string& path, const std::string& callName, const std::string& idPrefix) {
    std::string bytes;
    if (!readFileBytes(path, bytes)) {
        failSetup(path + " を読めません。", 1);
    }
    const DefinitionForm form = formOf(bytes);
    size_t at = std::min(bytes.find('\x1a'), bytes.size());
    std::string block;
    if (at > 0 && bytes[at - 1] != '\n' && bytes[at - 1] != '\r') {
        block += form.lineEnd;
    }
    block += form.lineEnd;
    block += inForm(filledTemplate(true, callName, idPrefix), form);
    bytes.insert(at, block);
    if (uint16_t result = replaceFileContents(path, bytes); result != 0) {
        failSetup(path + " を書き換えられません（エラーコード " + std::to_string(result) + "）。", 1);
    }
}

// A call name of the file given again is refused, naming the file, as is a
// 51st net, which no run would read.
void refuseUnaddableNet(const std::string& path, const std::string& callName) {
    const bool registered = std::any_of(run.nets.begin(), run.nets.end(), [&callName](const NetEntry& net) {
        return !net.callName.empty() && upperCase(net.callName) == upperCase(callName);
    });
    if (registered) {
        failSetup(callName + " は " + path + " にすでに登録されています。", 1);
    }
    if (run.netCount >= kNetTableSize) {
        failSetup(path + " にはネットが " + std::to_string(kNetTableSize) +
                      " まで登録されているので、書き足せません。",
                  1);
    }
}

// What to do next, the same after either setup.
void printNextSteps(const std::string& definitionPath, const std::string& callName,
                    const std::string& captureFolder) {
    printDirect("");
    printDirect("  \x1b[33m次にすること:\x1b[m");
    printDirect("    1. 通信ソフトが保存したキャプチャログを " + captureFolder + " に置きます。");
    printDirect("    2. qlm " + callName + " で始めます。");
    printDirect("    3. コンバータを決めたら、" + definitionPath + " の #NET(" + callName +
                ") の ｺﾝﾊﾞｰﾀ名 をその名前に書き換えます。");
}

}  // namespace

void runSetup(const std::string& callName) {
    if (!callNameUsable(callName)) {
        failSetup("呼び出し名には英数字と「-」「_」を 30 文字まで使えます: qlm --setup 呼び出し名", 2);
    }
    const SharedDirectoryPlace shared = userSharedDirectory();
    if (!shared.missingVariable.empty()) {
        failSetup("環境変数 " + shared.missingVariable + " が設定されていません。", 1);
    }
    const std::string configDirectory = userConfigurationDirectory();
    std::string definitionPath;
    std::string captureFolder;
    if (readDefinitionFileIfPresent()) {
        definitionPath = definitionFilePath();
        refuseUnaddableNet(definitionPath, callName);
        const std::string idPrefix = uniqueIdPrefix(callName);
        addNetBlock(definitionPath, callName, idPrefix);
        printDirect("  \x1b[33m書き足しました:\x1b[m " + definitionPath + " に #NET(" + callName +
                    ")（ID頭文字 " + idPrefix + "）");
        for (const std::string* directory : {&run.textDirectory, &run.uploadDirectory, &run.downloadDirectory,
                                             &run.logDirectory, &run.tmpDirectory}) {
            if (!directory->empty()) {
                makeSetupDirectory(*directory);
            }
        }
        // The capture folder ends in the separator its LOG directory ends in.
        const std::string logs = run.logDirectory.empty() ? std::string("./") : run.logDirectory;
        captureFolder = logs + callName + logs.back();
    } else {
        makeSetupDirectory(configDirectory);
        definitionPath = configDirectory + "QLM.DEF";
        const char separator = shared.path.back();
        run.textDirectory = shared.path + "txt" + separator;
        const std::string idPrefix = uniqueIdPrefix(callName);
        if (!writeFirstDefinitionFile(definitionPath, callName, idPrefix, shared.spelled)) {
            failSetup(definitionPath + " はあるのに読めません。", 1);
        }
        printDirect("  \x1b[33m作りました:\x1b[m " + definitionPath + "（#NET(" + callName + ")、ID頭文字 " +
                    idPrefix + "）");
        for (const char* directory : kSharedDirectories) {
            makeSetupDirectory(shared.path + directory + separator);
        }
        captureFolder = shared.path + "log" + separator + callName + separator;
    }
    makeSetupDirectory(captureFolder);
    printNextSteps(definitionPath, callName, captureFolder);
    terminate(0);
}
