// Where the user's files are on Windows: %APPDATA%\qlm\ for QLM.DEF, the
// nets' shared directories in %LOCALAPPDATA%\qlm\ (captures and work files
// stay on the machine rather than roam with the profile),
// ERROR.LOG at the root of the program's drive, else in %LOCALAPPDATA%\qlm\,
// and Notepad as the editor, which reads and writes code page 932.
#include <string>

#include "platform/platform.h"

namespace {

// "qlm\" below the directory an environment variable names; empty when it
// is not set.
std::string qlmBelow(const char* variable) {
    std::string base = environmentValue(variable);
    if (base.empty()) {
        return {};
    }
    if (base.back() != '\\' && base.back() != '/') {
        base += '\\';
    }
    return base + "qlm\\";
}

}  // namespace

std::string defaultEditorCommand() {
    return "notepad";
}

std::string userConfigurationDirectory() {
    return qlmBelow("APPDATA");
}

// The root of the drive the program is on ("C:\"), or of its share
// ("\\server\share\").
std::string errorLogDirectory() {
    const std::string program = programPath();
    if (program.size() >= 3 && program[1] == ':') {
        return program.substr(0, 2) + "\\";
    }
    if (program.starts_with("\\\\")) {
        const size_t server = program.find('\\', 2);
        const size_t share = server == std::string::npos ? server : program.find('\\', server + 1);
        if (share != std::string::npos) {
            return program.substr(0, share + 1);
        }
    }
    const size_t slash = program.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string userStateDirectory() {
    return qlmBelow("LOCALAPPDATA");
}

SharedDirectoryPlace userSharedDirectory() {
    const std::string path = qlmBelow("LOCALAPPDATA");
    if (userConfigurationDirectory().empty()) {
        return {{}, {}, "APPDATA"};
    }
    if (path.empty()) {
        return {{}, {}, "LOCALAPPDATA"};
    }
    return {path, path, {}};
}
