#include "keyboard/hotkey_combination.h"
#include "keyboard/key_names.h"
#include "keyboard/keyboard.h"

#include <gtest/gtest.h>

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
    for (const char* name : {"ctrl", "shift+alt", "a+b", "ctrl+f1+f2"}) {
        EXPECT_THROW(to_hotkey_combination(parse_key_combination(name)), KeyboardError) << name;
    }
}

} // namespace
} // namespace pressiva::keyboard
