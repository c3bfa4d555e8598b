// Names of characters, looked up in the Unicode character database that
// the unicode-data package installs; without it only the code point is given.
#include "tools/edit/edit_names.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Where the database may be; QLM_UNICODE_DATA overrides (the tests use it).
std::string databasePath() {
    const char* path = std::getenv("QLM_UNICODE_DATA");
    if (path != nullptr)
        return path;
    return "/usr/share/unicode/UnicodeData.txt";
}

// The code point as "1F600" (at least four hexadecimal digits).
std::string hex(char32_t codePoint) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(codePoint));
    return buffer;
}

// The name from the database: field 2 of the code point's line; ranges
// ("<CJK Ideograph, First>" ... "Last>") give the derived ideograph names.
std::string nameOf(char32_t codePoint) {
    std::ifstream database(databasePath());
    std::string line;
    char32_t rangeStart = 0;
    bool inRange = false;
    std::string rangeName;
    while (std::getline(database, line)) {
        size_t semicolon = line.find(';');
        if (semicolon == std::string::npos)
            continue;
        char32_t value = static_cast<char32_t>(std::strtoul(line.substr(0, semicolon).c_str(), nullptr, 16));
        size_t end = line.find(';', semicolon + 1);
        std::string name = line.substr(semicolon + 1, end - semicolon - 1);
        if (name.size() > 8 && name.ends_with(", First>")) {
            rangeStart = value;
            rangeName = name;
            inRange = true;
            continue;
        }
        if (inRange && name.ends_with(", Last>")) {
            inRange = false;
            if (codePoint >= rangeStart && codePoint <= value) {
                if (rangeName.starts_with("<CJK Ideograph"))
                    return "CJK UNIFIED IDEOGRAPH-" + hex(codePoint);
                return "";
            }
            continue;
        }
        if (value == codePoint)
            return name.starts_with("<") ? "" : name;
        if (value > codePoint)
            return "";
    }
    return "";
}

}  // namespace

std::string describeCodePoint(char32_t codePoint) {
    std::string text = "U+" + hex(codePoint);
    std::string name = nameOf(codePoint);
    if (!name.empty())
        text += " " + name;
    return text;
}
