// The operating-system calls of the editor wrapper: files, its private
// work directory, the editor process and the answer line.
#pragma once

#include <string>

enum class FileState { present, missing, unreadable };

// Reads the whole file into bytes; error holds the reason when unreadable.
FileState readWholeFile(const std::string& path, std::string& bytes, std::string& error);
// Writes a new file (mode 0600).
bool writeNewFile(const std::string& path, const std::string& bytes, std::string& error);
// Replaces the file's content in one step (a sibling file renamed over it),
// so that a failure leaves the old content; an existing file keeps its mode.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& error);
// Creates a private directory for the editor's copy; empty on failure.
std::string makeWorkDirectory(std::string& error);
// Removes the work directory and the file in it.
void removeWorkDirectory(const std::string& directory, const std::string& file);
// The editor command: $VISUAL, else $EDITOR, else vi.
std::string editorCommand();
// Runs the editor command on the file through /bin/sh (the file is handed
// over as a positional parameter, so its name is never parsed by the shell)
// and waits; returns the exit code, 128 + signal, or 127 when no shell ran.
int runEditorCommand(const std::string& command, const std::string& file);
// Waits for one line of standard input; false at its end.
bool waitForAnswerLine();
// Writes a message to standard error.
void writeMessage(const std::string& text);
