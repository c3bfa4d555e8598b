// The character set and line ends of a capture log, found from its bytes
// (or named for the net) once a connection, and the opening of a capture
// that is read through the conversion to Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/text_file.h"
#include "platform/platform.h"

struct CaptureReading {
    std::string path;
    TextEncoding encoding = TextEncoding::shiftJis;
    bool byteOrderMark = false;  // UTF-8 that begins with EF BB BF
    bool joinsReturns = false;   // CR CR LF line ends, each read as one
    std::string unknownName;     // a LOG文字コード value that names no set
    // UTF-8 read where it stands: the offsets are those of the file, and
    // each line is converted as it is taken; the scans look for the UTF-8
    // forms of what they look for (console/utf8_line_forms.h), the stop
    // mark by stopLead. Other captures are converted a block at a time.
    bool inPlace = false;
    char stopLead = kStopLead;
    // Places where the block conversion can start afresh, met as it went: the
    // offset in the converted text and the offset in the file.
    std::vector<std::pair<int64_t, int64_t>> restarts;
    [[nodiscard]] bool converts() const {
        return encoding != TextEncoding::shiftJis || byteOrderMark || joinsReturns;
    }
};

// The capture log of the connection.
extern CaptureReading captureReading;

// The set a QLM.DEF value names ("SJIS", "UTF-8", "EUC-JP" and their usual
// spellings, without regard to case); false for any other value, which
// leaves the set to the capture's bytes.
bool encodingOfName(std::string_view name, TextEncoding& encoding);
// The name of the set as the program says it.
std::string encodingName(const CaptureReading& reading);
// The line that tells of a LOG文字コード value naming no set; empty when the
// value was known or not given.
std::string unknownEncodingLine(const CaptureReading& reading);
// Finds the set and the line ends of the capture at path from its first
// Japanese text; a set named for the net is taken instead of the one found.
void learnCaptureEncoding(const std::string& path, std::string_view namedSet);
// openRead of a file bound to the capture log, read through the conversion
// when the capture is not plain Shift-JIS with CR LF or LF line ends.
IoResult openCaptureRead(TextFile& file);
