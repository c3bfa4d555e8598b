// The bundled demo net as an end-to-end fixture: its definition file,
// converter and capture logs laid out as demo.sh lays them out, with
// qlm-edit beside the program and a scripted editor standing in for the user.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scenario.h"
#include "tests/support/system.h"

namespace demo {

// The repository folder, found from this file's place in it.
inline std::filesystem::path sourceDirectory() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::string fromUtf8(const std::u8string& text) {
    return std::string(text.begin(), text.end());
}

// The build folder: qlm, qlm-edit and QLM.DOC lie together there.
inline std::filesystem::path buildDirectory() {
    return std::filesystem::path(qlmBinary()).parent_path();
}

// Keys that switch paging off first (I, choice 1, page length 0), so that
// the scripts below never meet a page prompt.
inline const std::string kNoPaging = "I\n1\n0\n\n";

// The demo net with the help document beside the program. The editor
// appends the line given (UTF-8 in the source, Shift-JIS in the file) to the
// body file.
inline Scenario demoScenario(const std::string& keys, const std::u8string& editorLine = u8"お返事です。") {
    const std::filesystem::path demoDir = sourceDirectory() / "demo";
    Scenario scenario;
    for (const char* name :
         {"QLM.DEF", "democnv.DAT", "up/DEMO.TXT", "logs/DEMO0127.LOG", "logs/DEMO0128.LOG"})
        scenario.files[name] = readFile(demoDir / name);
    scenario.executables["democnv"] = readFile(demoDir / "democnv");
    scenario.executables["editor"] =
        "#!/bin/sh\nprintf '%s\\n' '" + toSjis(fromUtf8(editorLine)) + "' >>\"$1\"\n";
    scenario.files["bin/QLM.DOC"] = readFile(buildDirectory() / "QLM.DOC");
    // The demo's QLM.DEF names no editor: qlm-edit beside the program is
    // used, found without the build folder on PATH.
    scenario.executables["bin/qlm-edit"] = readFile(buildDirectory() / "qlm-edit");
    scenario.directories = {"txt", "tmp", "down"};
    scenario.env["PATH"] = basePath();
    // Screen and keys compared as Shift-JIS bytes: the console converts
    // nothing, and qlm-edit hands the editor the body's bytes as they are.
    scenario.env["LANG"] = "C";
    scenario.env["EDITOR"] = "./editor";
    scenario.unsetEnv.push_back("VISUAL");
    scenario.args = {"DEMO"};
    scenario.keys = keys;
    return scenario;
}

}  // namespace demo
