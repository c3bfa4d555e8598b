// Net lookup by call name, the net list of "-L" and the macros of the
// launch commands.
#include "launcher/net_selection.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "console/line_input.h"
#include "console/pager.h"
#include "console/run_config.h"
#include "launcher/definition_file.h"
#include "platform/platform.h"

namespace {

// The registered call names as written, for the message about one that is
// not registered.
std::string registeredNames() {
    std::string names;
    for (const NetEntry& net : run.nets) {
        if (!net.callName.empty()) {
            names += (names.empty() ? "" : ", ") + net.callName;
        }
    }
    return names.empty() ? std::string("(なし)") : names;
}

}  // namespace

void listNets() {
    // Into a pipe or a file the names alone, one a line, for a script.
    const bool terminal = consoleIsTerminal(ConsoleStream::output);
    if (terminal) {
        printDirect("  \x1b[33m☆ 登録ネット呼び出し名一覧 ☆\x1b[m");
        printDirect("  \x1b[33m定義ファイル:\x1b[m " + definitionFilePath());
        printDirect("");
    }
    for (const NetEntry& net : run.nets) {
        if (!net.callName.empty()) {
            printDirect((terminal ? "    " : "") + net.callName);
        }
    }
    if (terminal) {
        printDirect("");
    }
    terminate(0);
}

namespace {

// A directory as a macro value: without its final separator. An empty
// directory is the current one, ".", so that "$T/$I.SIM" stays relative
// instead of naming the root.
std::string withoutLastByte(const std::string& directory) {
    return directory.empty() ? std::string(".") : directory.substr(0, directory.size() - 1);
}

// Replaces every occurrence of the macro, never rescanning an inserted value.
void replaceMacro(std::string& text, const char* macro, const std::string& value) {
    size_t position = text.find(macro);
    while (position != std::string::npos) {
        text.erase(position, 2);
        text.insert(position, value);
        text = cutTo(text, kMaxLine);
        position = text.find(macro, position + value.size());
    }
}

}  // namespace

void selectNet(const std::string& argument) {
    std::string wanted = upperCase(argument);
    for (int n = 1; n <= kNetTableSize; ++n) {
        const std::string& callName = run.nets[n - 1].callName;
        // A free entry is no net, even for an empty argument.
        if (!callName.empty() && upperCase(callName) == wanted) {
            run.selectedNet = n;
            return;
        }
    }
    printErrorLine("  \x1b[31m\a指定のネットが登録されていません。" + definitionFilePath() +
                   " に登録されているネット: " + registeredNames() + "\x1b[m");
    terminate(kExitSetupFailed);
}

std::string expandMacros(const std::string& text) {
    const NetEntry& net = selectedNet();
    // The order matters: a later macro also sees the values of earlier ones.
    std::pair<const char*, std::string> macros[] = {
        {"$T", withoutLastByte(run.textDirectory)},
        {"$U", withoutLastByte(run.uploadDirectory)},
        {"$D", withoutLastByte(run.downloadDirectory)},
        {"$L", withoutLastByte(run.logDirectory)},
        {"$t", withoutLastByte(run.tmpDirectory)},
        {"$I", net.idPrefix},
        {"$l", net.logName},
        {"$C", net.callName},
    };
    // Each value first gets what the later macros would make of it, then is
    // inserted as one shell word and never scanned again: inside quotes a
    // later value could not stay one word.
    const size_t count = std::size(macros);
    std::array<std::string, std::size(macros)> raw;
    std::transform(std::begin(macros), std::end(macros), raw.begin(),
                   [](const auto& entry) { return entry.second; });
    for (size_t n = 0; n < count; ++n) {
        for (size_t later = n + 1; later < count; ++later) {
            replaceMacro(macros[n].second, macros[later].first, raw[later]);
        }
    }
    const std::string source = cutTo(text, kMaxLine);
    std::string result;
    for (size_t at = 0; at < source.size(); ++at) {
        const auto* macro = std::find_if(std::begin(macros), std::end(macros), [&](const auto& entry) {
            return source.compare(at, 2, entry.first) == 0;
        });
        if (macro == std::end(macros)) {
            result += source[at];
            continue;
        }
        result += commandProcessorWord(macro->second);
        ++at;
    }
    return cutTo(result, kMaxLine);
}
