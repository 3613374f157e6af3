/*
 * Converts between UTF-8 and code points and lowers the case of letters without a Unicode library.
 * Decoding reads the length from the lead byte, gathers six bits from each further byte and then
 * rejects values that the length or Unicode does not allow; encoding splits the bits the same way
 * and checks nothing. Lowering tries three constant tables in turn and takes the first match, so
 * the tables must not overlap. The functions share no mutable state.
 */
#include "keyboard/unicode_text.h"

#include <array>
#include <cstdint>

namespace pressiva::keyboard {
namespace {

constexpr char32_t MAX_CODE_POINT = 0x10ffff;
constexpr char32_t FIRST_SURROGATE = 0xd800;
constexpr char32_t LAST_SURROGATE = 0xdfff;

// A block of capitals whose small letters lie at a fixed distance.
struct OffsetRange {
    char32_t first;
    char32_t last;
    char32_t offset;
};
// Bounds are inclusive. The multiplication sign 0x00d7 is left out between the Latin rows, since
// adding 0x20 would turn it into the division sign 0x00f7.
constexpr std::array OFFSET_RANGES = std::to_array<OffsetRange>({
    {U'A', U'Z', 0x20},
    {0x00c0, 0x00d6, 0x20}, // À..Ö
    {0x00d8, 0x00de, 0x20}, // Ø..Þ
    {0x0388, 0x038a, 0x25}, // Έ..Ί
    {0x038e, 0x038f, 0x3f}, // Ύ, Ώ
    {0x0391, 0x03a1, 0x20}, // Α..Ρ
    {0x03a3, 0x03ab, 0x20}, // Σ..Ϋ
    {0x0400, 0x040f, 0x50}, // Ѐ..Џ
    {0x0410, 0x042f, 0x20}, // А..Я
    {0x0531, 0x0556, 0x30}, // Armenian
    {0xff21, 0xff3a, 0x20}, // full-width Ａ..Ｚ
});

// A block where capitals and small letters alternate, the capital on the even (or odd) code.
struct AlternatingRange {
    char32_t first;
    char32_t last;
    bool capital_is_even;
};
// A new range begins where the parity flips: 0x0136 is a capital on an even code, 0x0139 one on an
// odd code, and 0x0138 between them has no partner.
constexpr std::array ALTERNATING_RANGES = std::to_array<AlternatingRange>({
    {0x0100, 0x012f, true},  // Ā..į
    {0x0132, 0x0137, true},  // Ĳ..ķ
    {0x0139, 0x0148, false}, // Ĺ..ň
    {0x014a, 0x0177, true},  // Ŋ..ŷ
    {0x0179, 0x017e, false}, // Ź..ž
    {0x0460, 0x0481, true},  // historic Cyrillic
    {0x048a, 0x04bf, true},  // Cyrillic for other languages
    {0x04c1, 0x04ce, false},
    {0x04d0, 0x052f, true},
    {0x1e00, 0x1e95, true}, // Latin extended additional
    {0x1ea0, 0x1eff, true}, // Vietnamese
});

struct SinglePair {
    char32_t capital;
    char32_t small;
};
// Capitals whose small letter fits neither pattern. They sit in gaps of the ranges above; a range
// widened over one would match first and hide its entry here.
constexpr std::array SINGLE_PAIRS = std::to_array<SinglePair>({
    {0x0130, U'i'},   // İ
    {0x0178, 0x00ff}, // Ÿ
    {0x0386, 0x03ac}, // Ά
    {0x038c, 0x03cc}, // Ό
    {0x04c0, 0x04cf}, // Ӏ
    {0x1e9e, 0x00df}, // ẞ
});

} // namespace

std::optional<char32_t> decode_single_utf8_character(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Goes through an unsigned type because char may be signed, and a negative byte would break
    // the comparisons and masks below.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0; // below this the sequence is an overlong form
    if (lead < 0x80) {
        length = 1;
        code = lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
        smallest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
        smallest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the loop, so byte(i) stays inside the text; it refuses both truncated
    // sequences and trailing characters.
    if (text.size() != length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return std::nullopt;
        }
        // For the bytes C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9, é.
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // The bytes C0 80 decode to 0, below the 0x80 that two bytes must reach, so this overlong form
    // is refused.
    if (code < smallest || code > MAX_CODE_POINT ||
        (code >= FIRST_SURROGATE && code <= LAST_SURROGATE)) {
        return std::nullopt;
    }
    return code;
}

std::string encode_utf8(char32_t c) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (c < 0x80) {
        return {byte(c)};
    }
    if (c < 0x800) {
        return {byte(0xc0 | (c >> 6)), byte(0x80 | (c & 0x3f))};
    }
    if (c < 0x10000) {
        // The euro sign 0x20AC becomes E2 82 AC: the top four bits, then six, then six.
        return {byte(0xe0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3f)), byte(0x80 | (c & 0x3f))};
    }
    return {byte(0xf0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3f)), byte(0x80 | ((c >> 6) & 0x3f)),
            byte(0x80 | (c & 0x3f))};
}

char32_t to_lower(char32_t c) {
    for (const OffsetRange& range : OFFSET_RANGES) {
        if (c >= range.first && c <= range.last) {
            return c + range.offset;
        }
    }
    for (const AlternatingRange& range : ALTERNATING_RANGES) {
        if (c >= range.first && c <= range.last) {
            const bool is_even = c % 2 == 0;
            // 0x0139 is odd in a range with odd capitals, so it becomes 0x013A; 0x013A itself
            // fails the test and stays.
            return is_even == range.capital_is_even ? c + 1 : c;
        }
    }
    for (const SinglePair& pair : SINGLE_PAIRS) {
        if (c == pair.capital) {
            return pair.small;
        }
    }
    return c;
}

} // namespace pressiva::keyboard
