// What a capture log's first Japanese text tells of its set and its line
// ends, and the opening of a capture for reading through the conversion.
#include "console/capture_encoding.h"

#include <memory>

#include "console/utf8_line_forms.h"

CaptureReading captureReading;

namespace {

// The bytes judged: a quarter MiB from the first block that holds a byte
// above ASCII, enough Japanese that no text of another set passes for it.
constexpr size_t kSample = 262144;
constexpr size_t kBlock = 65536;

// The bytes of text up to and including its last ASCII byte (none when it
// holds none).
size_t throughLastAscii(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && static_cast<uint8_t>(text[end - 1]) >= 0x80) {
        --end;
    }
    return end;
}

std::string plainName(std::string_view name) {
    std::string plain;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ') {
            continue;
        }
        plain += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return plain;
}

}  // namespace

bool encodingOfName(std::string_view name, TextEncoding& encoding) {
    const std::string plain = plainName(name);
    if (plain == "SJIS" || plain == "SHIFTJIS" || plain == "CP932" || plain == "MS932") {
        encoding = TextEncoding::shiftJis;
    } else if (plain == "UTF8") {
        encoding = TextEncoding::utf8;
    } else if (plain == "EUCJP" || plain == "EUC") {
        encoding = TextEncoding::eucJp;
    } else {
        return false;
    }
    return true;
}

std::string encodingName(const CaptureReading& reading) {
    switch (reading.encoding) {
        case TextEncoding::utf8:
            return reading.byteOrderMark ? "UTF-8 (BOM 付き)" : "UTF-8";
        case TextEncoding::eucJp:
            return "EUC-JP";
        case TextEncoding::shiftJis:
            break;
    }
    return "Shift-JIS";
}

std::string unknownEncodingLine(const CaptureReading& reading) {
    if (reading.unknownName.empty()) {
        return {};
    }
    return "  \x1b[31mLOG文字コード の " + reading.unknownName +
           " という文字コードはわかりません。キャプチャログの中身から決めます。\x1b[m";
}

void learnCaptureEncoding(const std::string& path, std::string_view namedSet) {
    captureReading = CaptureReading{};
    captureReading.path = path;
    int handle = -1;
    if (openFileHandle(path, OpenMode::read, handle) != 0) {
        return;
    }
    auto sample = std::make_unique_for_overwrite<char[]>(kSample);
    size_t held = 0;
    bool begun = false;  // a block with a byte above ASCII was met
    bool first = true;
    // The sample is weighed once as it grows, up to the byte after its last
    // ASCII byte: no character of either set runs on past an ASCII byte, so
    // the pieces weigh as the whole would. weighed is where the next begins.
    EncodingEvidence sofar;
    size_t weighed = 0;
    const auto weighedWhole = [&sample, &held, &weighed, &sofar] {
        EncodingEvidence whole = sofar;
        weighEncoding(whole, std::string_view(sample.get() + weighed, held - weighed));
        return whole;
    };
    for (;;) {
        size_t count = 0;
        if (readFileHandle(handle, sample.get() + held, std::min(kBlock, kSample - held), count) != 0 ||
            count == 0) {
            break;
        }
        const std::string_view block(sample.get() + held, count);
        if (first && block.starts_with(kUtf8ByteOrderMark)) {
            captureReading.byteOrderMark = true;
        }
        first = false;
        captureReading.joinsReturns =
            captureReading.joinsReturns || block.find("\r\r\n") != std::string_view::npos;
        if (!begun) {
            EncodingEvidence evidence;
            weighEncoding(evidence, block);
            begun = evidence.nonAscii;
        }
        // A block of ASCII alone gives way to the next.
        held = begun ? held + count : 0;
        if (held == kSample) {
            break;
        }
        // A text that is neither UTF-8 nor EUC-JP, as a Shift-JIS capture
        // shows within its first Japanese, needs no more of its bytes.
        if (begun) {
            const std::string_view rest(sample.get() + weighed, held - weighed);
            const size_t pieces = throughLastAscii(rest);
            weighEncoding(sofar, rest.substr(0, pieces));
            weighed += pieces;
            if (const EncodingEvidence whole = weighedWhole(); !whole.utf8Valid && !whole.eucJpValid) {
                break;
            }
        }
    }
    closeFileHandle(handle);
    const EncodingEvidence evidence = weighedWhole();
    captureReading.encoding = captureReading.byteOrderMark ? TextEncoding::utf8 : encodingOf(evidence);
    if (TextEncoding named{}; encodingOfName(namedSet, named)) {
        captureReading.encoding = named;
    } else if (!namedSet.empty()) {
        captureReading.unknownName = namedSet;
    }
    captureReading.byteOrderMark =
        captureReading.byteOrderMark && captureReading.encoding == TextEncoding::utf8;
    // CR CR LF line ends, which join into one, are left to the block
    // conversion.
    captureReading.inPlace = captureReading.encoding == TextEncoding::utf8 && !captureReading.joinsReturns &&
                             utf8StopLead(captureReading.stopLead);
}

IoResult openCaptureRead(TextFile& file) {
    const IoResult result = openRead(file);
    if (result == 0 && captureReading.converts() && file.path == captureReading.path) {
        file.conversion = &captureReading;
    }
    return result;
}
