// The UTF-8 forms of the line starts, watched pairs and stop mark that the
// line scans look for, made from their Shift-JIS forms by the converter's
// table of code points.
#include "console/utf8_line_forms.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/run_config.h"
#include "platform/platform.h"

namespace {

// What a character CP932 cannot hold, or a broken one, converts to.
constexpr std::string_view kStandIn = "〓";
constexpr unsigned kStandInCode =
    static_cast<unsigned>(static_cast<uint8_t>(kStandIn[0])) << 8 | static_cast<uint8_t>(kStandIn[1]);
constexpr unsigned kBasicPlane = 0x10000;

constexpr bool isSurrogate(unsigned code) {
    return code >= 0xD800 && code <= 0xDFFF;
}

// The Shift-JIS character a code point of the basic plane converts to
// (ASCII as it stands, the stand-in for none).
unsigned shiftJisOf(const uint16_t* table, unsigned code) {
    if (code < 0x80) {
        return code;
    }
    return table[code] != 0 ? table[code] : kStandInCode;
}

// The UTF-8 bytes of a code point of the basic plane; returns their number.
size_t utf8Of(unsigned code, std::array<uint8_t, 3>& bytes) {
    if (code < 0x80) {
        bytes[0] = static_cast<uint8_t>(code);
        return 1;
    }
    if (code < 0x800) {
        bytes[0] = static_cast<uint8_t>(0xC0 | code >> 6);
        bytes[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
        return 2;
    }
    bytes[0] = static_cast<uint8_t>(0xE0 | code >> 12);
    bytes[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 3;
}

// How many code points convert to a Shift-JIS character (2 for two or
// more), and the first of them.
struct Sources {
    unsigned count;
    unsigned first;
};

// The code points of the basic plane that convert to each Shift-JIS
// character (a byte, or a pair as its lead byte times 256 and its trail),
// from one look through the table: how many (2 for two or more) and the
// first, and the others of the few characters with more than one (the
// two-way ones), each with its character. The stand-in, which every code
// point without a character converts to, is answered apart.
struct SourceIndex {
    std::vector<uint8_t> count;
    std::vector<uint16_t> first;
    std::vector<std::pair<uint16_t, uint16_t>> others;
};

const SourceIndex& sourceIndex() {
    static const SourceIndex index = [] {
        const uint16_t* table = shiftJisOfCodePoints();
        SourceIndex made{std::vector<uint8_t>(kBasicPlane), std::vector<uint16_t>(kBasicPlane), {}};
        for (unsigned code = 0; code < 0x80; ++code) {
            made.count[code] = 1;
            made.first[code] = static_cast<uint16_t>(code);
        }
        // 0 in the table stands for none: NUL comes from NUL alone.
        for (unsigned code = 0x80; code < kBasicPlane; ++code) {
            const unsigned character = table[code];
            if (character == 0) {
                continue;
            }
            if (made.count[character] == 0) {
                made.count[character] = 1;
                made.first[character] = static_cast<uint16_t>(code);
            } else {
                made.count[character] = 2;
                made.others.emplace_back(static_cast<uint16_t>(character), static_cast<uint16_t>(code));
            }
        }
        return made;
    }();
    return index;
}

Sources sourcesOf(unsigned character) {
    if (character == kStandInCode) {
        return Sources{2, 0};
    }
    const SourceIndex& index = sourceIndex();
    return Sources{index.count[character], index.first[character]};
}

// Hands each code point from 0x80 on that converts to the character to visit.
template <typename Visit>
void forEachSourceAbove127(unsigned character, const Visit& visit) {
    const SourceIndex& index = sourceIndex();
    if (index.count[character] != 0 && index.first[character] >= 0x80) {
        visit(unsigned{index.first[character]});
    }
    if (index.count[character] > 1) {
        for (const auto& [of, code] : index.others) {
            if (of == character) {
                visit(unsigned{code});
            }
        }
    }
}

// The UTF-8 form of a Shift-JIS text each of whose characters one code
// point alone converts to; empty where a character has none or several.
std::string utf8FormOf(std::string_view text) {
    std::string utf8;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto first = static_cast<uint8_t>(text[at]);
        unsigned character = first;
        if (isShiftJisLead(first) && at + 1 < text.size()) {
            character = unsigned{first} << 8 | static_cast<uint8_t>(text[++at]);
        }
        const Sources sources = sourcesOf(character);
        if (sources.count != 1) {
            return {};
        }
        std::array<uint8_t, 3> bytes{};
        utf8.append(reinterpret_cast<const char*>(bytes.data()), utf8Of(sources.first, bytes));
    }
    return utf8;
}

}  // namespace

// The marks of the UTF-8 pairs that may begin a line whose Shift-JIS form
// begins with a marked pair: an ASCII byte is itself and takes the first
// Shift-JIS byte of what follows it; a longer character is told by its
// first two bytes; a broken one converts to the stand-in.
LineStarts utf8FormOfStarts(const LineStarts& starts) {
    LineStarts utf8;
    utf8.anyColoured_ = starts.anyColoured_;
    utf8.marksAny_ = starts.marksAny_;
    utf8.shiftJisForm_ = &starts;
    if (!starts.marksAny_) {
        return utf8;
    }
    const uint16_t* table = shiftJisOfCodePoints();
    // The first Shift-JIS bytes that a UTF-8 sequence led by each byte
    // converts to, in the words of a row of marks; every byte above ASCII
    // may begin a broken one.
    using Row = std::array<uint64_t, 4>;
    static const std::unique_ptr<std::array<Row, 256>> kFirstBytes = [table] {
        // Noted a byte each first, which needs no word read again.
        auto seen = std::make_unique<std::array<std::array<bool, 256>, 256>>();
        for (unsigned byte = 0; byte < 256; ++byte) {
            (*seen)[byte][byte < 0x80 ? byte : kStandInCode >> 8] = true;
        }
        for (unsigned code = 0x80; code < kBasicPlane; ++code) {
            const unsigned lead = code < 0x800 ? 0xC0 | code >> 6 : 0xE0 | code >> 12;
            const unsigned character = shiftJisOf(table, code);
            (*seen)[lead][character >= 0x100 ? character >> 8 : character] = true;
        }
        auto rows = std::make_unique<std::array<Row, 256>>();
        for (unsigned byte = 0; byte < 256; ++byte) {
            for (unsigned first = 0; first < 256; ++first) {
                (*rows)[byte][first / 64] |= static_cast<uint64_t>((*seen)[byte][first]) << (first % 64);
            }
        }
        return rows;
    }();
    const auto derive = [table, &utf8](const LineStarts::Marks& marks, LineStarts::Marks& derived,
                                       LineStarts::Marks* firstCodes) {
        // The marks of the pairs that begin with first, as a row.
        const auto row = [&marks](unsigned first) {
            return Row{marks[first * 4], marks[first * 4 + 1], marks[first * 4 + 2], marks[first * 4 + 3]};
        };
        const auto rowMarked = [&row](unsigned first) {
            const Row words = row(first);
            return (words[0] | words[1] | words[2] | words[3]) != 0;
        };
        const auto set = [](LineStarts::Marks& into, unsigned at) {
            into[at / 64] |= uint64_t{1} << (at % 64);
        };
        for (unsigned first = 0; first < 0x80; ++first) {
            const Row words = row(first);
            for (unsigned second = 0; second < 256 && rowMarked(first); ++second) {
                const Row& bytes = (*kFirstBytes)[second];
                if (((bytes[0] & words[0]) | (bytes[1] & words[1]) | (bytes[2] & words[2]) |
                     (bytes[3] & words[3])) != 0) {
                    utf8.set(derived, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
                }
            }
        }
        const bool standIn = LineStarts::isSet(marks, kStandInCode);
        if (standIn) {
            for (unsigned first = 0x80; first < 256; ++first) {
                for (unsigned second = 0; second < 256; ++second) {
                    utf8.set(derived, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
                }
            }
        }
        // The Shift-JIS characters a line may begin with: a pair as marked,
        // a single byte when any pair it begins is.
        LineStarts::Marks characters = marks;
        for (unsigned word = 0; word < 4; ++word) {
            characters[word] = 0;
            for (unsigned bit = 0; bit < 64; ++bit) {
                characters[word] |= static_cast<uint64_t>(rowMarked(word * 64 + bit)) << bit;
            }
        }
        const auto markSource = [&utf8, &derived, firstCodes, &set](unsigned code) {
            const bool three = code >= 0x800;
            utf8.set(derived, static_cast<uint8_t>(three ? 0xE0 | code >> 12 : 0xC0 | code >> 6),
                     static_cast<uint8_t>(0x80 | ((three ? code >> 6 : code) & 0x3F)));
            if (firstCodes != nullptr && three) {
                set(*firstCodes, code);
            }
        };
        if (LineStarts::isSet(characters, kStandInCode)) {
            // Every code point without a character converts to the stand-in.
            for (unsigned code = 0x80; code < kBasicPlane; ++code) {
                const unsigned character = table[code] != 0 ? table[code] : kStandInCode;
                if (LineStarts::isSet(characters, character)) {
                    markSource(code);
                }
            }
        } else {
            // The code points of the few characters marked, from the index.
            for (unsigned word = 0; word < characters.size(); ++word) {
                for (uint64_t bits = characters[word]; bits != 0; bits &= bits - 1) {
                    forEachSourceAbove127(word * 64 + static_cast<unsigned>(std::countr_zero(bits)),
                                          markSource);
                }
            }
        }
        // Three bytes that are no character (too long a form of a smaller
        // one) convert to the stand-in.
        for (unsigned code = 0; code < 0x800 && firstCodes != nullptr && standIn; ++code) {
            set(*firstCodes, code);
        }
    };
    derive(starts.marks_, utf8.marks_, &utf8.firstCodes_);
    if (std::ranges::any_of(starts.colouredMarks_, [](uint64_t word) { return word != 0; })) {
        derive(starts.colouredMarks_, utf8.colouredMarks_, nullptr);
    }
    return utf8;
}

bool LineStarts::beginsInUtf8(const char* data) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // The Shift-JIS of the character of three bytes at from, or 0 when they
    // are none (which the marks have answered for).
    const auto threeBytes = [bytes](size_t from) -> unsigned {
        const unsigned lead = bytes[from];
        if (lead < 0xE0 || lead > 0xEF || (bytes[from + 1] & 0xC0U) != 0x80 ||
            (bytes[from + 2] & 0xC0U) != 0x80) {
            return 0;
        }
        const unsigned code =
            (lead & 0x0FU) << 12 | (bytes[from + 1] & 0x3FU) << 6 | (bytes[from + 2] & 0x3FU);
        if (code < 0x800 || isSurrogate(code)) {
            return 0;
        }
        return shiftJisOf(shiftJisOfCodePoints(), code);
    };
    const Marks& marks = shiftJisForm_->marks_;
    if (bytes[0] < 0x80 && bytes[1] >= 0x80) {
        const unsigned next = threeBytes(1);
        return next < 0x100 || isSet(marks, size_t{bytes[0]} << 8 | next >> 8);
    }
    if (bytes[0] >= 0x80) {
        return true;
    }
    const size_t pair = pairOf(data[0], data[1]);
    return pair != kColourPair || anyColoured_ || isSet(colouredMarks_, pairOf(data[2], data[3]));
}

const LineStarts& utf8StartsOf(const LineStarts& starts) {
    static std::vector<std::pair<const LineStarts*, std::unique_ptr<LineStarts>>> made;
    for (const auto& [of, utf8] : made) {
        if (of == &starts) {
            return *utf8;
        }
    }
    made.emplace_back(&starts, std::make_unique<LineStarts>(utf8FormOfStarts(starts)));
    return *made.back().second;
}

Utf8Pair utf8PairOf(BytePair pair) {
    static std::vector<std::pair<BytePair, Utf8Pair>> made;
    for (const auto& [of, utf8] : made) {
        if (of.before == pair.before && of.byte == pair.byte) {
            return utf8;
        }
    }
    const auto before = static_cast<uint8_t>(pair.before);
    const auto byte = static_cast<uint8_t>(pair.byte);
    const unsigned character = isShiftJisLead(before) ? unsigned{before} << 8 | byte : byte;
    Utf8Pair utf8{pair, true};
    if (const Sources sources = sourcesOf(character); character != kStandInCode && sources.count == 1) {
        std::array<uint8_t, 3> bytes{};
        if (const size_t length = utf8Of(sources.first, bytes); length > 1) {
            utf8 = Utf8Pair{
                BytePair{static_cast<char>(bytes[length - 2]), static_cast<char>(bytes[length - 1])}, false};
        } else if (before < 0x80 && sourcesOf(before).count == 1) {
            // Two bytes of ASCII that no other code point gives stand as
            // they are.
            utf8.everyLine = false;
        }
    }
    made.emplace_back(pair, utf8);
    return utf8;
}

bool utf8StopLead(char& lead) {
    // The ':' and the character after it.
    const std::string form = utf8FormOf(kPageStopMark.substr(1, 3));
    if (form.empty()) {
        return false;
    }
    lead = form[1];
    return true;
}

namespace {

// The texts of a page prompt in UTF-8: the stop mark, then the others;
// none where one of them has no single UTF-8 form.
std::vector<std::string> utf8PagePromptTexts() {
    std::vector<std::string> texts{utf8FormOf(kPageStopMark)};
    std::ranges::transform(kPageMoreMarks, std::back_inserter(texts), utf8FormOf);
    if (std::ranges::any_of(texts, [](const std::string& text) { return text.empty(); })) {
        texts.clear();
    }
    return texts;
}

}  // namespace

Utf8PagePrompt utf8PagePrompt(std::string_view line) {
    static const std::vector<std::string> kTexts = utf8PagePromptTexts();
    // A UTF-8 byte converts to two Shift-JIS bytes at most (a broken one to
    // the stand-in): a line of half the longest kept converts whole, so
    // every text found in its bytes is in the line as read, and no other.
    if (kTexts.empty() || line.size() > kMaxLine / 2) {
        return Utf8PagePrompt::unknown;
    }
    const auto holds = [line](const std::string& text) { return line.find(text) != std::string_view::npos; };
    return holds(kTexts[0]) && std::any_of(kTexts.begin() + 1, kTexts.end(), holds) ? Utf8PagePrompt::yes
                                                                                    : Utf8PagePrompt::no;
}
