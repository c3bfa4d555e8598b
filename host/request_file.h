// The request file, body files and the composing dialogue.
#pragma once

#include <string>
#include <vector>

enum class WriteChoice { abort, withSignUp, withoutSignUp };

// Text directory + ID prefix.
std::string workBaseName();
std::string requestFilePath();
// The lock file that one run, or one review, holds for the request file.
std::string lockFilePath();
// Body file of the current body counter value.
std::string bodyFilePath();
bool signUpConfigured();
// The file name of a path: after its last "/", "\" or ":".
std::string bareFileName(const std::string& path);
// The file name of a path without its directory, letters upper-cased.
std::string foldedName(const std::string& path);
// Whether the path's file name is that of a body file of this net (W_n.TXT,
// n in digits, letters in any case).
bool isBodyFileName(const std::string& path);
// The body files beside the request file that none of the lines names (by
// file name, letters in any case), as listed.
std::vector<std::string> bodyFilesNotNamedIn(const std::vector<std::string>& lines);
// Whether the file exists and opens for reading (how a saved body is told
// from an editor left without saving).
bool fileCanBeRead(const std::string& path);
// False, after a line naming it, when the editor cannot be found: every
// command that composes asks this before its first question.
bool editorAvailable();
// The title prompt with its field; the text as read.
std::string readTitle();
// Moves the body counter past every body file that exists, so that the
// next body is a new file; false, after a red line, when no number is left.
bool freshBodyFile();
void editBody();
// The bytes QLM put into a body file before the editor (empty for none).
std::string preparedBody(const std::string& bodyPath);
// True, after a line saying so and with the body file removed, when the
// editor gave back a prepared body byte for byte as it was: such a body is
// never recorded.
bool bodyLeftUnchanged(const std::string& bodyPath, const std::string& prepared);
// The write confirmation prompts and answer (no screen lines around them).
std::string askWriteConfirmation();
// "N" aborts, "W" writes without the sign-up, anything else with it.
WriteChoice writeChoiceOf(const std::string& answer);
// The confirmation between empty lines, as composing and the replies ask it.
WriteChoice confirmWrite();
// Notes the body file as it stands once QLM or the editor wrote it, for
// the check before its record.
void noteBodyWritten(const std::string& bodyPath);
// Whether the body file is still the regular file noted, looked at without
// following a link; otherwise one red line says why, and the caller writes
// no record.
bool bodyStillWritten(const std::string& bodyPath);
void appendSignUp(const std::string& bodyPath);
// The step before a record: the body checked, the sign-up appended when the
// choice asks for it, the body checked again; false, after the line of
// bodyStillWritten, when the body is gone or replaced.
bool finishBody(const std::string& bodyPath, WriteChoice choice);
// Appends one six-line record as a whole.
void appendRecord(const std::string& title, const std::string& board, const std::string& res,
                  const std::string& kind, const std::string& file);
// "書き込みました。" and "書き込みを中止しました。", each with an empty line after.
void printWritten();
void printAborted();
// The whole composition; true when a record was written.
bool compose(const std::string& title, const std::string& board, const std::string& res,
             const std::string& kind);
