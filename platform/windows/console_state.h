// State shared inside the Windows platform layer: the console modes, the
// pending interruption that the blocking calls check, the conversions
// between the program's code page 932 text and the system's UTF-16, and the
// system's error codes as DOS codes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Interruptions, numbered as the signals that the same ends raise on POSIX,
// so that the exit status is 128 + the number there and here alike.
inline constexpr int kInterruptKey = 2;          // Ctrl-C, Ctrl-Break
inline constexpr int kInterruptClose = 1;        // the console window closed, the session ended
inline constexpr int kInterruptSystem = 15;      // a shutdown
inline constexpr int kInterruptLostScreen = 13;  // the screen's pipe closed

// Puts the console back into the modes and the code page it had when the
// program started.
void restoreTerminalMode();
// The same, and the output mode and the code pages as well, at the end.
void restoreConsoleAtEnd();
// Ends the run as a closed screen does (exit status 141), unless it is
// ending already.
void endAtLostScreen();
// Ends the run as an interruption when Ctrl-C or a close arrived.
void checkPendingSignal();
// The interruption noted and not yet acted on (0 when none), forgotten.
int takePendingSignal();
// Signalled when an interruption arrives, so that a wait can end.
HANDLE interruptionEvent();
// Sets up the console handler and the end of the program once.
void startPlatform();

// Code page 932 text as UTF-16 for the system's calls, and back; a
// character code page 932 cannot hold becomes "?", and lost tells so.
std::wstring wideText(std::string_view text);
std::string codePageText(std::wstring_view text, bool* lost = nullptr);
// The path in the system's form: "/" as "\", as UTF-16.
std::wstring widePath(const std::string& path);
// The DOS error code of a system error (GetLastError()).
uint16_t dosCodeOfSystemError(DWORD error);
