// The output stage between the program's texts and the screen. A capture
// comes from a remote host, so only what a host screen needs reaches the
// terminal: a title, a device-status query or a charset shift from a capture
// would act on the user's terminal. The program's own texts use only what
// passes, so every text takes the same way.
#include "console/screen_output.h"

#include "platform/platform.h"

namespace {

using State = ScreenFilter::State;

// Longer control sequences are dropped whole; nothing that passes is near it.
constexpr size_t kSequenceLimit = 32;

ScreenFilter screenFilter;

bool isLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool isTrailByte(uint8_t c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

// The control bytes a screen needs: BEL, BS, TAB, LF, CR.
bool isScreenControl(uint8_t c) {
    return c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D;
}

// A finished control sequence (ESC [ parameters final) passes when its
// parameters are plain numbers and its final byte one of the screen's own.
bool controlSequencePasses(const ScreenFilter& filter, char final) {
    if (filter.overlong || !filter.escapes) {
        return false;
    }
    for (size_t i = 2; i < filter.sequence.size(); ++i) {
        char c = filter.sequence[i];
        if ((c < '0' || c > '9') && c != ';') {
            return false;
        }
    }
    if (final == 'm') {
        return filter.colours;
    }
    switch (final) {
        case 'J':
        case 'K':
        case 'H':
        case 'f':
        case 'A':
        case 'B':
        case 'C':
        case 'D':
            return true;
        default:
            return false;
    }
}

// A byte outside any sequence.
void takeTextByte(ScreenFilter& filter, uint8_t c, std::string& shown) {
    if (c == 0x1B) {
        filter.state = State::escape;
    } else if (isLeadByte(c)) {
        filter.lead = static_cast<char>(c);
        filter.state = State::trail;
    } else if (c >= 0x20 ? c != 0x7F && c != 0x80 : isScreenControl(c)) {
        shown += static_cast<char>(c);
    }
}

// One byte; true when it is to be taken again in the state it left.
bool takeByte(ScreenFilter& filter, uint8_t c, std::string& shown) {
    switch (filter.state) {
        case State::text:
            takeTextByte(filter, c, shown);
            return false;
        case State::trail:
            filter.state = State::text;
            if (isTrailByte(c)) {
                shown += filter.lead;
                shown += static_cast<char>(c);
                return false;
            }
            // A broken pair: the lone lead byte shows as it can, and the byte
            // after it is not swallowed.
            shown += filter.lead;
            return true;
        case State::escape:
            if (c == '[') {
                filter.sequence = "\x1b[";
                filter.overlong = false;
                filter.state = State::controlSequence;
            } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
                filter.state = State::string;
            } else if (c >= 0x20 && c <= 0x2F) {
                filter.state = State::escapeIntermediate;  // charset designations
            } else if (c >= 0x30 && c <= 0x7E) {
                filter.state = State::text;
            } else if (c != 0x1B) {
                filter.state = State::text;
                return true;
            }
            return false;
        case State::escapeIntermediate:
            if (c >= 0x20 && c <= 0x2F) {
                return false;
            }
            filter.state = State::text;
            return c < 0x30 || c > 0x7E;
        case State::controlSequence:
            if (c >= 0x20 && c <= 0x3F) {
                if (filter.sequence.size() < kSequenceLimit) {
                    filter.sequence += static_cast<char>(c);
                } else {
                    filter.overlong = true;
                }
                return false;
            }
            filter.state = State::text;
            if (c >= 0x40 && c <= 0x7E) {
                if (controlSequencePasses(filter, static_cast<char>(c))) {
                    shown += filter.sequence;
                    shown += static_cast<char>(c);
                }
                return false;
            }
            return true;  // a control or text byte breaks the sequence off
        case State::string:
            // A string (title, device control) ends at ST or BEL; it is also
            // ended at a line end, so that one left open in a capture cannot
            // swallow the screens after it.
            if (c == 0x07) {
                filter.state = State::text;
            } else if (c == 0x1B) {
                filter.state = State::stringEscape;
            } else if (c == 0x0A || c == 0x0D) {
                filter.state = State::text;
                return true;
            }
            return false;
        case State::stringEscape:
            if (c == '\\') {
                filter.state = State::text;
                return false;
            }
            filter.state = State::escape;  // the ESC began the next sequence
            return true;
    }
    return false;
}

// Bytes of plain text from the start on that pass as they are: printable
// ASCII, half-width kana and complete double-byte characters. The rest goes
// byte by byte through the state machine.
size_t plainSpan(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        auto c = static_cast<uint8_t>(text[at]);
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF)) {
            ++at;
        } else if (isLeadByte(c) && at + 1 < text.size() && isTrailByte(static_cast<uint8_t>(text[at + 1]))) {
            at += 2;
        } else {
            break;
        }
    }
    return at;
}

// The stage itself: filtered, then in the locale's character set. The
// buffer is kept from write to write, as every line of a capture comes here.
void writeToScreen(std::string_view text) {
    static std::string shown;
    shown.clear();
    filterScreenText(screenFilter, text, shown);
    if (shown.empty()) {
        return;
    }
    if (consoleCharacterSet() == ConsoleCharacterSet::shiftJis) {
        consoleWriteBytes(shown);
    } else {
        consoleWriteBytes(shiftJisToConsole(shown));
    }
}

}  // namespace

void filterScreenText(ScreenFilter& filter, std::string_view text, std::string& shown) {
    size_t at = 0;
    while (at < text.size()) {
        if (filter.state == State::text) {
            size_t plain = plainSpan(text.substr(at));
            shown.append(text.substr(at, plain));
            at += plain;
            if (at == text.size()) {
                break;
            }
        }
        while (takeByte(filter, static_cast<uint8_t>(text[at]), shown)) {
        }
        ++at;
    }
}

ScreenFilter screenFilterForEnvironment() {
    ScreenFilter filter;
    filter.colours = environmentValue("NO_COLOR").empty();
    filter.escapes = environmentValue("TERM") != "dumb";
    return filter;
}

void startScreenOutput() {
    screenFilter = screenFilterForEnvironment();
    setConsoleOutputStage(writeToScreen);
}
