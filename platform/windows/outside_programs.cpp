// Outside programs on Windows through the command processor (%COMSPEC%,
// else cmd.exe, with "/s /c" and the command in quotes), the environment in
// code page 932 and the search along a ";"-separated directory list.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/windows/console_state.h"

namespace {

uint16_t exitStatus = 0;

// The DOS start error of a failed CreateProcess.
uint16_t startError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return 2;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_NAME:
            return 3;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return 8;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
            return 11;
        default:
            return 5;
    }
}

bool isSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

// True when a file (not a directory) is at the path.
bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The path as a program: itself when it has an extension, else with each
// extension of PATHEXT in turn, as the command processor looks.
bool isProgram(const std::string& path) {
    const size_t start = path.find_last_of("/\\:") + 1;
    if (path.find('.', start) != std::string::npos && isFile(path)) {
        return true;
    }
    std::string extensions = environmentValue("PATHEXT");
    if (extensions.empty()) {
        extensions = ".COM;.EXE;.BAT;.CMD";
    }
    size_t from = 0;
    while (from <= extensions.size()) {
        size_t end = extensions.find(';', from);
        if (end == std::string::npos) {
            end = extensions.size();
        }
        if (end > from && isFile(path + extensions.substr(from, end - from))) {
            return true;
        }
        from = end + 1;
    }
    return false;
}

// The command processor's own commands, which are no program file.
bool isBuiltin(const std::string& word) {
    static const std::string_view kBuiltins[] = {"call",  "cd",    "chdir", "cls",    "copy", "del",   "dir",
                                                 "echo",  "erase", "for",   "if",     "md",   "mkdir", "move",
                                                 "path",  "pause", "ren",   "rename", "rd",   "rmdir", "set",
                                                 "start", "title", "type",  "ver",    "vol"};
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::find(std::begin(kBuiltins), std::end(kBuiltins), lower) != std::end(kBuiltins);
}

}  // namespace

uint16_t runCommandLine(const std::string& command) {
    startPlatform();
    consoleFlush();
    restoreTerminalMode();
    exitStatus = 0;
    std::string processor = environmentValue("COMSPEC");
    if (processor.empty()) {
        processor = "cmd.exe";
    }
    // "/s" with the command in quotes: the command processor takes the
    // text between the outer quotes exactly, quotes of its own included.
    std::wstring line = L"\"" + wideText(processor) + L"\" /s /c \"" + wideText(command) + L"\"";
    checkPendingSignal();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring applicationName = wideText(processor);
    if (!CreateProcessW(
            processor.find_first_of("/\\:") == std::string::npos ? nullptr : applicationName.c_str(),
            line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        return startError(GetLastError());
    }
    CloseHandle(started.hThread);
    // Ctrl-C reaches the program and QLM alike; QLM waits for the program
    // first. A program that the key ended ends QLM too; one that caught it
    // and ended by itself keeps QLM running. A close always ends the run.
    while (WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0) {
    }
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    const bool endedByKey = code == STATUS_CONTROL_C_EXIT;
    if (endedByKey) {
        exitStatus = static_cast<uint16_t>(0x100 | kInterruptKey);
    } else if (code >= 0xC0000000) {
        // An exception ended it, as a signal ends a POSIX program.
        exitStatus = static_cast<uint16_t>(0x100 | (code & 0xFF));
    } else {
        exitStatus = static_cast<uint16_t>(code & 0xFF);
        if (exitStatus == 0 && code != 0) {
            exitStatus = 1;  // a failure whose low byte is 0 is no success
        }
    }
    int noted = takePendingSignal();
    if (noted == kInterruptKey && !endedByKey) {
        noted = 0;
    }
    if (noted != 0) {
        endInterrupted(noted);
    }
    return 0;
}

uint16_t lastExitStatus() {
    return exitStatus;
}

std::string environmentValue(const std::string& name) {
    const std::wstring wideName = wideText(name);
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(size);
    return codePageText(value);
}

bool programExists(const std::string& word) {
    if (word.empty()) {
        return false;
    }
    if (std::any_of(word.begin(), word.end(), isSeparator)) {
        return isProgram(word);
    }
    if (isBuiltin(word) || isProgram(word)) {
        return true;
    }
    const std::string path = environmentValue("PATH");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string directory = path.substr(start, end - start);
        if (!directory.empty()) {
            if (directory.back() != '\\' && directory.back() != '/') {
                directory += '\\';
            }
            if (isProgram(directory + word)) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

std::string searchAlongPath(const std::string& fileName, const std::string& directoryList) {
    if (!fileName.empty() && isFile(fileName)) {
        return fileName;
    }
    size_t start = 0;
    while (start <= directoryList.size()) {
        size_t end = directoryList.find(';', start);
        if (end == std::string::npos) {
            end = directoryList.size();
        }
        std::string directory = directoryList.substr(start, end - start);
        if (!directory.empty()) {
            const char last = directory.back();
            std::string candidate = directory + (last == '/' || last == '\\' ? "" : "\\") + fileName;
            if (isFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return "";
}
