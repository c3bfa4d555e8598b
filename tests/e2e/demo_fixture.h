// The bundled demo net as an end-to-end fixture: its definition file,
// converter and capture logs laid out as demo.sh lays them out (as demo.bat
// of the Windows package does, on Windows), with a scripted editor standing
// in for the user.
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
//
// On Windows the demo is the one the ZIP package ships, copied as demo.bat
// copies demo\ to demo-run\: its QLM.DEF and democnv.bat as the build writes
// them for the package (Shift-JIS, CR LF), the rest from demo/. Its QLM.DEF
// names no editor, so Notepad is started through the command processor; a
// notepad.bat in the run's folder, found there before the system's Notepad,
// appends the line from a file (echo of Japanese text follows the code page
// of the system the command processor runs on).
inline Scenario demoScenario(const std::string& keys, const std::u8string& editorLine = u8"お返事です。") {
    const std::filesystem::path demoDir = sourceDirectory() / "demo";
    Scenario scenario;
    for (const char* name : {"democnv.DAT", "up/DEMO.TXT", "logs/DEMO0127.LOG", "logs/DEMO0128.LOG"})
        scenario.files[name] = readFile(demoDir / name);
    scenario.files["bin/QLM.DOC"] = readFile(buildDirectory() / "QLM.DOC");
    scenario.directories = {"txt", "tmp", "down"};
    scenario.env["PATH"] = basePath();
    // Screen and keys compared as Shift-JIS bytes: the console converts
    // nothing, and the editor is handed the body's bytes as they are.
    scenario.env["LANG"] = "C";
    scenario.args = {"DEMO"};
    scenario.keys = keys;
    if (runningOnWindows()) {
        const std::filesystem::path packaged = buildDirectory() / "windows-demo";
        scenario.files["QLM.DEF"] = readFile(packaged / "QLM.DEF");
        scenario.executables["democnv.bat"] = readFile(packaged / "democnv.bat");
        scenario.files["reply.txt"] = toSjis(fromUtf8(editorLine)) + "\r\n";
        scenario.executables["notepad.bat"] = scriptText({"", "@type reply.txt>> %1\n"});
        return scenario;
    }
    scenario.files["QLM.DEF"] = readFile(demoDir / "QLM.DEF");
    scenario.executables["democnv"] = readFile(demoDir / "democnv");
    scenario.executables["editor"] =
        "#!/bin/sh\nprintf '%s\\n' '" + toSjis(fromUtf8(editorLine)) + "' >>\"$1\"\n";
    // The demo's QLM.DEF names no editor: qlm-edit beside the program is
    // used, found without the build folder on PATH.
    scenario.executables["bin/qlm-edit"] = readFile(buildDirectory() / "qlm-edit");
    scenario.env["EDITOR"] = "./editor";
    scenario.unsetEnv.push_back("VISUAL");
    return scenario;
}

// The demo's request file and the body files it names are in its text
// directory: txt/ on POSIX systems, txt\ on Windows.
inline std::string textFile(const std::string& name) {
    return onThisSystem("txt/", "txt\\") + name;
}

}  // namespace demo
