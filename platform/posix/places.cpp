// Where the user's files are on POSIX: the XDG directories below $HOME (the
// nets' shared ones in ~/.local/share/qlm/), the program's own directory for
// ERROR.LOG, and qlm-edit beside the program as
// the editor.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

// $HOME without a trailing "/"; empty when HOME is not set, or is "/".
std::string homeWithoutSlash() {
    std::string home = environmentValue("HOME");
    while (!home.empty() && home.back() == '/') {
        home.pop_back();
    }
    return home;
}

// An XDG base directory with "qlm/" below it: the variable when it holds
// an absolute path, as the XDG rules say, else the default below $HOME.
std::string xdgDirectory(const char* variable, const char* belowHome) {
    std::string base = environmentValue(variable);
    if (!base.starts_with("/")) {
        const std::string home = homeWithoutSlash();
        if (home.empty()) {
            return {};
        }
        base = home + belowHome;
    }
    if (base.back() != '/' && base.back() != '\\') {
        base += '/';
    }
    return base + "qlm/";
}

// The directory part of the program's path, with its separator.
std::string programDirectory() {
    const std::string program = programPath();
    const size_t slash = program.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// Bytes that need no quoting in a shell word.
bool isPlainWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._+-,:@%").find(c) != std::string_view::npos;
}

}  // namespace

std::string defaultEditorCommand() {
    const std::string path = programDirectory() + "qlm-edit";
    return std::all_of(path.begin(), path.end(), isPlainWordByte) ? path : commandProcessorPath(path);
}

std::string userConfigurationDirectory() {
    return xdgDirectory("XDG_CONFIG_HOME", "/.config");
}

std::string errorLogDirectory() {
    return programDirectory();
}

std::string userStateDirectory() {
    return xdgDirectory("XDG_STATE_HOME", "/.local/state");
}

SharedDirectoryPlace userSharedDirectory() {
    const std::string home = homeWithoutSlash();
    if (home.empty()) {
        return {{}, {}, "HOME"};
    }
    return {"~/.local/share/qlm/", home + "/.local/share/qlm/", {}};
}
