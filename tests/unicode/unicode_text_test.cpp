/*
 * Table-driven checks of decoding a single UTF-8 character and of changing case. The decoder gives
 * a code point or nothing, to_lower maps one code point to one, and to_upper maps a whole UTF-8
 * string whose length may change. The case table joins them: each text goes to to_upper as it is,
 * and through the decoder to reach to_lower.
 */
#include "unicode/unicode_text.h"

#include <gtest/gtest.h>

namespace pressiva::unicode {
namespace {

TEST(DecodeSingleUtf8Character, DecodesEachSequenceLength) {
    // The multi-byte rows are the lowest and highest code points of each length. For example, df
    // bf gives 0x1f << 6 | 0x3f = 0x7ff, the last value that fits two bytes.
    const std::pair<const char*, char32_t> cases[] = {
        {"a", U'a'},
        {"\xc2\x80", 0x80},
        {"\xdf\xbf", 0x7ff},
        {"\xe0\xa0\x80", 0x800},
        {"\xef\xbf\xbf", 0xffff},
        {"\xf0\x90\x80\x80", 0x10000},
        {"\xf4\x8f\xbf\xbf", 0x10ffff},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(decode_single_utf8_character(text), code) << text;
    }
}

TEST(DecodeSingleUtf8Character, RefusesMalformedOrSeveralCharacters) {
    // An overlong form spends more bytes than its value needs: c1 bf would give 0x7f, which fits
    // one byte, and e0 9f bf would give 0x7ff, which fits two. The bytes ed a0 80 would give
    // 0xd800, the first surrogate. In the last row f8 would lead five bytes, while UTF-8 ends at
    // four.
    const char* const cases[] = {
        "",                 // nothing
        "ab",               // two characters
        "\xc3\xa9\xc3\xa9", // two characters
        "\x80",             // continuation byte first
        "\xc3",             // truncated
        "\xe2\x82",         // truncated
        "\xc3\x28",         // bad continuation
        "\xc1\xbf",         // overlong
        "\xe0\x9f\xbf",     // overlong
        "\xf0\x8f\xbf\xbf", // overlong
        "\xed\xa0\x80",     // surrogate
        "\xf4\x90\x80\x80", // above U+10FFFF
        "\xf8\x88\x80\x80\x80",
    };
    for (const char* text : cases) {
        // PrintToString escapes the malformed bytes, so a failure message stays readable.
        EXPECT_EQ(decode_single_utf8_character(text), std::nullopt) << testing::PrintToString(text);
    }
}

TEST(ToLower, MapsCapitalsAtTheEdgesOfEachBlock) {
    // Neighbours guard against mapping by plain ranges. × lies among the Latin-1 capitals, where
    // adding 0x20 would give ÷. Capitals are even at Ā (U+0100) but odd at Ĺ (U+0139), and Ÿ
    // (U+0178) goes back to U+00FF.
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'[', U'['}, {U'a', U'a'},   {U'1', U'1'},   {U'À', U'à'},
        {U'Ö', U'ö'}, {U'×', U'×'}, {U'Ø', U'ø'}, {U'Þ', U'þ'},   {U'ß', U'ß'},   {U'Ā', U'ā'},
        {U'ā', U'ā'}, {U'İ', U'i'}, {U'ı', U'ı'}, {U'Ĺ', U'ĺ'},   {U'ň', U'ň'},   {U'Ÿ', U'ÿ'},
        {U'Ž', U'ž'}, {U'Ά', U'ά'}, {U'Ώ', U'ώ'}, {U'Α', U'α'},   {U'Σ', U'σ'},   {U'Ϋ', U'ϋ'},
        {U'Ѐ', U'ѐ'}, {U'А', U'а'}, {U'Я', U'я'}, {U'я', U'я'},   {U'Ґ', U'ґ'},   {U'Ա', U'ա'},
        {U'Ạ', U'ạ'}, {U'Ỹ', U'ỹ'}, {U'ẞ', U'ß'}, {U'Ａ', U'ａ'}, {U'字', U'字'},
    };
    for (const auto& [capital, small] : cases) {
        EXPECT_EQ(to_lower(capital), small) << "U+" << std::hex << static_cast<unsigned>(capital);
    }
}

TEST(CaseMappings, FollowTheUnicodeData) {
    // The upper case is a string because one character can become two, while the lower case is
    // always one code point. That is why İ gives a bare i, without the combining dot of the full
    // Unicode mapping.
    const struct {
        const char* text;
        const char* upper; // to_upper of the text
        char32_t lower;    // to_lower of its one character
    } cases[] = {
        {"a", "A", U'a'},
        {"Q", "Q", U'q'},
        {"\u1ea1", "\u1ea0", U'\u1ea1'}, // ạ Ạ: Vietnamese
        {"\u1ea0", "\u1ea0", U'\u1ea1'},
        {"\u03c2", "\u03a3", U'\u03c2'}, // ς: final sigma has the capital of σ
        {"\u03a3", "\u03a3", U'\u03c3'}, // Σ lowers to the ordinary σ
        {"\u00df", "SS", U'\u00df'},     // ß: two letters in upper case
        {"\u1e9e", "\u1e9e", U'\u00df'}, // ẞ
        {"\ufb01", "FI", U'\ufb01'},     // ﬁ ligature
        {"\u0149", "\u02bcN", U'\u0149'},
        {"\u0131", "I", U'\u0131'},                  // dotless i
        {"\u0130", "\u0130", U'i'},                  // İ
        {"\u01c5", "\u01c4", U'\u01c6'},             // ǅ: title case
        {"\u10d0", "\u1c90", U'\u10d0'},             // Georgian
        {"\U00010428", "\U00010400", U'\U00010428'}, // Deseret, beyond the BMP
        {"\u0561", "\u0531", U'\u0561'},             // Armenian
        {"\uff41", "\uff21", U'\uff41'},             // full-width
        // Characters without a case.
        {"1", "1", U'1'},
        {"/", "/", U'/'},
        {"\u20ac", "\u20ac", U'\u20ac'}, // €
        {"\u5b57", "\u5b57", U'\u5b57'}, // 字
        {"\U0001f600", "\U0001f600", U'\U0001f600'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(to_upper(std::string_view(c.text)), c.upper);
        // The result is dereferenced unchecked, so every row must hold exactly one well-formed
        // character.
        EXPECT_EQ(to_lower(*decode_single_utf8_character(c.text)), c.lower);
    }
}

TEST(CaseMappings, UpperCasesWholeNamesAndKeepsBytesThatAreNotUtf8) {
    EXPECT_EQ(to_upper(std::string_view("ctrl+\u00df")), "CTRL+SS");
    EXPECT_EQ(to_upper(std::string_view("page up")), "PAGE UP");
    EXPECT_EQ(to_upper(std::string_view("\xc3")), "\xc3"); // truncated
    // The literal is split because a is a hex digit and would otherwise join the \xa1 escape.
    // Decoded leniently, c1 a1 would be 0x61, the letter a; the bytes must survive while the real
    // a after them is still capitalised.
    EXPECT_EQ(to_upper(std::string_view("\xc1\xa1"
                                        "a")),
              "\xc1\xa1"
              "A"); // overlong
    EXPECT_EQ(to_upper(std::string_view("")), "");
}

} // namespace
} // namespace pressiva::unicode
