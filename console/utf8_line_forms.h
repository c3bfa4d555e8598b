// The UTF-8 forms of what the line scans look for, for a capture read as
// UTF-8 where it stands: the starts of the texts a scan keeps, the pairs it
// watches and the first byte of the page prompt's stop mark. Each is made
// from its Shift-JIS form by the table of the one converter, so that every
// line the scans would look at in the capture saved in Shift-JIS is looked
// at in the UTF-8 one too.
#pragma once

#include "console/line_mark_types.h"
#include "console/text_file.h"

// The starts of the UTF-8 lines that may convert to a line beginning with
// a text of starts; made once for each set of starts and kept by its
// address (every set of starts is a constant of the program).
const LineStarts& utf8StartsOf(const LineStarts& starts);

// What a scan looks for in UTF-8 for a watched pair: the last two bytes of
// the one code point that converts to the character the pair's second byte
// ends (begun by the first when that is a lead byte). A line that converts
// to one holding the character holds them. Where no such pair can be told
// (several code points convert to the character, or none), everyLine: every
// line is to be looked at.
struct Utf8Pair {
    BytePair pair;
    bool everyLine;
};
Utf8Pair utf8PairOf(BytePair pair);

// The first byte in UTF-8 of the character after the ':' of the page
// prompt's stop mark; false when that character or the ':' may come from
// more than one code point, where no one byte tells a stop mark.
bool utf8StopLead(char& lead);

// Whether a line of a capture read as UTF-8 where it stands is a page
// prompt, told from its own bytes as isPagePrompt tells it of the line
// converted: yes or no, or unknown where the bytes cannot tell (a line long
// enough to be cut when converted, or a character of the prompt's texts
// that more than one code point converts to).
enum class Utf8PagePrompt { no, yes, unknown };
Utf8PagePrompt utf8PagePrompt(std::string_view line);
