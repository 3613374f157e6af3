#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pressiva::keyboard {

// The code point of `text` when it is exactly one well-formed UTF-8 character; nothing for
// empty text, several characters, or bytes that are not UTF-8 (overlong forms, surrogates,
// truncated sequences, values above U+10FFFF).
std::optional<char32_t> decode_single_utf8_character(std::string_view text);

// The UTF-8 bytes of code point `c` (assumed valid: at most U+10FFFF and not a surrogate).
std::string encode_utf8(char32_t c);

// The simple lower-case form of `c` for the Latin, Greek, Cyrillic and Armenian alphabets and
// the full-width Latin letters; any other character comes back unchanged. Enough for the
// letters printed on keyboards without pulling in a Unicode library.
char32_t to_lower(char32_t c);

} // namespace pressiva::keyboard
