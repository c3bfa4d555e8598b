// The run configuration: the one instance of run-wide settings and state that
// the launcher fills and every part of the program reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Stored strings are cut to their maximum length in bytes.
inline constexpr size_t kMaxLine = 255;
inline constexpr size_t kMaxCallName = 30;
inline constexpr size_t kMaxIdPrefix = 4;
inline constexpr size_t kMaxQuote = 10;
inline constexpr size_t kMaxSetting = 80;
// The highest body file number handed out; the counter never wraps.
inline constexpr int64_t kLastBodyNumber = 2147483647;

// Cuts a byte string to at most max bytes.
std::string cutTo(std::string text, size_t max);

enum SignUpKind : uint8_t { signUpNone = 0, signUpLiteral = 1, signUpFile = 2 };

struct NetEntry {
    std::string callName;       // 30
    std::string logName;        // 80
    std::string idPrefix;       // 4
    std::string converterName;  // 80
    std::string
        captureEncoding;  // LOG文字コード: the set of its capture logs, empty when found from their bytes
    uint8_t signUpKind = signUpNone;
    std::string signUpText;                 // 80
    std::array<std::string, 5> preLaunch;   // 80 each
    std::array<std::string, 5> postLaunch;  // 80 each
};

// The request kinds the net's converter accepts.
struct ConverterFlags {
    bool mail = true, enter = true, res = true, gather = true;
    bool last = true, up = true, down = true, prof = true;
};

inline constexpr int kNetTableSize = 50;

struct RunConfig {
    // Settings of the definition file (the terminal settings change four).
    // readDefinitionFile starts it at qlm-edit beside the program.
    std::string editorName;
    int16_t pageLength = 23;
    // ﾓｱｽｲｯﾁ given (or set at the terminal settings); without it a terminal's
    // page follows the window's height.
    bool pageLengthGiven = false;
    bool headerFlush = false;
    std::string quoteString = ">>>";
    std::string textDirectory, uploadDirectory, downloadDirectory, logDirectory, tmpDirectory;

    std::array<NetEntry, kNetTableSize> nets;
    int netCount = 0;
    int selectedNet = 0;  // 1..50, 0 = none

    std::string captureLogPath;  // 80
    std::string idPrefix;
    uint8_t signUpKind = signUpNone;
    std::string signUpText;
    ConverterFlags converter;
    bool lastWordFlag = false;
    // Number of the next body file; above kLastBodyNumber when none is left.
    int64_t bodyCounter = 0;

    // Pager and typeahead.
    int16_t pageLineCounter = 0;
    bool outputEnabled = false;
    std::string typeaheadQueue;
};

extern RunConfig run;

// The selected net's entry (only valid once a net is selected).
NetEntry& selectedNet();
