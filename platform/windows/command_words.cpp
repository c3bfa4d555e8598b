// Words of a command for the Windows command processor: a value in double
// quotes when the processor would read more than its bytes in it, a path
// always in double quotes and spelled with "\".
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

// A byte that cmd.exe reads as more than itself: blanks and control bytes,
// quotes, its operators and escape, expansions and separators.
bool isSpecialToCommandProcessor(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7F ||
           std::string_view(" \"&|<>^()%!,;=").find(byte) != std::string_view::npos;
}

// The value between double quotes; a double quote, which no name of the
// system holds, is left out.
std::string quoted(const std::string& value) {
    std::string word = "\"";
    for (char byte : value) {
        if (byte != '"') {
            word += byte;
        }
    }
    return word + "\"";
}

}  // namespace

std::string commandProcessorWord(const std::string& value) {
    return std::none_of(value.begin(), value.end(), isSpecialToCommandProcessor) ? value : quoted(value);
}

std::string commandProcessorPath(const std::string& path) {
    std::string spelled = path;
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    return quoted(spelled);
}

// As the command processor reads a program's name: double quotes group
// blanks and are taken off; a "\" is a separator like any other byte.
std::string firstCommandWord(const std::string& command) {
    std::string word;
    bool quoted = false;
    for (char byte : command) {
        if (byte == '"') {
            quoted = !quoted;
        } else if ((byte == ' ' || byte == '\t') && !quoted) {
            break;
        } else {
            word += byte;
        }
    }
    return word;
}
