// The output stage between the program's texts and the screen: the escape
// filter, NO_COLOR and TERM=dumb, and the locale's character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the escape filter lets through, and where it stands in the bytes
// seen so far; a sequence or a double-byte character may arrive over two
// writes.
struct ScreenFilter {
    enum class State : uint8_t {
        text,
        trail,
        escape,
        escapeIntermediate,
        controlSequence,
        string,
        stringEscape
    };
    bool colours = true;  // SGR sequences pass
    bool escapes = true;  // any escape sequence passes
    State state = State::text;
    char lead = 0;          // a lead byte waiting for its trail byte
    std::string sequence;   // the control sequence read so far
    bool overlong = false;  // the control sequence outgrew sequence
};

// Appends to shown the bytes of text that may reach the screen. Only SGR
// (ESC [ ... m), erase (J, K) and cursor position and movement (H, f, A to D)
// sequences pass; every other escape, control or string sequence and every
// control byte but BEL, BS, TAB, LF and CR is dropped, and so is a lead byte
// of 0x81 to 0x9F (an 8-bit control) that no trail byte follows. A lead byte
// at the end is held until its trail byte.
void filterScreenText(ScreenFilter& filter, std::string_view text, std::string& shown);
// The filter for the environment: NO_COLOR set and not empty drops SGR,
// TERM=dumb every escape sequence.
ScreenFilter screenFilterForEnvironment();
// Sends every console text through the filter and the locale conversion.
void startScreenOutput();
// Standard output as one-shot output (--help, --version, -L) from here on:
// as the screen, but colours and the bell only when it is a terminal.
void startOneShotOutput();
// Writes text to standard error as one-shot output is written: filtered,
// colours and the bell only on a terminal, in the locale's character set.
void writeErrorText(std::string_view text);
