// The end of a run, shared by every system: the exit handler, how the run
// ended, the last failed path and the order of the last steps. Each system
// supplies the few steps that differ, declared at the end.
#pragma once

// Whether the run is already ending (a signal noted now changes nothing).
bool runIsEnding();
// Forgets how a run ended, for the next run in the same process.
void clearRunEnd();
// For std::atexit: the console flushed and restored and the private
// directory removed when the program returns from main.
void endAtProgramExit();
// For std::set_terminate: an exception nobody caught ends the run as a
// run-time error, so it is reported and logged instead of aborting.
[[noreturn]] void endOnUncaughtException();

// ---- Each system's own steps -----------------------------------------------

// The interruption number that a lost screen ends the run with.
int lostScreenInterruption();
// Gives the terminal or console its own mode back before the end is told.
void restoreConsoleBeforeEnd();
// The console as it was before the run: the last step before the exit.
void restoreConsoleAtExit();
// Tells whoever waits for the end (a console event on Windows) that it came.
void noteRunFinished();
