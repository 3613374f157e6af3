/*
 * Checks what becomes of parsed key names as hotkeys, that is, four modifier flags and one key.
 * Names pass through parse_key_combination, whose strokes go to to_hotkey_combination or
 * hotkeys_sent_by; types_a_character works on the finished hotkey. The tests share no state, so
 * their order does not matter.
 */
#include "keyboard/hotkey_combination.h"
#include "keyboard/key_names.h"
#include "keyboard/keyboard.h"

#include <gtest/gtest.h>
#include <vector>

namespace pressiva::keyboard {
namespace {

KeyStroke named(NamedKey key) {
    return {KeyStroke::Kind::Named, key, 0};
}
KeyStroke character(char32_t c) {
    return {KeyStroke::Kind::Character, NamedKey::Space, c};
}

struct HotkeyCase {
    const char* name;
    HotkeyCombination expected;
};

void PrintTo(const HotkeyCase& c, std::ostream* os) {
    *os << "'" << c.name << "'";
}

class ToHotkeyCombination : public testing::TestWithParam<HotkeyCase> {};

TEST_P(ToHotkeyCombination, SetsTheModifiersOfEitherSideAndKeepsTheKey) {
    EXPECT_EQ(to_hotkey_combination(parse_key_combination(GetParam().name)), GetParam().expected);
}

// The flags stand for Shift, Ctrl, and then Alt and Windows. Left and right are folded together,
// so "left ctrl+right ctrl+space" sets just the Ctrl flag.
INSTANTIATE_TEST_SUITE_P(
    Names, ToHotkeyCombination,
    testing::Values(
        HotkeyCase{"f6", {false, false, false, false, named(NamedKey::F6)}},
        HotkeyCase{"ctrl+shift+s", {true, true, false, false, character(U's')}},
        HotkeyCase{"right alt+left windows+1", {false, false, true, true, character(U'1')}},
        HotkeyCase{"left ctrl+right ctrl+space",
                   {false, true, false, false, named(NamedKey::Space)}},
        // The key may come first; the grab does not care about the order.
        HotkeyCase{"a+shift", {true, false, false, false, character(U'a')}},
        HotkeyCase{"caps lock", {false, false, false, false, named(NamedKey::CapsLock)}}));

TEST(ToHotkeyCombination, RefusesModifiersAloneAndTwoKeys) {
    // A hotkey needs exactly one key that is no modifier: the first two names have none, the last
    // two have two.
    for (const char* name : {"ctrl", "shift+alt", "a+b", "ctrl+f1+f2"}) {
        EXPECT_THROW(to_hotkey_combination(parse_key_combination(name)), KeyboardError) << name;
    }
}

TEST(TypesACharacter, TypingKeysWithoutACommandModifier) {
    for (const char* name :
         {"a", "shift+a", "1", "/", "space", "shift+space", "numpad 5", "numpad plus"}) {
        EXPECT_TRUE(types_a_character(to_hotkey_combination(parse_key_combination(name)))) << name;
    }
    // Shift is no command modifier, so shift+f6 is here only because F6 types nothing. Enter does
    // not count as a character either, on the main keys or on the numpad.
    for (const char* name : {"ctrl+a", "alt+1", "windows+space", "f6", "shift+f6", "pause",
                             "insert", "enter", "numpad enter", "escape"}) {
        EXPECT_FALSE(types_a_character(to_hotkey_combination(parse_key_combination(name)))) << name;
    }
}

// What each press of the keys sends, as the grab of a hotkey sees it.
TEST(HotkeysSentBy, EachKeyWithTheModifiersPressedBeforeIt) {
    const auto hotkey = [](const char* name) {
        return to_hotkey_combination(parse_key_combination(name));
    };
    EXPECT_EQ(hotkeys_sent_by(parse_key_combination("f5")),
              std::vector<HotkeyCombination>{hotkey("f5")});
    // Ctrl is down when F5 and then A are pressed, so two hotkeys come out; F5 is no modifier and
    // leaves no mark on the second.
    EXPECT_EQ(hotkeys_sent_by(parse_key_combination("left ctrl+f5+a")),
              (std::vector<HotkeyCombination>{hotkey("ctrl+f5"), hotkey("ctrl+a")}));
    // Order counts here, unlike in to_hotkey_combination: Ctrl goes down after F5 and changes
    // nothing.
    EXPECT_EQ(hotkeys_sent_by(parse_key_combination("f5+ctrl")),
              std::vector<HotkeyCombination>{hotkey("f5")});
    // Modifiers alone give an empty list, where to_hotkey_combination throws.
    EXPECT_TRUE(hotkeys_sent_by(parse_key_combination("ctrl+shift")).empty());
}

} // namespace
} // namespace pressiva::keyboard
