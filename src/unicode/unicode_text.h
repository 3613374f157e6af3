#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 text and the case of its characters, as the Unicode Character Database defines them.
// Free of any toolkit, so that the keyboard, the engine and the window all agree on it.
namespace pressiva::unicode {

// A character decoded from UTF-8 and the number of bytes it took.
struct DecodedCharacter {
    char32_t code = 0;
    std::size_t length = 0;
};

// The well-formed UTF-8 character at the start of `text`; nothing when `text` is empty or does
// not start with one (overlong forms, surrogates, truncated sequences, values above U+10FFFF).
std::optional<DecodedCharacter> decode_first_utf8_character(std::string_view text);

// The code point of `text` when it is exactly one well-formed UTF-8 character; nothing for
// empty text, several characters, or bytes that are not UTF-8.
std::optional<char32_t> decode_single_utf8_character(std::string_view text);

// The UTF-8 bytes of code point `c` (assumed valid: at most U+10FFFF and not a surrogate).
std::string encode_utf8(char32_t c);

// The simple lower-case and upper-case forms of `c` (one character each); a character without
// one comes back unchanged.
char32_t to_lower(char32_t c);
char32_t to_upper(char32_t c);

// `text` (UTF-8) in upper case, with the mappings that hold in every language, including those
// to several characters ("ß" becomes "SS"). Bytes that are not UTF-8 are kept as they are.
std::string to_upper(std::string_view text);

} // namespace pressiva::unicode
