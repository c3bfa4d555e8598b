// Words of a /bin/sh command: a value quoted when the shell would read more
// than its bytes in it, a path always quoted and spelled with "/".
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

// A byte that /bin/sh reads as more than itself: blanks and control bytes,
// quotes, the escape, expansions, operators, globbing and comments.
bool isSpecialToShell(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F ||
           std::string_view(" \"'`$\\|&;<>()*?[]#~").find(byte) != std::string_view::npos;
}

}  // namespace

// Single-quoted when it holds a special byte, a quote inside written as '\''.
std::string commandProcessorWord(const std::string& value) {
    if (std::none_of(value.begin(), value.end(), isSpecialToShell)) {
        return value;
    }
    std::string quoted = "'";
    for (char byte : value) {
        quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    }
    return quoted + "'";
}

// Single quotes, each quote written as '\'', each "\" as "/".
std::string commandProcessorPath(const std::string& path) {
    std::string word = "'";
    for (char c : path) {
        if (c == '\\') {
            word += '/';
        } else if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

// As /bin/sh reads it: single quotes keep every byte, double quotes all but
// an escaped "\"", "\\", "$" or "`", and a "\" outside quotes keeps the byte
// after it.
std::string firstCommandWord(const std::string& command) {
    std::string word;
    char quote = 0;
    for (size_t at = 0; at < command.size(); ++at) {
        const char byte = command[at];
        const bool last = at + 1 == command.size();
        if (quote == '\'') {
            if (byte == '\'') {
                quote = 0;
            } else {
                word += byte;
            }
        } else if (quote == '"') {
            if (byte == '"') {
                quote = 0;
            } else if (byte == '\\' && !last &&
                       std::string_view("\"\\$`").find(command[at + 1]) != std::string_view::npos) {
                word += command[++at];
            } else {
                word += byte;
            }
        } else if (byte == ' ' || byte == '\t') {
            break;
        } else if (byte == '\'' || byte == '"') {
            quote = byte;
        } else if (byte == '\\' && !last) {
            word += command[++at];
        } else {
            word += byte;
        }
    }
    return word;
}
