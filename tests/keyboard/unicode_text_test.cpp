/*
 * Checks the decoding of a text that must be exactly one UTF-8 character, and the mapping of
 * capitals to small letters. Both are driven by tables whose values sit at the edges of ranges,
 * where a wrong bound shows first.
 */
#include "keyboard/unicode_text.h"

#include <gtest/gtest.h>

namespace pressiva::keyboard {
namespace {

TEST(DecodeSingleUtf8Character, DecodesEachSequenceLength) {
    // From two bytes on, the pairs are the smallest and largest code of each length: C2 80 is 2 *
    // 64 + 0 = 0x80, and DF BF is 31 * 64 + 63 = 0x7ff.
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
    // Overlong means that a shorter sequence exists: E0 9F BF would give 0x7ff, which fits in two
    // bytes. ED A0 80 would give the surrogate U+D800. The last entry starts with a byte that
    // begins no UTF-8 sequence.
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
        EXPECT_EQ(decode_single_utf8_character(text), std::nullopt) << testing::PrintToString(text);
    }
}

TEST(ToLower, MapsCapitalsAtTheEdgesOfEachBlock) {
    // Neighbours without a small form must stay as they are: '[' follows 'Z', and '×' lies between
    // 'Ö' and 'Ø'. 'Ÿ' becomes 'ÿ', which lies in an earlier block, so a fixed offset does not fit
    // everywhere.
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

} // namespace
} // namespace pressiva::keyboard
