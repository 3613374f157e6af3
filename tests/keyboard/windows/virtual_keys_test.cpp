/*
 * Checks how a key name becomes the INPUT record that Windows takes, stage by stage.
 * parse_key_combination gives a NamedKey, virtual_key turns that into a key code with two flags,
 * and key_input joins the result with the layout's scan code and the direction of the stroke. Text
 * input is checked by itself. The tests only compare returned values and share no mutable state,
 * so their order does not matter.
 */
#include "keyboard/key_names.h"
#include "keyboard/windows/virtual_keys.h"
#include "printable_name.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>

namespace pressiva::keyboard::win32 {
namespace {

// Takes the first part only, so the name must stand for a single key: further parts of a
// combination would be ignored unnoticed.
NamedKey named(const std::string& name) {
    return parse_key_combination(name).at(0).named;
}

// The keys whose PC scan code carries the E0 prefix (Num Lock counts: Windows reports it as an
// extended key and only toggles it when it is sent as one).
const std::set<NamedKey> EXTENDED_KEYS = {
    NamedKey::Delete,       NamedKey::Insert,        NamedKey::Home,
    NamedKey::End,          NamedKey::PageUp,        NamedKey::PageDown,
    NamedKey::Up,           NamedKey::Down,          NamedKey::Left,
    NamedKey::Right,        NamedKey::RightCtrl,     NamedKey::RightAlt,
    NamedKey::Windows,      NamedKey::LeftWindows,   NamedKey::RightWindows,
    NamedKey::Menu,         NamedKey::PrintScreen,   NamedKey::NumLock,
    NamedKey::NumpadDivide, NamedKey::NumpadEnter,   NamedKey::VolumeUp,
    NamedKey::VolumeDown,   NamedKey::VolumeMute,    NamedKey::MediaPlayPause,
    NamedKey::MediaNext,    NamedKey::MediaPrevious, NamedKey::MediaStop,
};

TEST(VirtualKeyTest, EveryNamedKeyHasAKeyCodeAndTheExtendedFlagOfItsScanCode) {
    // The sweep needs the NamedKey values to run without gaps from Space to MediaStop; a key
    // declared outside that range is not checked. A new extended key must also go into
    // EXTENDED_KEYS, or its round fails.
    for (int i = static_cast<int>(NamedKey::Space); i <= static_cast<int>(NamedKey::MediaStop);
         ++i) {
        const auto key = static_cast<NamedKey>(i);
        SCOPED_TRACE(std::string(key_name(key)));
        const VirtualKey virtual_key_of = virtual_key(key);
        // No Windows key has the code 0, so 0 shows a key that the mapping leaves out.
        EXPECT_NE(virtual_key_of.code, 0);
        EXPECT_EQ(virtual_key_of.extended, EXTENDED_KEYS.contains(key));
    }
}

struct NameCase {
    std::string name;
    // Key code, extended flag, and a flag that is true for keys identified by their scan code. In
    // the InputCase rows, false there means that KEYEVENTF_SCANCODE is not expected.
    VirtualKey expected;

    friend void PrintTo(const NameCase& c, std::ostream* out) {
        *out << test_support::printable_name(c.name);
    }
};

class VirtualKeyOfName : public ::testing::TestWithParam<NameCase> {};

TEST_P(VirtualKeyOfName, MapsToTheWin32Key) {
    EXPECT_EQ(virtual_key(named(GetParam().name)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, VirtualKeyOfName,
    ::testing::Values(
        NameCase{"page up", {VK_PRIOR, true, true}}, NameCase{"page down", {VK_NEXT, true, true}},
        NameCase{"backspace", {VK_BACK, false, true}}, NameCase{"menu", {VK_APPS, true, true}},
        NameCase{"windows", {VK_LWIN, true, true}}, NameCase{"right alt", {VK_RMENU, true, true}},
        NameCase{"right shift", {VK_RSHIFT, false, true}},
        NameCase{"caps lock", {VK_CAPITAL, false, true}}, NameCase{"f1", {VK_F1, false, true}},
        NameCase{"f24", {VK_F24, false, true}}, NameCase{"num enter", {VK_RETURN, true, true}},
        NameCase{"num /", {VK_DIVIDE, true, true}}, NameCase{"num *", {VK_MULTIPLY, false, true}},
        // Sent by key code: their scan codes would turn into other keys.
        NameCase{"numpad 0", {VK_NUMPAD0, false, false}},
        NameCase{"numpad 9", {VK_NUMPAD9, false, false}},
        NameCase{"num .", {VK_DECIMAL, false, false}}, NameCase{"pause", {VK_PAUSE, false, false}},
        NameCase{"num lock", {VK_NUMLOCK, true, false}},
        NameCase{"print screen", {VK_SNAPSHOT, true, false}},
        NameCase{"volume mute", {VK_VOLUME_MUTE, true, true}}),
    [](const auto& info) {
        // Test names must be unique and hold only letters, digits and underscores. The index keeps
        // them apart where the replacement does not: "num /" and "num *" become "11_num__" and
        // "12_num__".
        std::string name = std::to_string(info.index) + "_";
        for (const char c : info.param.name) {
            // isalnum is undefined for negative values, which a plain char can have, hence the
            // cast.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

struct InputCase {
    std::string what;
    VirtualKey key;
    // What the layout reports for the key: 0 if it has no scan code, and possibly a prefix in the
    // high byte, as in 0xE048.
    UINT layout_scan_code;
    bool key_up;
    WORD expected_scan;
    DWORD expected_flags;

    friend void PrintTo(const InputCase& c, std::ostream* out) {
        *out << test_support::printable_name(c.what);
    }
};

class KeyInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(KeyInput, CarriesKeyCodeScanCodeAndFlags) {
    const InputCase& c = GetParam();
    const INPUT input = key_input(c.key, c.layout_scan_code, c.key_up);
    EXPECT_EQ(input.type, static_cast<DWORD>(INPUT_KEYBOARD));
    // The key code is filled in for every case, although Windows goes by wScan alone once
    // KEYEVENTF_SCANCODE is set.
    EXPECT_EQ(input.ki.wVk, c.key.code);
    EXPECT_EQ(input.ki.wScan, c.expected_scan);
    EXPECT_EQ(input.ki.dwFlags, c.expected_flags);
}

// The extended flag may come from the key or from an E0 prefix: VK_CONTROL with false and 0xE01D
// still expects it, with 0x1D left as the scan code. Without a usable scan code (0, or the E1
// sequence) scan code and flags are both 0, even for F13, whose last flag is true.
INSTANTIATE_TEST_SUITE_P(
    Inputs, KeyInput,
    ::testing::Values(
        InputCase{"letter", {'A', false, true}, 0x1E, false, 0x1E, KEYEVENTF_SCANCODE},
        InputCase{"letter_up",
                  {'A', false, true},
                  0x1E,
                  true,
                  0x1E,
                  KEYEVENTF_SCANCODE | KEYEVENTF_KEYUP},
        // Windows reports the prefix (0xE048), Wine does not (0x48): both end up extended.
        InputCase{"arrow_prefixed",
                  {VK_UP, true, true},
                  0xE048,
                  false,
                  0x48,
                  KEYEVENTF_SCANCODE | KEYEVENTF_EXTENDEDKEY},
        InputCase{"arrow_bare",
                  {VK_UP, true, true},
                  0x48,
                  false,
                  0x48,
                  KEYEVENTF_SCANCODE | KEYEVENTF_EXTENDEDKEY},
        InputCase{"prefix_from_layout",
                  {VK_CONTROL, false, true},
                  0xE01D,
                  true,
                  0x1D,
                  KEYEVENTF_SCANCODE | KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP},
        InputCase{"no_scan_code_in_layout", {VK_F13, false, true}, 0, false, 0, 0},
        InputCase{"pause_e1_sequence", {VK_PAUSE, false, false}, 0xE11D, false, 0, 0},
        InputCase{"num_lock_by_key_code",
                  {VK_NUMLOCK, true, false},
                  0x45,
                  false,
                  0x45,
                  KEYEVENTF_EXTENDEDKEY},
        InputCase{"numpad_digit_by_key_code",
                  {VK_NUMPAD5, false, false},
                  0x4C,
                  true,
                  0x4C,
                  KEYEVENTF_KEYUP}),
    [](const auto& info) { return info.param.what; });

TEST(UnicodeInput, TypesTheCodeUnitAsText) {
    for (const bool key_up : {false, true}) {
        // With KEYEVENTF_UNICODE, Windows wants a key code of 0 and reads wScan as one UTF-16 code
        // unit, here 0xE9. The release needs the Unicode flag as well as KEYEVENTF_KEYUP.
        const INPUT input = unicode_input(L'\u00e9', key_up);
        EXPECT_EQ(input.ki.wVk, 0);
        EXPECT_EQ(input.ki.wScan, 0xE9);
        EXPECT_EQ(input.ki.dwFlags,
                  static_cast<DWORD>(KEYEVENTF_UNICODE | (key_up ? KEYEVENTF_KEYUP : 0)));
    }
}

} // namespace
} // namespace pressiva::keyboard::win32
