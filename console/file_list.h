// Lists of files matching a wildcard path, and the file copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct FileEntry {
    uint8_t attributes = 0;
    uint32_t timeStamp = 0;
    int32_t size = 0;
    std::string path;  // directory part of the pattern + name
    bool isEnd = false;
};

// Every file matching the pattern, sorted, followed by the end entry whose
// path is the pattern's directory part.
std::vector<FileEntry> listFiles(const std::string& pattern);
int countFiles(const std::string& pattern);
// The directory part of a path: up to and including its last "/", "\" or ":".
std::string directoryPart(const std::string& path);
// Copies source to target (a target ending in a separator gets the source's
// name); false without a message when the source is missing, space lacks or
// the target cannot be opened in targetMode (createNew: only a new file).
bool copyFile(const std::string& source, const std::string& target, OpenMode targetMode = OpenMode::create);
// Writes the bytes as a new file that never replaces an existing one nor
// follows a link; false without a message when space lacks or the file
// cannot be created.
bool writeNewFile(const std::string& target, std::string_view bytes);
// The whole content of a file, as bytes; false when it cannot be opened or
// read (a missing file included).
bool readFileBytes(const std::string& path, std::string& bytes);
