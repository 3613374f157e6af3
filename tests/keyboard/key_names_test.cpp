/*
 * Pins down the grammar of key names: which strings parse_key_combination splits into strokes,
 * which it refuses with a KeyboardError, and that it turns the names from key_name back into their
 * keys. Accepted and refused names are tables fed to parameterized tests; the last test walks the
 * enum instead.
 */
#include "keyboard/key_names.h"
#include "keyboard/keyboard.h"

#include <gtest/gtest.h>

namespace pressiva::keyboard {
namespace {

KeyStroke named(NamedKey key) {
    return {KeyStroke::Kind::Named, key, 0};
}
// The kind decides which of the other two fields counts; Space only fills the one a character does
// not use.
KeyStroke character(char32_t c) {
    return {KeyStroke::Kind::Character, NamedKey::Space, c};
}

struct ParseCase {
    const char* name;
    std::vector<KeyStroke> strokes;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << "'" << c.name << "'";
}

class ParseKeyCombination : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseKeyCombination, GivesTheStrokes) {
    EXPECT_EQ(parse_key_combination(GetParam().name), GetParam().strokes);
}

// Letter case and blanks around a name do not matter. A plus is the key itself where a name is due
// and a separator elsewhere: in "ctrl+++shift" the first separates, the second is the key, the
// third separates again.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseKeyCombination,
    testing::Values(
        ParseCase{"e", {character(U'e')}}, ParseCase{"E", {character(U'e')}},
        ParseCase{"  e\t", {character(U'e')}}, ParseCase{"1", {character(U'1')}},
        ParseCase{"/", {character(U'/')}}, ParseCase{"é", {character(U'é')}},
        ParseCase{"É", {character(U'é')}}, ParseCase{"Я", {character(U'я')}},
        ParseCase{"ß", {character(U'ß')}}, ParseCase{"€", {character(U'€')}},
        ParseCase{"😀", {character(U'😀')}}, ParseCase{"space", {named(NamedKey::Space)}},
        ParseCase{"SPACE", {named(NamedKey::Space)}}, ParseCase{"return", {named(NamedKey::Enter)}},
        ParseCase{"Escape", {named(NamedKey::Escape)}}, ParseCase{"del", {named(NamedKey::Delete)}},
        ParseCase{"f1", {named(NamedKey::F1)}}, ParseCase{"F24", {named(NamedKey::F24)}},
        ParseCase{"page up", {named(NamedKey::PageUp)}},
        ParseCase{"  Page Up ", {named(NamedKey::PageUp)}},
        ParseCase{"pgdn", {named(NamedKey::PageDown)}},
        ParseCase{"left ctrl", {named(NamedKey::LeftCtrl)}},
        ParseCase{"right control", {named(NamedKey::RightCtrl)}},
        ParseCase{"super", {named(NamedKey::Windows)}},
        ParseCase{"num 7", {named(NamedKey::Numpad7)}},
        ParseCase{"numpad *", {named(NamedKey::NumpadMultiply)}},
        ParseCase{"num plus", {named(NamedKey::NumpadAdd)}},
        ParseCase{"play/pause", {named(NamedKey::MediaPlayPause)}},
        ParseCase{"comma", {character(U',')}}, ParseCase{"plus", {character(U'+')}},
        ParseCase{"+", {character(U'+')}}, ParseCase{" + ", {character(U'+')}},
        ParseCase{",", {character(U',')}},
        ParseCase{"ctrl+shift+s", {named(NamedKey::Ctrl), named(NamedKey::Shift), character(U's')}},
        ParseCase{" Ctrl + Alt +Delete ",
                  {named(NamedKey::Ctrl), named(NamedKey::Alt), named(NamedKey::Delete)}},
        ParseCase{"ctrl++", {named(NamedKey::Ctrl), character(U'+')}},
        ParseCase{"ctrl + +", {named(NamedKey::Ctrl), character(U'+')}},
        ParseCase{"shift+plus", {named(NamedKey::Shift), character(U'+')}},
        ParseCase{"ctrl+++shift", {named(NamedKey::Ctrl), character(U'+'), named(NamedKey::Shift)}},
        ParseCase{"left shift+page down",
                  {named(NamedKey::LeftShift), named(NamedKey::PageDown)}}));

class RefusedKeyName : public testing::TestWithParam<const char*> {};

TEST_P(RefusedKeyName, ThrowsNamingTheKeyAsGiven) {
    const std::string name = GetParam();
    try {
        parse_key_combination(name);
        FAIL() << "accepted '" << name << "'";
    } catch (const KeyboardError& error) {
        // The message must repeat the whole input untouched, blanks included: "ctrl+foo" is named
        // in full, not just "foo".
        EXPECT_EQ(error.what(), "Unknown key name '" + name + "'");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedKeyName,
                         testing::Values("", "   ", "foo", "f0", "f25", "F01", "ee", "page  up",
                                         "page\tup", "pageup ctrl", "ctrl+", "+ctrl", "ctrl+ ",
                                         "a++b", "++", "ctrl++shift", "ctrl+foo", "num +", "numpad",
                                         "left left", "e\u0301", "\x01", "\x7f", "\xc3", "\xff",
                                         "\xc0\xaf", "\xed\xa0\x80"));

TEST(KeyName, EveryNamedKeyHasACanonicalNameThatParsesBackToIt) {
    // Counts on the enum running from 0 without gaps and ending at MediaStop; a key added after it
    // needs a new bound here.
    for (int i = 0; i <= static_cast<int>(NamedKey::MediaStop); ++i) {
        const auto key = static_cast<NamedKey>(i);
        const std::string_view name = key_name(key);
        // Stops the test here, since the parser throws on an empty name and the key's number would
        // be lost.
        ASSERT_FALSE(name.empty()) << "key #" << i;
        EXPECT_EQ(parse_key_combination(name), std::vector{named(key)}) << name;
    }
}

} // namespace
} // namespace pressiva::keyboard
