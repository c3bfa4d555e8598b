// Lists of files matching a wildcard path, and the file copy with its
// free-space check.
#include "console/file_list.h"

#include <climits>

#include "platform/platform.h"

namespace {

// Turns wildcard searches into lists or counts, and moves whole files through the platform's
// handle calls in blocks. A search runs from findFirstFile through findNextFile to closeSearch,
// with one SearchRecord carrying its state; entryOf turns that record into a list entry, and
// directoryPart supplies the path prefix that the record's bare name lacks. Both writers check
// free space before they open the target. What fails before writing starts returns false, while a
// failure after that goes to runTimeError.
constexpr size_t kCopyBlock = 32768;
constexpr uint8_t kArchive = 0x20;

bool isSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

FileEntry entryOf(const std::string& directory, const SearchRecord& record) {
    FileEntry entry;
    entry.attributes = record.attribute;
    entry.timeStamp = record.timeStamp;
    // Sizes above INT32_MAX are capped, so a 3,000,000,000-byte file is listed as 2147483647
    // rather than as a negative number.
    entry.size = record.size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(record.size);
    entry.path = directory + record.name;
    return entry;
}

}  // namespace

std::string directoryPart(const std::string& path) {
    // Counting i from size down to 1 and reading i - 1 keeps the unsigned index from wrapping, and
    // an empty path skips the loop. "C:\DATA\A.TXT" gives "C:\DATA\", "A:X" gives "A:".
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            return path.substr(0, i);
        }
    }
    return "";
}

std::vector<FileEntry> listFiles(const std::string& pattern) {
    std::string directory = directoryPart(pattern);
    std::vector<FileEntry> entries;
    SearchRecord record;
    for (uint16_t found = findFirstFile(pattern, kArchive, record); found == 0;
         found = findNextFile(record)) {
        entries.push_back(entryOf(directory, record));
    }
    closeSearch(record);
    // The end entry is added even when nothing matched, so the list is never empty and its last
    // element has isEnd set.
    FileEntry end;
    end.path = directory;
    end.isEnd = true;
    entries.push_back(end);
    return entries;
}

int countFiles(const std::string& pattern) {
    int count = 0;
    SearchRecord record;
    for (uint16_t found = findFirstFile(pattern, kArchive, record); found == 0;
         found = findNextFile(record)) {
        ++count;
    }
    closeSearch(record);
    return count;
}

bool copyFile(const std::string& source, const std::string& target, OpenMode targetMode) {
    SearchRecord record;
    // The search serves as the existence test and also fetches the size for the space check below.
    uint16_t found = findFirstFile(source, kArchive, record);
    closeSearch(record);
    if (found != 0) {
        return false;
    }
    std::string targetPath = target;
    if (!targetPath.empty() && (targetPath.back() == '\\' || targetPath.back() == '/')) {
        // The source's name is what follows its directory part: "A:\X\F.TXT" copied to "B:\Y\"
        // becomes "B:\Y\F.TXT".
        targetPath += source.substr(directoryPart(source).size());
    }
    int32_t space = freeDiskSpace(directoryPart(targetPath).empty() ? "." : directoryPart(targetPath));
    // A negative answer is refused first, since cast to unsigned it would pass for a huge free
    // space. The unsigned comparison also refuses sources above INT32_MAX bytes.
    if (space < 0 || static_cast<uint32_t>(space) < record.size) {
        return false;
    }
    int input = -1, output = -1;
    if (openFileHandle(source, OpenMode::read, input) != 0) {
        return false;
    }
    if (openFileHandle(targetPath, targetMode, output) != 0) {
        closeFileHandle(input);
        return false;
    }
    std::string block(kCopyBlock, '\0');
    for (;;) {
        size_t count = 0;
        uint16_t result = readFileHandle(input, block.data(), block.size(), count);
        // A successful read of no bytes is the end of the file; an empty source thus leaves an
        // empty target.
        if (result == 0 && count == 0) {
            break;
        }
        if (result == 0) {
            result = writeFileHandle(output, block.data(), count);
        }
        if (result != 0) {
            // No half copy is left behind under the target's name.
            truncateFileHandle(output, 0);
            closeFileHandle(output);
            closeFileHandle(input);
            // Read and write errors share this exit. Both handles are closed by now and the loop
            // has no break here, so runTimeError must not return.
            runTimeError(result);
        }
    }
    closeFileHandle(input);
    // The target's close is checked because a write error may surface only there; the source was
    // just read, so its result is dropped.
    uint16_t closed = closeFileHandle(output);
    if (closed != 0) {
        runTimeError(closed);
    }
    return true;
}

bool writeNewFile(const std::string& target, std::string_view bytes) {
    int32_t space = freeDiskSpace(directoryPart(target).empty() ? "." : directoryPart(target));
    if (space < 0 || static_cast<size_t>(space) < bytes.size()) {
        return false;
    }
    int output = -1;
    if (openFileHandle(target, OpenMode::createNew, output) != 0) {
        return false;
    }
    if (uint16_t result = writeFileHandle(output, bytes.data(), bytes.size()); result != 0) {
        // No half file is left behind under the target's name.
        truncateFileHandle(output, 0);
        closeFileHandle(output);
        runTimeError(result);
    }
    if (uint16_t closed = closeFileHandle(output); closed != 0) {
        runTimeError(closed);
    }
    return true;
}

bool readFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    int input = -1;
    if (openFileHandle(path, OpenMode::read, input) != 0) {
        return false;
    }
    std::string block(kCopyBlock, '\0');
    uint16_t result = 0;
    // count starts at 1 just to enter the loop; each read then replaces it. After a failed read,
    // bytes keeps the blocks read before it.
    for (size_t count = 1; result == 0 && count != 0;) {
        result = readFileHandle(input, block.data(), block.size(), count);
        if (result == 0) {
            bytes.append(block.data(), count);
        }
    }
    closeFileHandle(input);
    return result == 0;
}
