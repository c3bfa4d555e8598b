// The test support on Windows: the program started with CreateProcess, its
// keys and output through pipes, text converted through UTF-16. No /bin/sh
// is here, so the fixtures written as its scripts cannot run.
#include "tests/support/system.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

// The code page of an iconv name the tests use.
UINT codePageOf(std::string_view name) {
    if (name == "UTF-8") {
        return CP_UTF8;
    }
    if (name.starts_with("EUC-JP")) {
        return 20932;
    }
    return 932;
}

std::wstring toWide(UINT codePage, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string fromWide(UINT codePage, std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// A command-line word as the C runtime of the program splits it again.
std::wstring quotedArgument(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
        return word;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Collects the program's output on a thread of its own until the pipe ends.
// The output is looked at meanwhile by the keys' pauses.
struct OutputReader {
    HANDLE pipe;
    std::string output;
    std::mutex guard;
};

DWORD WINAPI readOutput(void* argument) {
    auto* reader = static_cast<OutputReader*>(argument);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(reader->pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::lock_guard<std::mutex> held(reader->guard);
        reader->output.append(buffer, got);
    }
    return 0;
}

// Types the keys into the pipe; false when the program stopped reading them.
bool typeKeys(HANDLE keysWrite, const std::string& keys) {
    size_t written = 0;
    while (written < keys.size()) {
        DWORD put = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(keys.size() - written, 4096));
        if (!WriteFile(keysWrite, keys.data() + written, wanted, &put, nullptr) || put == 0) {
            return false;
        }
        written += put;
    }
    return true;
}

// Waits until the output holds the text after the place given, and gives
// the place after it; npos when the program ended first.
size_t awaitOutput(OutputReader& reader, const std::string& text, size_t from,
                   const std::atomic<bool>& ended) {
    while (!ended) {
        {
            const std::lock_guard<std::mutex> held(reader.guard);
            const size_t found = reader.output.find(text, from);
            if (found != std::string::npos) {
                return found + text.size();
            }
        }
        Sleep(20);
    }
    return std::string::npos;
}

// Shift-JIS (CP932) in EUC-JP-MS as iconv writes it. The code page of
// EUC-JP (20932) takes none of CP932's forms of the two-way characters
// (U+FF0D and the like) and lacks JIS X 0212, so the rows of JIS X 0208,
// NEC's row 13 among them, are moved by arithmetic, NEC's characters that
// row 2 has are taken from there, and only the rest (IBM's extensions, the
// user's area) goes through the code page.
std::string cp932InEucJpMs(const std::string& text) {
    static const std::map<unsigned, unsigned> kInRowTwo = {
        {0x8790, 0xA2E2}, {0x8791, 0xA2E1}, {0x8792, 0xA2E9}, {0x8795, 0xA2E5}, {0x8796, 0xA2DD},
        {0x8797, 0xA2DC}, {0x879A, 0xA2E8}, {0x879B, 0xA2C1}, {0x879C, 0xA2C0}};
    std::string euc;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            euc += static_cast<char>(lead);
            continue;
        }
        if (lead >= 0xA1 && lead <= 0xDF) {
            euc += '\x8e';
            euc += static_cast<char>(lead);
            continue;
        }
        const auto trail = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        const bool inRows = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF)) &&
                            lead != 0xED && lead != 0xEE && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
        if (!inRows) {
            const size_t length = at + 1 < text.size() && IsDBCSLeadByteEx(932, lead) ? 2 : 1;
            euc += fromWide(20932, toWide(932, text.substr(at, length)));
            at += length - 1;
            continue;
        }
        ++at;
        const auto found = kInRowTwo.find(lead << 8 | trail);
        if (found != kInRowTwo.end()) {
            euc += static_cast<char>(found->second >> 8);
            euc += static_cast<char>(found->second & 0xFF);
            continue;
        }
        unsigned row = ((lead >= 0xE0 ? lead - 0x40 : lead) - 0x81) * 2 + 0x21;
        unsigned cell = 0;
        if (trail >= 0x9F) {
            ++row;
            cell = trail - 0x9F + 0x21;
        } else {
            cell = trail - 0x40 + 0x21 - (trail >= 0x80 ? 1 : 0);
        }
        euc += static_cast<char>(row | 0x80);
        euc += static_cast<char>(cell | 0x80);
    }
    return euc;
}

}  // namespace

std::string convertText(const char* to, const char* from, const std::string& text) {
    if (std::string_view(to) == "EUC-JP-MS" && std::string_view(from) == "CP932") {
        return cp932InEucJpMs(text);
    }
    return fromWide(codePageOf(to), toWide(codePageOf(from), text));
}

std::string basePath() {
    return "C:\\windows\\system32;C:\\windows";
}

std::map<std::string, std::string> baseEnvironment(const std::string& home) {
    std::map<std::string, std::string> values{{"HOME", home}, {"LANG", "C"}};
    for (const char* name : {"SystemRoot", "windir", "SystemDrive", "COMSPEC", "PATHEXT", "TEMP", "TMP"}) {
        if (const char* value = std::getenv(name)) {
            values[name] = value;
        }
    }
    values["PATH"] = basePath();
    values["APPDATA"] = home + "/AppData/Roaming";
    values["LOCALAPPDATA"] = home + "/AppData/Local";
    return values;
}

std::string programFileName(const std::string& path) {
    const size_t name = path.find_last_of("/\\") + 1;
    return path.find('.', name) == std::string::npos ? path + ".exe" : path;
}

void setTestEnvironment(const std::string& name, const char* value) {
    // _putenv_s sets the runtime's copy and the system's both; an empty
    // value removes the variable.
    _putenv_s(name.c_str(), value == nullptr ? "" : value);
}

std::string onThisSystem(const std::string& /*posix*/, const std::string& windows) {
    return windows;
}

std::string testedPlatformName() {
    return "Windows";
}

bool runningOnWindows() {
    return true;
}

HeldRunLock::HeldRunLock(const std::string& path) {
    std::wstring name = toWide(932, path);
    std::replace(name.begin(), name.end(), L'/', L'\\');
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole{};
    held =
        file != INVALID_HANDLE_VALUE &&
        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole);
    handle = file;
}

HeldRunLock::~HeldRunLock() {
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
        CloseHandle(handle);
    }
}

void followStandardDescriptors() {
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(0)));
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
}

bool makeTestPipe(int ends[2]) {
    return _pipe(ends, 65536, _O_BINARY) == 0;
}

bool posixShellAvailable() {
    return false;
}

bool runShellCommand(const std::string&, const std::string&) {
    return false;
}

// Windows has no other user to run as here.
bool handOverToUnprivilegedUser(const std::string&) {
    return false;
}

ProgramRun runProgram(const ProgramStart& start) {
    const std::string& program = start.program;
    const std::string& directory = start.directory;
    const std::string& keys = start.keys;
    ProgramRun run;
    // Runs started together from threads make their inheritable handles one
    // at a time, so that no program inherits the pipe ends of another and
    // holds its input or output open.
    static std::mutex starting;
    std::unique_lock<std::mutex> startingOne(starting);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE keysRead = nullptr, keysWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&keysRead, &keysWrite, &inherited, 0) ||
        !CreatePipe(&outputRead, &outputWrite, &inherited, 0)) {
        ADD_FAILURE() << "cannot make pipes";
        return run;
    }
    SetHandleInformation(keysWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);

    std::wstring line = quotedArgument(toWide(932, program));
    for (const std::string& arg : start.args) {
        line += L" " + quotedArgument(toWide(932, arg));
    }
    // The environment block: NAME=value entries, each ended by a NUL, the
    // block by one more, sorted without regard to case as the system keeps it.
    std::wstring block;
    for (const auto& [name, value] : start.environment) {
        block += toWide(932, name + "=" + value);
        block += L'\0';
    }
    block += L'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keysRead;
    startup.hStdOutput = outputWrite;
    // Standard error apart goes to a file: a second pipe would have to be
    // drained alongside the first.
    HANDLE errors = nullptr;
    if (!start.errorsPath.empty()) {
        std::wstring errorsName = toWide(932, start.errorsPath);
        std::replace(errorsName.begin(), errorsName.end(), L'/', L'\\');
        errors = CreateFileW(errorsName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    startup.hStdError = errors != nullptr && errors != INVALID_HANDLE_VALUE ? errors : outputWrite;
    PROCESS_INFORMATION started{};
    std::wstring where = toWide(932, directory);
    std::replace(where.begin(), where.end(), L'/', L'\\');
    std::wstring application = toWide(932, program);
    std::replace(application.begin(), application.end(), L'/', L'\\');
    // Wine now and then fails to start a program while many run at once
    // (ERROR_INTERNAL_ERROR, before the program ever runs): that start is
    // tried again; any other failure is the test's.
    BOOL made = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        made = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), where.c_str(),
                              &startup, &started);
        startError = made ? 0 : GetLastError();
        if (made || startError != ERROR_INTERNAL_ERROR) {
            break;
        }
        Sleep(200);
    }
    CloseHandle(keysRead);
    CloseHandle(outputWrite);
    if (errors != nullptr && errors != INVALID_HANDLE_VALUE) {
        CloseHandle(errors);
    }
    startingOne.unlock();
    if (!made) {
        CloseHandle(keysWrite);
        CloseHandle(outputRead);
        ADD_FAILURE() << "cannot start " << program << " (error " << startError << ")";
        return run;
    }
    CloseHandle(started.hThread);
    // The keys go in from a thread of their own, so that a program that
    // stops reading them holds nothing up; the output is read by another.
    OutputReader reader{outputRead, {}, {}};
    HANDLE readerThread = CreateThread(nullptr, 0, readOutput, &reader, 0, nullptr);
    std::atomic<bool> ended = false;
    std::thread typist([keysWrite, &keys, &start, &reader, &ended] {
        bool reading = typeKeys(keysWrite, keys);
        size_t from = 0;
        for (const KeyPause& pause : start.pauses) {
            if (!reading || (from = awaitOutput(reader, pause.awaited, from, ended)) == std::string::npos) {
                break;
            }
            if (pause.action) {
                pause.action(start.directory);
            }
            reading = typeKeys(keysWrite, pause.keys);
        }
        CloseHandle(keysWrite);
    });
    const DWORD waited =
        WaitForSingleObject(started.hProcess, static_cast<DWORD>(start.timeoutSeconds) * 1000);
    if (waited != WAIT_OBJECT_0) {
        run.timedOut = true;
        TerminateProcess(started.hProcess, 137);
        WaitForSingleObject(started.hProcess, INFINITE);
    }
    ended = true;
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    // A program started in the background that keeps the output open does
    // not hold the run up: the rest of the output is given a moment.
    if (WaitForSingleObject(readerThread, 2000) != WAIT_OBJECT_0) {
        CancelSynchronousIo(readerThread);
        WaitForSingleObject(readerThread, INFINITE);
    }
    CloseHandle(readerThread);
    CloseHandle(outputRead);
    typist.join();
    run.output = std::move(reader.output);
    run.exitStatus = static_cast<int>(code);
    return run;
}
