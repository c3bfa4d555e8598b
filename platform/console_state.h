// Console state shared inside the platform layer: terminal mode handling and
// the pending-signal check that the blocking calls make.
#pragma once

// Puts the terminal back into the mode it had when the program started.
void restoreTerminalMode();
// Ends the program with 255 when Ctrl-C, a hang-up or SIGTERM arrived.
void checkPendingSignal();
// Sets up signal handling and the console once (idempotent).
void startPlatform();
