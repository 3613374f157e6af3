/*
 * Checks how a key combination written as text becomes SendInput events, and which keys are looked
 * at to tell whether it is held, all against the US layout. Each name goes through
 * parse_key_combination. The resulting strokes go to the event builders or to held_state_keys, and
 * the output is compared with a table. INPUT records are first reduced to a small comparable form,
 * and the expected releases are computed from the expected presses, so the tables list presses
 * only.
 */
#include "keyboard/keyboard.h"
#include "keyboard/windows/key_events.h"
#include "printable_name.h"
#include "us_layout.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace pressiva::keyboard::win32 {
namespace {

// The parts of an event these tests care about; scan codes are covered by virtual_keys_test.
struct Event {
    WORD key_code = 0;     // 0 for text
    WORD text_unit = 0;    // the UTF-16 unit of a text event
    bool extended = false; // KEYEVENTF_EXTENDEDKEY
    bool key_up = false;

    // Member-wise equality lets EXPECT_EQ compare whole vectors, so a wrong order fails as well as
    // a wrong event.
    friend bool operator==(const Event&, const Event&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Event& e) {
        return out << "{key " << e.key_code << ", text " << e.text_unit
                   << (e.extended ? ", extended" : "") << (e.key_up ? ", up" : ", down") << "}";
    }
};

Event key_down(WORD code, bool extended = false) {
    return {code, 0, extended, false};
}
// One event carries one UTF-16 unit, so U+1F600 needs two: 0x1F600 - 0x10000 = 0xF600, giving
// 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
Event text_down(WORD unit) {
    return {0, unit, false, false};
}

std::vector<Event> simplified(const std::vector<INPUT>& inputs) {
    std::vector<Event> events;
    for (const INPUT& input : inputs) {
        const bool text = (input.ki.dwFlags & KEYEVENTF_UNICODE) != 0;
        // wScan is kept only for text events, where it holds the character; for a key it is
        // dropped, because the expected events leave text_unit at 0.
        events.push_back({input.ki.wVk, text ? input.ki.wScan : WORD{0},
                          (input.ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0,
                          (input.ki.dwFlags & KEYEVENTF_KEYUP) != 0});
    }
    return events;
}

// Builds the expected releases by walking the presses backwards: Ctrl, Shift, S down becomes S,
// Shift, Ctrl up. Text units are reversed in the same way.
std::vector<Event> released(std::vector<Event> downs) {
    std::vector<Event> ups(downs.rbegin(), downs.rend());
    for (Event& event : ups) {
        event.key_up = true;
    }
    return ups;
}

struct EventsCase {
    std::string name;
    std::vector<Event> downs;

    friend void PrintTo(const EventsCase& c, std::ostream* out) {
        *out << test_support::printable_name(c.name);
    }
};

class KeyEventsOnUsLayout : public ::testing::TestWithParam<EventsCase> {
protected:
    void SetUp() override {
        layout_ = test_support::us_layout();
        // A fatal failure in SetUp keeps the test body from running, so no case is judged against
        // a null layout.
        ASSERT_NE(layout_, nullptr) << "the US keyboard layout could not be loaded";
    }
    HKL layout_ = nullptr;
};

TEST_P(KeyEventsOnUsLayout, PressInOrderAndReleaseInReverse) {
    const std::vector<KeyStroke> strokes = parse_key_combination(GetParam().name);
    EXPECT_EQ(simplified(key_down_events(strokes, layout_)), GetParam().downs);
    EXPECT_EQ(simplified(key_up_events(strokes, layout_)), released(GetParam().downs));
}

// A Shift that a character needs is expected as VK_LSHIFT, one named in the combination as
// VK_SHIFT. "enter" and "num enter" share VK_RETURN and differ only in the extended flag. Tests
// are named by index because names such as "!" are not valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyEventsOnUsLayout,
    ::testing::Values(EventsCase{"a", {key_down('A')}},
                      EventsCase{"A", {key_down('A')}}, // key names are case-insensitive: no Shift
                      EventsCase{"/", {key_down(VK_OEM_2)}},
                      EventsCase{"!", {key_down(VK_LSHIFT), key_down('1')}},
                      EventsCase{"ctrl+shift+s",
                                 {key_down(VK_CONTROL), key_down(VK_SHIFT), key_down('S')}},
                      EventsCase{"alt+!", {key_down(VK_MENU), key_down(VK_LSHIFT), key_down('1')}},
                      EventsCase{"num enter", {key_down(VK_RETURN, true)}},
                      EventsCase{"enter", {key_down(VK_RETURN)}},
                      EventsCase{"shift+up", {key_down(VK_SHIFT), key_down(VK_UP, true)}},
                      // No key of the US layout types these: they go out as text.
                      EventsCase{"\u00e9", {text_down(0xE9)}},
                      EventsCase{"\U0001F600", {text_down(0xD83D), text_down(0xDE00)}}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

struct HeldCase {
    std::string name;
    std::vector<int> keys;

    friend void PrintTo(const HeldCase& c, std::ostream* out) {
        *out << test_support::printable_name(c.name);
    }
};

class HeldStateKeysOnUsLayout : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldStateKeysOnUsLayout, AreTheKeysThatTypeTheCombination) {
    EXPECT_EQ(held_state_keys(parse_key_combination(GetParam().name), test_support::us_layout(),
                              GetParam().name),
              GetParam().keys);
}

// These are bare virtual-key codes without the extended flag, so "num enter" is plain VK_RETURN
// here.
INSTANTIATE_TEST_SUITE_P(Names, HeldStateKeysOnUsLayout,
                         ::testing::Values(HeldCase{"f12", {VK_F12}},
                                           HeldCase{"ctrl+a", {VK_CONTROL, 'A'}},
                                           HeldCase{"!", {'1'}}, // the key, whatever the Shift
                                           HeldCase{"num enter", {VK_RETURN}},
                                           HeldCase{"right ctrl", {VK_RCONTROL}}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// The same character can be pressed, as text, but it has no key whose state could be looked up, so
// an error is expected instead of a list.
TEST(HeldStateKeys, RefusesACharacterThatNoKeyTypesAndNamesIt) {
    try {
        held_state_keys(parse_key_combination("ctrl+\u00e9"), test_support::us_layout(),
                        "ctrl+\u00e9");
        // Reached only when nothing was thrown. An exception of another type passes the handler
        // below and also fails the test.
        FAIL() << "expected a KeyboardError";
    } catch (const KeyboardError& error) {
        EXPECT_NE(std::string(error.what()).find("'ctrl+\u00e9' is not on the current keyboard"),
                  std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace pressiva::keyboard::win32
