// Removal of escape sequences and control bytes from text copied out of a
// capture, and the test of a file name taken from one.
#pragma once

#include <string>
#include <string_view>

// The text without its escape sequences (CSI, string sequences such as OSC,
// and the short ESC sequences) and without its other control bytes: every
// byte below 0x20 but TAB, CR and LF, DEL, and a byte of 0x80-0x9F that
// begins no Shift-JIS double-byte character (an 8-bit control such as
// 0x9B). Every other byte stays. A sequence never runs past a line end, so
// a line gives the same result alone or in a file.
std::string withoutControls(std::string_view text);
// Whether a file name taken from a capture is a plain name that leads
// nowhere but to a file of that name: no directory separator ("/" or "\"),
// no "..", and no control byte (one below 0x20, TAB included, DEL, or a
// byte of 0x80-0x9F that begins no double-byte character). A "\" that is
// the trail byte of a double-byte character is part of it.
bool isPlainFileName(std::string_view name);
