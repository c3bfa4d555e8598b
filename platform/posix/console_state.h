// Console state shared inside the platform layer: terminal mode handling and
// the pending-signal check that the blocking calls make.
#pragma once

// Puts the terminal back into the mode it had when the program started.
void restoreTerminalMode();
// Ends the run as an interruption when Ctrl-C, a hang-up or SIGTERM arrived.
void checkPendingSignal();
// The signal noted and not yet acted on (0 when none), forgotten;
// fromTerminal tells whether the terminal raised it.
int takePendingSignal(bool& fromTerminal);
// True once after the program was continued from a Ctrl-Z stop.
bool takeResumedFromStop();
// Ends the run as an interruption by SIGPIPE (exit status 141) because the
// screen's output could not be written; nothing while the run is ending.
void endAtLostScreen();
// Sets up signal handling and the console once (idempotent).
void startPlatform();
