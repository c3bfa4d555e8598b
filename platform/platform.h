// The operating-system operations QLM uses; the rest of the program reaches
// the system only through these. platform/posix/ implements them for POSIX,
// platform/windows/ for the Windows console; the files in platform/ itself
// serve both.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

// Platform name shown in the banners and the version text.
extern const char kPlatformName[];

// ---- Program start and end -------------------------------------------------

// Records the command line; called once by main before anything else.
void setCommandLine(int argc, char** argv);
// Number of arguments after the program name.
int argumentCount();
// Argument n (1-based); 0 gives programPath().
std::string argumentText(int n);
// Absolute path of the running executable.
std::string programPath();

// How a run ended, as the exit handler is told.
enum class RunEnd {
    orderly,       // terminate(): the status the caller gave
    runTimeError,  // runTimeError() or an uncaught exception
    interrupted,   // SIGINT, SIGTERM, SIGHUP or Ctrl-C typed as a key
    inputEnded,    // standard input ended while a key was awaited
};
// Runs at every end of the program with its exit code (the fatal-error
// handler is the one installed); it must not end the program itself.
using ExitHandler = void (*)(RunEnd how, int exitCode, uint32_t errorAddress);
void setExitHandler(ExitHandler handler);

// Ends the program: flushes output, runs the exit handler, removes the
// private temporary directory, restores the terminal mode and exits with the
// code.
[[noreturn]] void terminate(int exitCode);
// Exit status of the setup mistakes, the run lock and the end of input.
inline constexpr int kExitSetupFailed = 1;
// Exit status of a command line QLM cannot take.
inline constexpr int kExitUsage = 2;
// Makes the program ready to end again after an end whose exit handler did
// not return (a harness that runs many inputs in one process): the end under
// way, its kind and error address, the failed path and a pending signal are
// forgotten.
void resetRunEnd();
// Ends the run as an interruption by the signal: exit status 128 + signal.
[[noreturn]] void endInterrupted(int signalNumber);
// Ends the run because standard input ended while a key or command was
// awaited: exit status 1.
[[noreturn]] void endAtEndOfInput();
// Path that the last failed operating-system call on a file, directory or
// lock used; empty when there is none. The fatal-error report names it.
std::string failedPath();
// Sets the failed path (for a check that fails without a system call).
void noteFailedPath(const std::string& path);
// Ends the program with a run-time error; the error address is derived from
// the place in the source that raised it.
[[noreturn]] void runTimeError(int code, std::source_location where = std::source_location::current());
// The error address of a source place: a number for the file in the upper
// half, the line number in the lower half.
uint32_t errorAddressOf(const std::source_location& where);

// ---- Outside programs --------------------------------------------------------

// Runs the command text through the command processor (COMSPEC, else /bin/sh,
// with "-c" and the text) and waits. Returns the start error (0 = started).
uint16_t runCommandLine(const std::string& command);
// Exit status of the last program run: exit code in the low byte, 1 in the
// high byte when it ended by a signal.
uint16_t lastExitStatus();
// Value of an environment variable; empty when absent.
std::string environmentValue(const std::string& name);
// Searches fileName in the current directory, then in each ":"-separated
// directory of the list; returns the path found as built, or empty.
std::string searchAlongPath(const std::string& fileName, const std::string& directoryList);

// Whether the program a command word names exists as an executable file: a
// word with a "/" is that path, a bare name is searched along PATH.
bool programExists(const std::string& word);
// A value as one word of the command processor, quoted only when it holds
// a byte special to it.
std::string commandProcessorWord(const std::string& value);
// A path as one quoted word of the command processor, spelled as the
// system spells paths.
std::string commandProcessorPath(const std::string& path);
// The first word of a command as the command processor reads it: up to the
// first blank outside quotes, with the quotes and escapes taken off.
std::string firstCommandWord(const std::string& command);

// ---- Where the user's files are --------------------------------------------

// The command that edits a body file when the definition file names no
// editor, ready to be followed by the file's word.
std::string defaultEditorCommand();
// The directory of the user's own QLM.DEF (ending in a separator); empty
// when the environment names none.
std::string userConfigurationDirectory();
// Where ERROR.LOG is written when files can be made there (ending in a
// separator), and the user's own directory for it otherwise (empty when
// the environment names none; not made here).
std::string errorLogDirectory();
std::string userStateDirectory();
// Where qlm --setup makes the directories every net of a new user shares
// (ending in a separator): as the new QLM.DEF spells it and as a path. When
// the environment leaves this or the configuration directory unknown, the
// variable it lacks is named.
struct SharedDirectoryPlace {
    std::string spelled;
    std::string path;
    std::string missingVariable;
};
SharedDirectoryPlace userSharedDirectory();

// ---- Directory search ------------------------------------------------------

struct SearchRecord {
    // Search state: the sorted matches and the position of the next one.
    void* state = nullptr;
    uint8_t attribute = 0;
    uint32_t timeStamp = 0;  // packed DOS date (high word) and time (low word)
    uint32_t size = 0;
    std::string name;  // without directory
};
// Finds the first regular file matching the wildcard path (DOS-style,
// case-insensitive, hidden names skipped, sorted by name). 0 = a match is in
// the record; 18 = no more files (2 or 3 when the directory is missing).
uint16_t findFirstFile(const std::string& pattern, uint8_t attributeMask, SearchRecord& record);
uint16_t findNextFile(SearchRecord& record);
// Releases a search abandoned before its end (harmless after the end).
void closeSearch(SearchRecord& record);
// DOS-style wildcard match of one name against one pattern component.
bool wildcardMatches(std::string_view pattern, std::string_view name);

// ---- Files -----------------------------------------------------------------

// Free bytes on the file system that holds the path (its directory when the
// path itself does not exist); -1 when it cannot be measured. Values above
// the 32-bit range are given as INT32_MAX.
int32_t freeDiskSpace(const std::string& path);
// Deletes a file; a failure ends the program with a run-time error.
void deleteFile(const std::string& path, std::source_location where = std::source_location::current());
// The path as handed to the system: every "\" becomes "/", and when the file
// does not exist under its exact name, an entry of its directory whose name
// equals it without regard to ASCII case is taken.
std::string systemPath(const std::string& path);
// Maps an errno value to the DOS error code of the fatal-error table.
uint16_t dosErrorCode(int errnoValue);

// Raw file handles for the text-file layer. Each returns a DOS error code.
// appendOrCreate appends, creating a missing file, and never empties one;
// createNew makes a file that must not exist yet and never replaces
// anything: an existing name, in any letter case and a link included, gives
// 80, the DOS code for a file that exists; appendNoFollow appends to an
// existing file that is not a link.
enum class OpenMode { read, append, create, appendOrCreate, createNew, appendNoFollow };
uint16_t openFileHandle(const std::string& path, OpenMode mode, int& handle);
// Reads up to size bytes; count 0 at the end. Returns the DOS error code.
uint16_t readFileHandle(int handle, char* buffer, size_t size, size_t& count);
// Reads up to size bytes from the offset on, leaving the file position as it
// was; count 0 at the end. Returns the DOS error code.
uint16_t readFileHandleAt(int handle, int64_t offset, char* buffer, size_t size, size_t& count);
// Writes all bytes or fails with the DOS error code (101 for a full disk).
uint16_t writeFileHandle(int handle, const char* data, size_t size);
// Moves the read position of the handle to the offset from the start.
uint16_t seekFileHandle(int handle, int64_t offset);
// Current size of an open file (-1 on failure).
int64_t fileHandleSize(int handle);
// Cuts an open file back to the given size.
uint16_t truncateFileHandle(int handle, int64_t size);
uint16_t closeFileHandle(int handle);
// Size of an existing regular file, -1 when it is missing.
int64_t fileSize(const std::string& path);
// True when the directory exists and files can be made in it.
bool directoryWritable(const std::string& directory);
// True when the path names an existing directory.
bool directoryExists(const std::string& directory);
// Makes the directory and every missing one above it (mode 0700: they hold
// the user's own texts). made tells whether the last one was new. Returns
// the DOS error code (5 when a file stands in the way).
uint16_t makeDirectories(const std::string& path, bool& made);
// True when the path names a regular file itself (not a link, a directory
// or a device).
bool isPlainRegularFile(const std::string& path);
// True when something (a dangling link included) is at the path.
bool pathIsTaken(const std::string& path);
// True when both paths name one existing file, however they are spelled.
bool sameFile(const std::string& first, const std::string& second);
// The file a symbolic link at the path names, through every further link,
// as an absolute path; the path itself when it is no link; empty when
// nothing is there or the link leads nowhere.
std::string linkTarget(const std::string& path);
// Gives the open file the permission bits of the file at the path; the DOS
// error code.
uint16_t copyFileMode(const std::string& from, int handle);
// What stands at a path, looked at without following a link there: whether
// anything does (a link included), and whether it is a regular file opened
// as such, with its device and inode.
struct FileIdentity {
    bool present = false;
    bool regular = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};
FileIdentity fileIdentity(const std::string& path);
// Flushes an open file's data to the disk (fsync); the DOS error code.
uint16_t syncFileHandle(int handle);
// Closes every handle openFileHandle gave that is still open and forgets
// their paths (for a process that runs the program many times over).
void closeEveryFileHandle();
// Renames a file over another in one step, the directory entry flushed to
// the disk after it; the DOS error code.
uint16_t renameFile(const std::string& from, const std::string& to);
// Replaces the whole content of an existing file in one step: the text goes
// to a new file beside it (beside a link's target, so the link stays), reaches
// the disk with the old file's mode and takes its name in one rename. The old
// content stays whole on any failure. The DOS error code.
uint16_t replaceFileContents(const std::string& path, const std::string& text);

// ---- One run at a time, private temporary files ------------------------------

// lockRunFile's answer when another process holds the lock.
inline constexpr uint16_t kRunLockBusy = 0xFFFF;
// Takes the exclusive run lock on the lock file (created when missing, never
// truncated), held until the process ends. Where no lock file can be made
// (a directory that cannot be written to), the guarded file is locked
// itself when it can be written; when neither can, nothing can be written
// there and no lock is needed. 0 when taken or not needed, kRunLockBusy
// when another process holds it, else the DOS error code of the failed open.
uint16_t lockRunFile(const std::string& path, const std::string& guarded);
// Gives the run lock back before the end (for tests and the review).
void unlockRunFile();
// makePrivateDirectory's answer when other users may rename or replace the
// entries of the directory (others may write to it, and it has no sticky
// bit): nothing made there would stay the run's own.
inline constexpr uint16_t kTmpDirectoryShared = 0xFFFE;
// Makes the run's private temporary directory inside the directory (mode
// 0700, a fresh name), first removing those of earlier runs that are gone.
// Sets made to its path with a trailing "/" and returns 0, or returns
// kTmpDirectoryShared or the DOS error code (3 when the directory is
// missing). A second call gives the same. Every file of a path formed from
// made is made, read and removed inside the directory made, even when its
// path has come to name another place.
uint16_t makePrivateDirectory(const std::string& parentDirectory, std::string& made);
// Removes the private temporary directory and everything in it; terminate()
// calls it at every end.
void removePrivateDirectory();

// ---- Character sets ------------------------------------------------------

// The text converted from one character set to another (iconv names, e.g.
// "UTF-8", "CP932"); false when a character could not be converted (it
// became "?") or the conversion is not available.
bool convertCharacterSet(const std::string& text, const char* from, const char* to, std::string& converted);

// ---- Text encodings (platform/text_encodings.cpp) -------------------------

// The sets a text may come in; every text inside the program is Shift-JIS.
enum class TextEncoding : uint8_t { shiftJis, utf8, eucJp };
// The byte-order mark that may begin a UTF-8 text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xef\xbb\xbf";
// Whether a byte leads a two-byte Shift-JIS character.
constexpr bool isShiftJisLead(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
// Converts the text to Shift-JIS into out, which holds twice its bytes;
// returns the bytes written, and in taken the bytes of text used: a
// character cut off at the end is left for the next text unless atEnd. A
// character Shift-JIS cannot hold, and a broken one, becomes the stand-in
// (at most two bytes; left out when empty), and refused is set.
size_t convertToShiftJis(TextEncoding from, std::string_view text, bool atEnd, std::string_view standIn,
                         char* out, size_t& taken, bool& refused);
// The Shift-JIS character of every code point of the basic plane, as
// convertToShiftJis takes it: 0 for none, below 0x100 one byte, else lead
// and trail.
const uint16_t* shiftJisOfCodePoints();
// The room for a text converted out of Shift-JIS, kept from call to call
// and never filled beforehand (the screen converts every text it writes):
// what it holds lasts until the next conversion.
char* conversionRoom(size_t size);
// The code points of the Shift-JIS pairs as the screen's table for UTF-8
// gives them, for its conversion 64 bytes a step: a row of kWidePairRow for
// each lead byte (0x81 to 0x9F, then 0xE0 to 0xFC), by trail byte; 0 where
// the table gives no character of two or three bytes there.
// nullptr where that table does not take ASCII as itself, the half-width
// katakana as U+FF61 on, or every lead byte as one.
inline constexpr size_t kWidePairRow = 256;
inline constexpr size_t kWidePairRows = 60;
const uint16_t* utf8OfShiftJisPairs();
// The Shift-JIS characters that begin in text[at, stop) in the set by its
// table, as the screen converts them (a pair whose lead is the last before
// stop taken whole), written at out, which has room for four bytes for each
// byte and eight more and is moved past them; returns where it stopped. For
// UTF-8 where utf8OfShiftJisPairs() is not nullptr.
size_t shiftJisToSetPart(TextEncoding to, std::string_view text, size_t at, size_t stop,
                         std::string_view standIn, char*& out);
// What the bytes of a text tell of its set, weighed a block at a time (each
// block beginning with a whole character).
struct EncodingEvidence {
    bool utf8Valid = true;
    bool utf8MultiByte = false;
    bool eucJpValid = true;
    bool eucJpMultiByte = false;
    bool nonAscii = false;  // a byte of 0x80 or above was met
};
void weighEncoding(EncodingEvidence& evidence, std::string_view text);
// UTF-8, else EUC-JP, when the text is well formed in it with characters of
// more than one byte; Shift-JIS otherwise.
TextEncoding encodingOf(const EncodingEvidence& evidence);

// ---- Date and time -------------------------------------------------------

struct DateOfToday {
    int year, month, day, dayOfWeek;
};
struct TimeOfDay {
    int hour, minute, second, hundredths;
};
DateOfToday currentDate();
TimeOfDay currentTime();

// ---- Console ---------------------------------------------------------------

// Writes Shift-JIS text to standard output through the output stage when one
// is set (console/screen_output.cpp), else as it is.
void consoleWrite(std::string_view text);
// The same, then a line end.
void consoleWriteLine(std::string_view text);
// The procedure every text for the screen passes; it hands the bytes to show
// to consoleWriteBytes.
using ConsoleOutputStage = void (*)(std::string_view text);
void setConsoleOutputStage(ConsoleOutputStage stage);
// Buffered write of bytes to standard output, exactly as given.
void consoleWriteBytes(std::string_view bytes);
// The same for bytes the caller writes in place: room for at most size of
// them at the end of the buffered output, then the end of what it wrote
// there, which is kept as consoleWriteBytes keeps its bytes. Nothing else
// writes to the console in between.
char* consoleWriteRoom(size_t size);
void consoleKeepWritten(const char* end);
// Writes bytes to standard error at once, exactly as given; the output
// buffered for standard output goes first, so that both keep their order
// where they share a screen or a file.
void consoleWriteErrorBytes(std::string_view bytes);
// The console's two output streams.
enum class ConsoleStream : uint8_t { output, error };
// Whether the stream is a terminal.
bool consoleIsTerminal(ConsoleStream stream);
// Rows of the terminal window on standard output, read again after each
// SIGWINCH; 0 when standard output is no terminal or tells no size.
int consoleWindowRows();
void consoleFlush();
// Flushes only when standard output is a terminal, for a prompt that must
// show while work goes on; elsewhere the output waits for the flush before
// the next key or line is read, before an outside program and at the end.
void consoleFlushIfTerminal();
// The same for marks of progress that come in a fast stream: a terminal's
// output is flushed at most every few hundredths of a second.
void consoleFlushProgress();
// One key without echo. Cursor and function keys arrive as 0 and the DOS
// scan code; from a pipe LF and CR LF arrive as CR. Ctrl-C ends the run as
// an interruption, the end of input with endAtEndOfInput(). The terminal's
// end-of-file key (Ctrl-D) arrives as kEndOfInputKey: a key prompt and an
// empty line take it as the end of input.
uint8_t readKey();
inline constexpr uint8_t kEndOfInputKey = 0x04;
// One line of standard input without its line end (at most 255 bytes kept);
// the end of input gives an empty line (the default of every question).
std::string consoleReadLine();
// The console's character set from the locale (LC_ALL, LC_CTYPE, LANG): UTF-8
// and EUC-JP are converted, anything else (C, POSIX, Shift-JIS, CP932)
// passes bytes unchanged.
enum class ConsoleCharacterSet : uint8_t { shiftJis, utf8, eucJp };
ConsoleCharacterSet consoleCharacterSet();
// Complete Shift-JIS characters in the console's set; a byte that cannot be
// converted becomes "?".
std::string shiftJisToConsole(std::string_view text);
// The same in a buffer kept from call to call, for the screen, which writes
// every text at once: the view lasts until the next call.
std::string_view shiftJisToConsoleView(std::string_view text);
// Text in the console's set as Shift-JIS; a character that Shift-JIS cannot
// hold is left out and refused is set.
std::string consoleToShiftJis(std::string_view text, bool& refused);
// Reads the locale afresh on the next call (for tests that change it).
void forgetConsoleCharacterSet();
// Forgets buffered input and output state and examines standard input and
// output afresh (for a program that has just redirected them).
void resetConsoleState();
