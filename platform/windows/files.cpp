// Files on Windows: raw handles kept in a table of their own, system errors
// as DOS codes (most are the DOS codes themselves), free space, deletion,
// the atomic replacement of a file, and the date and time.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows/console_state.h"

namespace {

// An open file: the system's handle and the path it was opened with, for
// the report of a failed read, write or close.
struct OpenedFile {
    // An invalid handle marks a free slot; fileOf turns such a slot away and openFileHandle fills
    // it again.
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path;
};
// The index here is the handle number that callers hold. Closing resets an entry without erasing
// it, so the numbers of the other open files stay valid. Opening may grow the vector, so a pointer
// from fileOf must not be kept across openFileHandle.
std::vector<OpenedFile> openFiles;

// The table's entry of a handle number, or nullptr.
OpenedFile* fileOf(int handle) {
    // The sign and the range are tested before the entry is read; a number that was closed fails
    // the third test.
    if (handle < 0 || static_cast<size_t>(handle) >= openFiles.size() ||
        openFiles[static_cast<size_t>(handle)].handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return &openFiles[static_cast<size_t>(handle)];
}

// Notes the path of a handle whose operation failed.
void noteFailedHandle(int handle) {
    // The path lives in the table entry, so this has to run before the entry is reset. An unknown
    // number notes an empty path.
    const OpenedFile* file = fileOf(handle);
    noteFailedPath(file == nullptr ? std::string() : file->path);
}

// The path as the system spells it, in code page 932.
std::string spelled(const std::string& path) {
    return codePageText(widePath(path));
}

// Attributes of the path; INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD attributesOf(const std::string& path) {
    // An empty path counts as nothing there, without asking the system.
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(widePath(path).c_str());
}

// The directory part of a path with its separator, "." when it has none.
std::string directoryOf(const std::string& path) {
    // "C:\DATA\A.TXT" gives "C:\DATA\", "C:A.TXT" gives "C:", and "A.TXT" gives ".".
    const size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

// Several system errors share one code, so the way back is not unique. Callers compare the results
// with fixed numbers, such as 80 for a name already taken, so a changed mapping reaches them too.
uint16_t dosCodeOfSystemError(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
            return 2;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_DRIVE:
            // A malformed or overlong name and a missing drive count as a path that was not found.
            return 3;
        case ERROR_TOO_MANY_OPEN_FILES:
            return 4;
        case ERROR_INVALID_HANDLE:
            return 6;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return 8;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return 80;
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL:
        case ERROR_WRITE_FAULT:
        case ERROR_FILE_TOO_LARGE:
            return 101;
        case ERROR_READ_FAULT:
            return 100;
        default:
            // Every error not listed ends here, a sharing violation as well as a refused access.
            return 5;
    }
}

// Each component that exists spelled as its directory holds it, so that a
// name typed in another case is recorded as the file's own.
std::string systemPath(const std::string& path) {
    const std::wstring wide = widePath(path);
    std::wstring resolved;
    size_t start = 0;
    // The bound is inclusive so that the empty part after a trailing "\" gets its turn: "data\"
    // yields "data" and "", and the result keeps its separator. The step to end + 1 after the last
    // part ends the loop.
    while (start <= wide.size()) {
        size_t end = wide.find(L'\\', start);
        if (end == std::wstring::npos) {
            end = wide.size();
        }
        std::wstring part = wide.substr(start, end - start);
        // Empty parts, "." and "..", and a drive such as "C:" are copied as they stand. A part
        // with a wildcard must not be looked up, since the search would put the first matching
        // name in its place.
        const bool plain = !part.empty() && part != L"." && part != L".." && part.back() != L':' &&
                           part.find_first_of(L"*?") == std::wstring::npos;
        if (plain) {
            WIN32_FIND_DATAW found{};
            // The prefix already holds the corrected parts with their separators, so each lookup
            // searches the directory found so far.
            HANDLE search = FindFirstFileW((resolved + part).c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                // This is the long name on disk, so a short 8.3 name is replaced too. When the
                // lookup fails the typed part stays, which lets the path of a file yet to be
                // created pass through.
                part = found.cFileName;
                FindClose(search);
            }
        }
        resolved += part;
        if (end < wide.size()) {
            resolved += L'\\';
        }
        start = end + 1;
    }
    return codePageText(resolved);
}

// The counterpart of dosCodeOfSystemError for errors that the C library reports in errno; here too
// an unlisted value becomes 5.
uint16_t dosErrorCode(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return 0;
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EBADF:
            return 6;
        case ENOMEM:
            return 8;
        case ENOSPC:
        case EIO:
        case EFBIG:
            return 101;
        default:
            return 5;
    }
}

// Returns the free bytes, at most INT32_MAX, or -1 when the system gives no answer.
int32_t freeDiskSpace(const std::string& path) {
    std::string target = path;
    const DWORD attributes = attributesOf(target);
    // The system wants a directory, so for a file, or for a name that does not exist yet, the
    // directory part is asked about.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        target = directoryOf(target);
    }
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(widePath(target).c_str(), &available, nullptr, nullptr)) {
        return -1;
    }
    // The result has 32 bits: 3 GB free is reported as 2147483647 instead of wrapping to a
    // negative number, which would look like the failure value.
    return available.QuadPart > INT32_MAX ? INT32_MAX : static_cast<int32_t>(available.QuadPart);
}

void deleteFile(const std::string& path, std::source_location where) {
    if (!DeleteFileW(widePath(path).c_str())) {
        // The error is fetched first because the calls that spell and note the path may replace
        // it.
        const DWORD error = GetLastError();
        noteFailedPath(spelled(path));
        runTimeError(dosCodeOfSystemError(error), where);
    }
}

// Returns 0 and a table index in handle, or an error code with handle at -1. The mode is turned
// into access, disposition and flags, the path's attributes are checked, and only then is the file
// opened and entered in the table.
uint16_t openFileHandle(const std::string& path, OpenMode mode, int& handle) {
    checkPendingSignal();
    // Set before the first return, so that a failed open leaves a number that fileOf refuses.
    handle = -1;
    if (path.empty()) {
        noteFailedPath(path);
        return 2;
    }
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end,
    // so a record is never written over another. CREATE_NEW never replaces
    // anything, a name that differs only in case included (the system
    // compares names without case).
    DWORD access = GENERIC_READ;
    // The default suits the modes that need an existing file; if it is missing, the open fails
    // with 2.
    DWORD disposition = OPEN_EXISTING;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (mode) {
        case OpenMode::read:
            break;
        case OpenMode::append:
            access = FILE_APPEND_DATA | SYNCHRONIZE;
            break;
        case OpenMode::create:
            access = GENERIC_WRITE;
            // An existing file is emptied, unlike with appendOrCreate, which keeps the content and
            // adds to it.
            disposition = CREATE_ALWAYS;
            break;
        case OpenMode::appendOrCreate:
            access = FILE_APPEND_DATA | SYNCHRONIZE;
            disposition = OPEN_ALWAYS;
            break;
        case OpenMode::createNew:
            access = GENERIC_WRITE;
            disposition = CREATE_NEW;
            // A link that holds the name is not followed, so it counts as a name already taken
            // even when its target is missing.
            flags |= FILE_FLAG_OPEN_REPARSE_POINT;
            break;
        case OpenMode::appendNoFollow:
            access = FILE_APPEND_DATA | SYNCHRONIZE;
            flags |= FILE_FLAG_OPEN_REPARSE_POINT;
            break;
    }
    // Directories are sorted out before the open, since the system would report them as a refused
    // access and createNew could not tell that the name is taken.
    const DWORD attributes = attributesOf(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (mode == OpenMode::createNew) {
            // A taken name is an expected answer for createNew, so no failed path is noted;
            // replaceFileContents reacts to 80 by trying another name.
            return 80;
        }
        noteFailedPath(spelled(path));
        return 5;
    }
    // The flag set above would open the link itself, so an existing link is refused here with 5.
    if (mode == OpenMode::appendNoFollow && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        noteFailedPath(spelled(path));
        return 5;
    }
    // Sharing all three ways lets other programs read, write, rename or delete the file while it
    // is open here.
    HANDLE opened =
        CreateFileW(widePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, flags, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            return 80;
        }
        noteFailedPath(spelled(path));
        return dosCodeOfSystemError(error);
    }
    size_t slot = 0;
    // The lowest free slot is taken: with 0, 1 and 2 in use and 1 closed, the next open returns 1.
    // A number kept after its close may therefore name a different file later.
    while (slot < openFiles.size() && openFiles[slot].handle != INVALID_HANDLE_VALUE) {
        ++slot;
    }
    if (slot == openFiles.size()) {
        openFiles.emplace_back();
    }
    openFiles[slot] = {opened, spelled(path)};
    handle = static_cast<int>(slot);
    noteFailedPath("");
    return 0;
}

// Reads from the current position. The end of the file is the result 0 with count 0, so callers
// must look at count as well as at the code.
uint16_t readFileHandle(int handle, char* buffer, size_t size, size_t& count) {
    checkPendingSignal();
    count = 0;
    const OpenedFile* file = fileOf(handle);
    if (file == nullptr) {
        return 6;
    }
    // The system's count has 32 bits, so one call asks for at most 0x40000000 bytes (1 GB). A
    // larger request comes back short and the caller has to read on.
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!ReadFile(file->handle, buffer, wanted, &got, nullptr)) {
        const DWORD error = GetLastError();
        // A pipe whose writer has closed its end reports a broken pipe; that is the normal end of
        // its data.
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
            return 0;
        }
        noteFailedHandle(handle);
        return error == ERROR_INVALID_HANDLE ? 6 : 100;
    }
    count = got;
    return 0;
}

// Reads at a given offset and leaves the position used by readFileHandle and writeFileHandle where
// it was.
uint16_t readFileHandleAt(int handle, int64_t offset, char* buffer, size_t size, size_t& count) {
    count = 0;
    const OpenedFile* file = fileOf(handle);
    if (file == nullptr) {
        return 6;
    }
    // A read at an offset moves the position of a handle that is not
    // overlapped: it is put back afterwards.
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(file->handle, zero, &position, FILE_CURRENT)) {
        noteFailedHandle(handle);
        return 100;
    }
    OVERLAPPED at{};
    const auto from = static_cast<uint64_t>(offset < 0 ? 0 : offset);
    // The offset travels in two 32-bit halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1. A
    // negative offset was raised to 0 above.
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    const BOOL read = ReadFile(file->handle, buffer, wanted, &got, &at);
    // Kept now, because moving the position back can replace the last error.
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    SetFilePointerEx(file->handle, position, nullptr, FILE_BEGIN);
    // With an explicit offset, a read at or past the end fails with ERROR_HANDLE_EOF; it is
    // reported as success with no bytes.
    if (!read && error != ERROR_HANDLE_EOF) {
        noteFailedHandle(handle);
        return 100;
    }
    count = got;
    return 0;
}

// Writes everything or returns an error; after an error, part of the data may already be in the
// file. A size of 0 succeeds without calling the system.
uint16_t writeFileHandle(int handle, const char* data, size_t size) {
    checkPendingSignal();
    const OpenedFile* file = fileOf(handle);
    if (file == nullptr) {
        return 6;
    }
    // The system may take less than was offered, and one call offers at most 1 GB, so 3 GB needs
    // at least three rounds.
    while (size > 0) {
        const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD put = 0;
        // A call that succeeds but writes nothing counts as a failure, since the loop would
        // otherwise make no progress.
        if (!WriteFile(file->handle, data, wanted, &put, nullptr) || put == 0) {
            const DWORD error = GetLastError();
            noteFailedHandle(handle);
            return error == ERROR_INVALID_HANDLE ? 6 : 101;
        }
        data += put;
        size -= put;
    }
    return 0;
}

// The offset counts from the start of the file. A position past the end is accepted, and the file
// grows only when something is written there.
uint16_t seekFileHandle(int handle, int64_t offset) {
    const OpenedFile* file = fileOf(handle);
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (file != nullptr && SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN)) {
        return 0;
    }
    const DWORD error = GetLastError();
    noteFailedHandle(handle);
    // For an unknown number no system call was made, so the fetched error means nothing and 6 is
    // returned instead.
    return file == nullptr ? 6 : dosCodeOfSystemError(error);
}

// Returns -1 on failure, because 0 is the valid size of an empty file.
int64_t fileHandleSize(int handle) {
    const OpenedFile* file = fileOf(handle);
    LARGE_INTEGER size{};
    return file != nullptr && GetFileSizeEx(file->handle, &size) ? size.QuadPart : -1;
}

// Sets the length to size; a size beyond the present end makes the file longer.
uint16_t truncateFileHandle(int handle, int64_t size) {
    const OpenedFile* file = fileOf(handle);
    if (file == nullptr) {
        return 6;
    }
    LARGE_INTEGER zero{}, position{}, to{};
    to.QuadPart = size;
    SetFilePointerEx(file->handle, zero, &position, FILE_CURRENT);
    // SetEndOfFile cuts at the current position, so the position has to move there first and is
    // put back afterwards. If the file became shorter, the restored position may lie past its new
    // end.
    const bool cut = SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN) && SetEndOfFile(file->handle);
    // Fetched before the position is restored, which could replace the error. It is used only when
    // the cut failed.
    const DWORD error = GetLastError();
    SetFilePointerEx(file->handle, position, nullptr, FILE_BEGIN);
    if (cut) {
        return 0;
    }
    noteFailedHandle(handle);
    return dosCodeOfSystemError(error);
}

uint16_t closeFileHandle(int handle) {
    OpenedFile* file = fileOf(handle);
    if (file == nullptr) {
        return 6;
    }
    const bool closed = CloseHandle(file->handle) != 0;
    // The path is noted while the entry still holds it. The entry is then reset even after a
    // failed close, so closing the same number again returns 6.
    if (!closed) {
        noteFailedHandle(handle);
    }
    *file = OpenedFile{};
    return closed ? 0 : 101;
}

bool directoryExists(const std::string& directory) {
    // An empty name stands for the current directory.
    const DWORD attributes = attributesOf(directory.empty() ? std::string(".") : directory);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The system tells write permission only by trying: a file of a fresh name
// is made and removed at once.
bool directoryWritable(const std::string& directory) {
    if (!directoryExists(directory)) {
        return false;
    }
    std::string prefix = directory.empty() ? std::string(".\\") : directory;
    // "DATA" becomes "DATA\", but "C:" is left alone: "C:\" would mean the root, not the current
    // directory of that drive.
    if (prefix.back() != '/' && prefix.back() != '\\' && prefix.back() != ':') {
        prefix += '\\';
    }
    // The process number and the milliseconds since the system started keep the name apart from
    // those of other runs. If it exists all the same, CREATE_NEW fails and leaves that file alone.
    const std::string probe = prefix + "qlm-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(GetTickCount64()) + ".tmp";
    // The system deletes the file when its handle is closed, so no separate delete is needed and
    // nothing stays behind if the program ends early.
    HANDLE made = CreateFileW(widePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (made == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(made);
    return true;
}

// Reads the size from the directory information without opening the file. An empty path, a missing
// file and a directory all give -1.
int64_t fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(widePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return -1;
    }
    // The two halves form one 64-bit number: high 1 and low 5 make 4294967301.
    return static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

// A link is not plain even when it leads to a regular file, which is why replaceFileContents
// resolves the link before asking.
bool isPlainRegularFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ==
               0;
}

bool pathIsTaken(const std::string& path) {
    // Directories count as well, and so does a link whose target is missing, since the attributes
    // are those of the link itself.
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

// Compares what the system knows of the two files, not their names, so different spellings, links
// and hard links to one file are recognised. If either cannot be opened the answer is false, even
// for two equal names.
bool sameFile(const std::string& first, const std::string& second) {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        // Access 0 asks only for information and needs no right to read the content;
        // FILE_FLAG_BACKUP_SEMANTICS allows directories to be opened too.
        HANDLE opened =
            CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            return false;
        }
        const bool known = GetFileInformationByHandle(opened, &info) != 0;
        CloseHandle(opened);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION one{}, other{};
    // A file index is unique only within its volume, so the volume's serial number has to match as
    // well.
    return !first.empty() && !second.empty() && identity(first, one) && identity(second, other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

DateOfToday currentDate() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The day of the week counts from 0 for Sunday.
    return {now.wYear, now.wMonth, now.wDay, now.wDayOfWeek};
}

TimeOfDay currentTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The last field is in hundredths of a second: 987 milliseconds become 98.
    return {now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

// Creates the directory and any missing ones above it, calling itself for the parent first: for
// "C:\A\B" it makes "C:\A", then "C:\A\B". A directory that already exists is a success with made
// left false.
uint16_t makeDirectories(const std::string& path, bool& made) {
    made = false;
    std::string target = spelled(path);
    // Trailing separators go, so "C:\DATA\" becomes "C:\DATA", but the roots "\" and "C:\" are
    // kept. Testing for "\" alone is enough because spelled has already turned each "/" into it.
    while (target.size() > 1 && target.back() == '\\' && target[target.size() - 2] != ':') {
        target.pop_back();
    }
    const DWORD attributes = attributesOf(target);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Something other than a directory holds the name, so nothing can be made there.
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : 5;
    }
    const size_t slash = target.find_last_of('\\');
    // The climb stops below a root: in "C:\A" the separator follows ":", and in "\A" it is the
    // first character.
    if (slash != std::string::npos && slash > 0 && target[slash - 1] != ':') {
        // The parent's result is dropped, so made tells only whether the last directory is new.
        bool above = false;
        if (uint16_t result = makeDirectories(target.substr(0, slash), above); result != 0) {
            return result;
        }
    }
    if (!CreateDirectoryW(widePath(target).c_str(), nullptr)) {
        const DWORD error = GetLastError();
        // Another program may have made the directory since the check above; the goal is reached,
        // but made stays false.
        return error == ERROR_ALREADY_EXISTS ? 0 : dosCodeOfSystemError(error);
    }
    made = true;
    return 0;
}

// Returns once the system has passed its buffered data to the disk. This must come before the
// close, which gives up the handle.
uint16_t syncFileHandle(int handle) {
    const OpenedFile* file = fileOf(handle);
    if (file == nullptr) {
        return 6;
    }
    return FlushFileBuffers(file->handle) ? 0 : 101;
}

// The final path of an open handle, without the "\\?\" the system puts
// before it.
std::string finalPathOf(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    // On success the length excludes the closing zero; when the buffer is too small it is the size
    // needed, zero included. A length that reaches the buffer's size therefore means a second
    // call.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    }
    // Covers a failed call and a path that grew between the two calls.
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    buffer.resize(length);
    // The longer prefix is tested first because it also begins with the shorter one.
    // "\\?\UNC\srv\share\a" becomes "\\srv\share\a", and "\\?\C:\a" becomes "C:\a".
    if (buffer.starts_with(L"\\\\?\\UNC\\")) {
        buffer = L"\\\\" + buffer.substr(8);
    } else if (buffer.starts_with(L"\\\\?\\")) {
        buffer = buffer.substr(4);
    }
    return codePageText(buffer);
}

// Returns the file a link finally leads to, the path unchanged when it is no link, or an empty
// string when nothing is there or the link's target cannot be opened.
std::string linkTarget(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    // Without FILE_FLAG_OPEN_REPARSE_POINT the system follows the link to its end, so the handle
    // belongs to the target and its final path is the answer.
    HANDLE opened =
        CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return {};
    }
    const std::string target = finalPathOf(opened);
    CloseHandle(opened);
    return target;
}

// Windows files keep no POSIX permission bits; what a file's attributes
// say (read-only, hidden) goes with the name it is given.
uint16_t copyFileMode(const std::string& /*from*/, int handle) {
    // Only the handle number is checked.
    return fileOf(handle) == nullptr ? 6 : 0;
}

FileIdentity fileIdentity(const std::string& path) {
    FileIdentity identity;
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return identity;
    }
    // From here on something is known to exist. A directory or a link returns with present set but
    // regular left as it was, so device and inode count only when regular is true.
    identity.present = true;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) !=
        0) {
        return identity;
    }
    // Here a link is not followed, unlike in sameFile, so the identity belongs to the name itself.
    HANDLE opened = CreateFileW(
        widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (opened != INVALID_HANDLE_VALUE && GetFileInformationByHandle(opened, &info)) {
        identity.regular = true;
        identity.device = info.dwVolumeSerialNumber;
        identity.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
    if (opened != INVALID_HANDLE_VALUE) {
        CloseHandle(opened);
    }
    return identity;
}

// The text goes to a new file beside the one a link names, reaches the
// disk and takes the name in one MoveFileEx; the old content stays whole
// on any failure.
uint16_t replaceFileContents(const std::string& path, const std::string& text) {
    const std::string target = linkTarget(path);
    if (target.empty() || !isPlainRegularFile(target)) {
        // Nothing at the path, or a link leading nowhere, gives 2; a directory or anything else
        // that is no plain file gives 5. The file must therefore exist already.
        return target.empty() ? 2 : 5;
    }
    std::string temporary;
    int handle = -1;
    // Starting with the code for a taken name lets the loop run its first round.
    uint16_t result = 80;
    for (int attempt = 0; attempt < 100 && result == 80; ++attempt) {
        // For "C:\A.TXT" and process 1234 the names are "C:\A.TXT.1234-0", then "C:\A.TXT.1234-1".
        // Only 80 leads to another try; any other result ends the loop. Staying in the target's
        // directory keeps the later rename within one volume.
        temporary = target + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        result = openFileHandle(temporary, OpenMode::createNew, handle);
    }
    if (result != 0) {
        return result;
    }
    result = writeFileHandle(handle, text.data(), text.size());
    if (result == 0) {
        // The data must be on the disk before the rename, or a power failure could leave the
        // target's name on unfinished content.
        result = syncFileHandle(handle);
    }
    // The file is closed whatever happened before, so that its table slot is freed. An earlier
    // error is kept, and the result of the close counts only when all went well.
    if (const uint16_t closed = closeFileHandle(handle); result == 0) {
        result = closed;
    }
    if (result == 0) {
        result = renameFile(temporary, target);
    }
    if (result != 0) {
        // This point is reached only after createNew made the file, so the delete cannot hit one
        // that was there before.
        DeleteFileW(widePath(temporary).c_str());
    }
    return result;
}

// MOVEFILE_WRITE_THROUGH: the call returns once the new name is on the disk.
uint16_t renameFile(const std::string& from, const std::string& to) {
    // An existing target is replaced. Copying is not allowed, so a move of a file to another
    // volume fails instead of turning into a slow copy that could stop halfway.
    if (!MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return dosCodeOfSystemError(GetLastError());
    }
    return 0;
}
