#include "keyboard/x11/keyboard_map.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace pressiva::keyboard::x11 {
namespace {

constexpr KeySym NO_SYMBOL = 0;
constexpr Keycode MIN_KEYCODE = 8;

// Four columns per key, as servers send them: group 1 plain and shifted, group 2 plain and
// shifted.
KeyboardMap sample_map() {
    return KeyboardMap(MIN_KEYCODE, 4,
                       {
                           NO_SYMBOL,    NO_SYMBOL,  NO_SYMBOL,      NO_SYMBOL,      // 8
                           XK_Escape,    NO_SYMBOL,  XK_Escape,      NO_SYMBOL,      // 9
                           XK_1,         XK_exclam,  XK_1,           XK_exclam,      // 10
                           XK_comma,     XK_less,    XK_Cyrillic_be, XK_Cyrillic_BE, // 11
                           XK_less,      XK_greater, NO_SYMBOL,      NO_SYMBOL,      // 12
                           NO_SYMBOL,    XK_Super_L, NO_SYMBOL,      XK_Super_L,     // 13
                           XK_Super_L,   NO_SYMBOL,  NO_SYMBOL,      NO_SYMBOL,      // 14
                           XK_KP_Insert, XK_KP_0,    NO_SYMBOL,      NO_SYMBOL,      // 15
                           NO_SYMBOL,    NO_SYMBOL,  NO_SYMBOL,      NO_SYMBOL,      // 16
                           NO_SYMBOL,    NO_SYMBOL,  XK_Cyrillic_a,  XK_Cyrillic_A,  // 17
                       });
}

TEST(KeyboardMap, FindsTheKeyPreferringThePlainLevel) {
    const KeyboardMap map = sample_map();
    const std::pair<KeySym, std::optional<KeyPosition>> cases[] = {
        {XK_1, KeyPosition{10, false}},
        {XK_exclam, KeyPosition{10, true}},
        // On key 11 shifted and on key 12 plain: the plain one needs no Shift.
        {XK_less, KeyPosition{12, false}},
        {XK_Super_L, KeyPosition{14, false}},
        {XK_KP_0, KeyPosition{15, true}},
        // Second group only: not reachable without switching the group.
        {XK_Cyrillic_be, std::nullopt},
        {XK_Cyrillic_a, std::nullopt},
        {XK_F13, std::nullopt},
        {NO_SYMBOL, std::nullopt},
    };
    for (const auto& [keysym, position] : cases) {
        EXPECT_EQ(map.find(keysym), position) << "keysym 0x" << std::hex << keysym;
    }
}

TEST(KeyboardMap, ListsEveryKeyCarryingAKeysym) {
    const KeyboardMap map = sample_map();
    EXPECT_EQ(map.keycodes_with(XK_Super_L), (std::vector<Keycode>{13, 14}));
    EXPECT_EQ(map.keycodes_with(XK_less), (std::vector<Keycode>{11, 12}));
    EXPECT_EQ(map.keycodes_with(XK_Cyrillic_a), std::vector<Keycode>{});
    EXPECT_EQ(map.keycodes_with(NO_SYMBOL), std::vector<Keycode>{});
}

TEST(KeyboardMap, SpareKeycodeIsTheHighestWithoutAnyKeysym) {
    // 17 has keysyms in its second group only, so it is not free.
    EXPECT_EQ(sample_map().spare_keycode(), Keycode{16});
    EXPECT_EQ(KeyboardMap(MIN_KEYCODE, 2, {XK_a, XK_A, XK_b, NO_SYMBOL}).spare_keycode(),
              std::nullopt);
    EXPECT_EQ(KeyboardMap(MIN_KEYCODE, 0, {}).spare_keycode(), std::nullopt);
}

} // namespace
} // namespace pressiva::keyboard::x11
