/*
 * Decodes and encodes UTF-8 by hand and changes case by looking characters up in tables. The
 * strict decoder for the first character carries the rest: the single-character form adds a length
 * check, and the upper-casing of text applies it step by step along the string. No state is kept
 * between calls.
 */
#include "unicode/unicode_text.h"

#include "unicode/case_tables.h"

#include <algorithm>
#include <cstdint>

namespace pressiva::unicode {
namespace {

constexpr char32_t MAX_CODE_POINT = 0x10ffff;
constexpr char32_t FIRST_SURROGATE = 0xd800;
constexpr char32_t LAST_SURROGATE = 0xdfff;

// A binary search, so `table` must be sorted by ascending `from`. lower_bound() stops at the first
// entry not below `c`, which may belong to a later character, hence the second comparison; end()
// means no mapping.
template <typename Table> auto find_mapping(const Table& table, char32_t c) {
    const auto found =
        std::lower_bound(table.begin(), table.end(), c,
                         [](const auto& entry, char32_t key) { return entry.from < key; });
    return found != table.end() && found->from == c ? found : table.end();
}

template <typename Table> char32_t map_simple(const Table& table, char32_t c) {
    const auto found = find_mapping(table, c);
    return found != table.end() ? found->to : c;
}

} // namespace

std::optional<DecodedCharacter> decode_first_utf8_character(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // Plain char may be signed, and a byte such as 0xc3 would then turn negative and spoil the
    // comparisons and shifts.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0; // below this the sequence is an overlong form
    if (lead < 0x80) {
        return DecodedCharacter{lead, 1};
    }
    // The high bits of the lead byte give the length and its low bits begin the code point. A
    // continuation byte (0x80 to 0xbf) or a byte from 0xf8 up fits no branch and is refused.
    if ((lead & 0xe0) == 0xc0) {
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
    // Must precede the loop, which reads `length` bytes without checking the end again.
    if (text.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: for 0xc3 0x9f, the lead leaves 3, and (3 << 6) |
        // 0x1f gives 0xdf, "ß".
        code = (code << 6) | (byte(i) & 0x3f);
    }
    // 0xc0 0x80, for example, decodes to 0, which is below 0x80 and thus refused as overlong.
    if (code < smallest || code > MAX_CODE_POINT ||
        (code >= FIRST_SURROGATE && code <= LAST_SURROGATE)) {
        return std::nullopt;
    }
    return DecodedCharacter{code, length};
}

std::optional<char32_t> decode_single_utf8_character(std::string_view text) {
    const std::optional<DecodedCharacter> first = decode_first_utf8_character(text);
    if (!first || first->length != text.size()) {
        return std::nullopt;
    }
    return first->code;
}

std::string encode_utf8(char32_t c) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (c < 0x80) {
        return {byte(c)};
    }
    if (c < 0x800) {
        return {byte(0xc0 | (c >> 6)), byte(0x80 | (c & 0x3f))};
    }
    // U+20AC takes this branch and becomes 0xe2 0x82 0xac.
    if (c < 0x10000) {
        return {byte(0xe0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3f)), byte(0x80 | (c & 0x3f))};
    }
    return {byte(0xf0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3f)), byte(0x80 | ((c >> 6) & 0x3f)),
            byte(0x80 | (c & 0x3f))};
}

char32_t to_lower(char32_t c) {
    return map_simple(tables::SIMPLE_LOWER, c);
}

char32_t to_upper(char32_t c) {
    return map_simple(tables::SIMPLE_UPPER, c);
}

std::string to_upper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::optional<DecodedCharacter> decoded = decode_first_utf8_character(text);
        if (!decoded) {
            // Copies and skips just one byte, so the loop still advances and a valid character
            // right after the bad byte is converted.
            out += text.front();
            text.remove_prefix(1);
            continue;
        }
        // Asked first, because to_upper(char32_t) can return only one character and would leave
        // "ß" without its "SS".
        if (const auto special = find_mapping(tables::SPECIAL_UPPER, decoded->code);
            special != tables::SPECIAL_UPPER.end()) {
            for (std::size_t i = 0; i < special->length; ++i) {
                out += encode_utf8(special->to[i]);
            }
        } else {
            out += encode_utf8(to_upper(decoded->code));
        }
        text.remove_prefix(decoded->length);
    }
    return out;
}

} // namespace pressiva::unicode
