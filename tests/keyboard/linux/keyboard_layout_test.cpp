#include "keyboard/keyboard.h"
#include "keyboard/linux/keyboard_layout.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <map>

namespace pressiva::keyboard::linux_input {
namespace {

LayoutNames layout(const std::string& name, const std::string& variant = {}) {
    return {"evdev", "pc105", name, variant, {}};
}

struct CharacterCase {
    const char* layout;
    char32_t character;
    std::optional<KeyChord> chord;
};

TEST(KeyboardLayout, FindsTheKeyAndModifiersThatTypeACharacter) {
    const CharacterCase cases[] = {
        {"us", U'e', KeyChord{KEY_E, false, false}},
        {"us", U'1', KeyChord{KEY_1, false, false}},
        {"us", U'@', KeyChord{KEY_2, true, false}},
        {"us", U' ', KeyChord{KEY_SPACE, false, false}},
        // The asterisk of the main keys, not the keypad's, which programs may read apart.
        {"us", U'*', KeyChord{KEY_8, true, false}},
        {"us", U'/', KeyChord{KEY_SLASH, false, false}},
        // Not on the us layout at all: refused, never typed as something else.
        {"us", U'\u00df', std::nullopt}, // ß
        {"us", U'\u00e9', std::nullopt}, // é
        {"us", U'\u20ac', std::nullopt}, // €
        // German: QWERTZ, and AltGr for @, € and the braces.
        {"de", U'z', KeyChord{KEY_Y, false, false}},
        {"de", U'y', KeyChord{KEY_Z, false, false}},
        {"de", U'\u00df', KeyChord{KEY_MINUS, false, false}},
        {"de", U'\u00f6', KeyChord{KEY_SEMICOLON, false, false}}, // ö
        {"de", U'"', KeyChord{KEY_2, true, false}},
        {"de", U'@', KeyChord{KEY_Q, false, true}},
        {"de", U'\u20ac', KeyChord{KEY_E, false, true}},
        {"de", U'{', KeyChord{KEY_7, false, true}},
        {"de", U'|', KeyChord{KEY_102ND, false, true}},
        // é is a dead-key sequence on de, not a key: refused as well.
        {"de", U'\u00e9', std::nullopt},
        {"de", U'\u0436', std::nullopt}, // Cyrillic zhe
    };
    std::map<std::string, KeyboardLayout> layouts;
    for (const auto* name : {"us", "de"}) {
        layouts.emplace(name, KeyboardLayout(layout(name)));
    }
    for (const CharacterCase& c : cases) {
        EXPECT_EQ(layouts.at(c.layout).find(c.character), c.chord)
            << c.layout << " U+" << std::hex << static_cast<unsigned>(c.character);
    }
}

TEST(KeyboardLayout, KnowsItsShiftAndAltGrKeys) {
    const KeyboardLayout us(layout("us"));
    EXPECT_EQ(us.shift_code(), KEY_LEFTSHIFT);
    EXPECT_EQ(us.altgr_code(), std::nullopt); // the right Alt is plain Alt there
    EXPECT_EQ(us.label(), "us");

    const KeyboardLayout de(layout("de", "nodeadkeys"));
    EXPECT_EQ(de.shift_code(), KEY_LEFTSHIFT);
    EXPECT_EQ(de.altgr_code(), KEY_RIGHTALT);
    EXPECT_EQ(de.label(), "de (nodeadkeys)");
    // Without dead keys the acute accent is a key of its own.
    EXPECT_EQ(de.find(U'\u00b4'), (KeyChord{KEY_EQUAL, false, false}));
}

TEST(KeyboardLayout, ListsEveryKeyThatTypesACharacter) {
    const KeyboardLayout de(layout("de"));
    // "<" is the ISO key's plain level; no other key types it.
    EXPECT_EQ(de.codes_with(U'<'), std::vector<EvdevCode>{KEY_102ND});
    EXPECT_EQ(de.codes_with(U'\u20ac'), std::vector<EvdevCode>{KEY_E});
    EXPECT_TRUE(de.codes_with(U'\u0436').empty());
}

TEST(KeyboardLayout, AnUnknownLayoutIsAnErrorThatNamesIt) {
    try {
        const KeyboardLayout unknown(layout("no-such-layout"));
        FAIL() << "an unknown layout was accepted";
    } catch (const KeyboardError& error) {
        EXPECT_NE(std::string(error.what()).find("'no-such-layout'"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace pressiva::keyboard::linux_input
