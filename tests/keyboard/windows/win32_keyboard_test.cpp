#include "keyboard/windows/win32_keyboard.h"
#include "keyboard_hook_recorder.h"
#include "printable_name.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace pressiva::keyboard::win32 {
namespace {

using namespace std::chrono_literals;
using test_support::HookedKeyEvent;
using test_support::KeyboardHookRecorder;

constexpr auto HOOK_TIMEOUT = 10s;

// The high bit says that the key is down now. The low bit can be left over from an earlier press,
// so it is masked out.
bool held(int virtual_key) {
    return (GetAsyncKeyState(virtual_key) & 0x8000) != 0;
}

// ---- the real keyboard: what the system sees ------------------------------------------------

struct HeldCase {
    std::string name;
    // Virtual key codes expected to be down after the press. VK_CONTROL and VK_SHIFT stand for
    // either side's key.
    std::vector<int> keys;

    friend void PrintTo(const HeldCase& c, std::ostream* out) {
        *out << test_support::printable_name(c.name);
    }
};

class HeldStateOfRealKeys : public ::testing::TestWithParam<HeldCase> {
protected:
    Win32Keyboard keyboard_;
};

TEST_P(HeldStateOfRealKeys, IsSetByPressAndClearedByRelease) {
    const HeldCase& c = GetParam();
    // A key that is already down would make the later checks meaningless, so the test stops here,
    // before it has sent anything.
    ASSERT_FALSE(keyboard_.is_pressed(keyboard_.resolve(c.name)));

    keyboard_.press(keyboard_.resolve(c.name));
    // The state is stored now and checked after the release, so no assertion stands between press
    // and release.
    const bool held_after_press = keyboard_.is_pressed(keyboard_.resolve(c.name));
    std::vector<int> keys_held;
    // Keeps the order of c.keys and leaves out keys that are up. If Shift were missing from
    // "ctrl+shift+f2", the list would be VK_CONTROL, VK_F2, and the failure would show the gap.
    for (const int key : c.keys) {
        if (held(key)) {
            keys_held.push_back(key);
        }
    }
    keyboard_.release(keyboard_.resolve(c.name));

    EXPECT_TRUE(held_after_press);
    EXPECT_EQ(keys_held, c.keys) << "GetAsyncKeyState after the press";
    EXPECT_FALSE(keyboard_.is_pressed(keyboard_.resolve(c.name)));
    // A combination already counts as not pressed when one part is up, so a single stuck key would
    // pass the check above. Each key is therefore looked at by itself.
    for (const int key : c.keys) {
        EXPECT_FALSE(held(key)) << "key " << key << " after the release";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, HeldStateOfRealKeys,
    ::testing::Values(HeldCase{"a", {'A'}}, HeldCase{"space", {VK_SPACE}}, HeldCase{"up", {VK_UP}},
                      HeldCase{"f5", {VK_F5}}, HeldCase{"right ctrl", {VK_RCONTROL}},
                      HeldCase{"numpad 7", {VK_NUMPAD7}},
                      HeldCase{"ctrl+shift+f2", {VK_CONTROL, VK_SHIFT, VK_F2}}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(HeldStateOfRealKeys, CombinationIsNotHeldWhileOnePartIsUp) {
    Win32Keyboard keyboard;
    keyboard.press(keyboard.resolve("ctrl"));
    const bool combination_held = keyboard.is_pressed(keyboard.resolve("ctrl+f3"));
    // Shows that Ctrl really went down; otherwise the combination would be reported as not held
    // for the wrong reason.
    const bool part_held = keyboard.is_pressed(keyboard.resolve("ctrl"));
    keyboard.release(keyboard.resolve("ctrl"));
    EXPECT_FALSE(combination_held);
    EXPECT_TRUE(part_held);
}

struct HookCase {
    std::string name;
    std::vector<HookedKeyEvent> events;

    friend void PrintTo(const HookCase& c, std::ostream* out) {
        *out << test_support::printable_name(c.name);
    }
};

class EventsReachingTheSystem : public ::testing::TestWithParam<HookCase> {};

// Layout-independent keys: their scan codes are the same on every PC keyboard.
TEST_P(EventsReachingTheSystem, CarryKeyCodeScanCodeAndExtendedFlag) {
    // Created before the first press, so that it is in place for the whole sequence.
    KeyboardHookRecorder hook;
    Win32Keyboard keyboard;
    keyboard.press(keyboard.resolve(GetParam().name));
    keyboard.release(keyboard.resolve(GetParam().name));
    ASSERT_TRUE(hook.wait_for_key_downs(1, HOOK_TIMEOUT));
    EXPECT_EQ(hook.events(), GetParam().events);
}

// The fourth field is the only one in which down and up differ; the fifth is expected to be true
// for every event in the table.
HookedKeyEvent down(DWORD key, DWORD scan, bool extended = false) {
    return {key, scan, extended, false, true};
}
HookedKeyEvent up(DWORD key, DWORD scan, bool extended = false) {
    return {key, scan, extended, true, true};
}

// Scan codes are listed without a prefix: left and right Ctrl both have 0x1D and differ in key
// code and extended flag. The parts of a combination go down in order and up in reverse. For typed
// text, VK_PACKET carries the code unit, 0x2603, in place of a scan code.
INSTANTIATE_TEST_SUITE_P(
    Names, EventsReachingTheSystem,
    ::testing::Values(HookCase{"up", {down(VK_UP, 0x48, true), up(VK_UP, 0x48, true)}},
                      HookCase{"space", {down(VK_SPACE, 0x39), up(VK_SPACE, 0x39)}},
                      HookCase{"right ctrl",
                               {down(VK_RCONTROL, 0x1D, true), up(VK_RCONTROL, 0x1D, true)}},
                      HookCase{"left ctrl+f5",
                               {down(VK_LCONTROL, 0x1D), down(VK_F5, 0x3F), up(VK_F5, 0x3F),
                                up(VK_LCONTROL, 0x1D)}},
                      // No layout has a snowman key: it is typed as text.
                      HookCase{"\u2603", {down(VK_PACKET, 0x2603), up(VK_PACKET, 0x2603)}}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

// ---- names ----------------------------------------------------------------------------------

TEST(Win32KeyboardNames, UnknownNamesAreRefusedWithTheKeyNameTableError) {
    Win32Keyboard keyboard;
    const std::vector<std::function<void(const std::string&)>> operations = {
        [&](const std::string& name) { keyboard.press(keyboard.resolve(name)); },
        [&](const std::string& name) { keyboard.release(keyboard.resolve(name)); },
        [&](const std::string& name) { keyboard.is_pressed(keyboard.resolve(name)); },
    };
    for (const auto& operation : operations) {
        try {
            // "ctrl" is a known name and "nope" is not; the message must quote the whole
            // combination, not just the bad part.
            operation("ctrl+nope");
            ADD_FAILURE() << "expected a KeyboardError";
        } catch (const KeyboardError& error) {
            EXPECT_STREQ(error.what(), "Unknown key name 'ctrl+nope'");
        }
    }
}

TEST(Win32KeyboardNames, IsAvailable) {
    const std::unique_ptr<Keyboard> keyboard = create_system_keyboard();
    EXPECT_TRUE(keyboard->is_available());
    EXPECT_EQ(keyboard->unavailable_reason(), "");
}

// ---- a system that refuses events -----------------------------------------------------------

// Stands in for SendInput: the first call accepts only `accepted_first` of its events, every
// later call accepts all; every call is recorded.
class RefusingSystem : public ::testing::Test {
protected:
    // Read at the time of the call, so a test can change it after the keyboard is built. The
    // default of 0 refuses the whole first batch.
    UINT accepted_first = 0;
    std::vector<std::vector<INPUT>> calls;
    // Declared after the members its callback uses, so they are built before the keyboard and
    // outlive it. The events are copied because a span does not own them.
    Win32Keyboard keyboard_{[this](std::span<INPUT> events) {
        calls.emplace_back(events.begin(), events.end());
        return calls.size() == 1 ? accepted_first : static_cast<UINT>(events.size());
    }};

    // Reduces events to key code and direction, leaving out the scan codes.
    static std::vector<std::pair<WORD, bool>> keys_of(const std::vector<INPUT>& events) {
        std::vector<std::pair<WORD, bool>> keys;
        for (const INPUT& event : events) {
            keys.emplace_back(event.ki.wVk, (event.ki.dwFlags & KEYEVENTF_KEYUP) != 0);
        }
        return keys;
    }

    void expect_blocked_error(const std::function<void()>& operation, const std::string& name) {
        try {
            operation();
            ADD_FAILURE() << "expected a KeyboardError";
        } catch (const KeyboardError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("blocked the key events of '" + name + "'"), std::string::npos)
                << message;
            EXPECT_NE(message.find("with the same rights as the target program (for example as "
                                   "administrator)"),
                      std::string::npos)
                << message;
        }
    }
};

TEST_F(RefusingSystem, PressRefusedAltogetherThrowsAndSendsNothingElse) {
    expect_blocked_error([&] { keyboard_.press(keyboard_.resolve("ctrl+shift+f2")); },
                         "ctrl+shift+f2");
    // Nothing went down, so there is nothing to let go of and no second call.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(RefusingSystem, PressRefusedHalfwayLetsGoOfTheKeysThatWentDown) {
    // Of the three key-downs, Ctrl and Shift are accepted and F2 is not. The second call must
    // therefore release Shift, then Ctrl, and not mention F2.
    accepted_first = 2;
    expect_blocked_error([&] { keyboard_.press(keyboard_.resolve("ctrl+shift+f2")); },
                         "ctrl+shift+f2");
    ASSERT_EQ(calls.size(), 2u);
    const std::vector<std::pair<WORD, bool>> let_go = {{WORD{VK_SHIFT}, true},
                                                       {WORD{VK_CONTROL}, true}};
    EXPECT_EQ(keys_of(calls[1]), let_go);
}

TEST_F(RefusingSystem, ReleaseRefusedThrows) {
    accepted_first = 3;
    keyboard_.press(keyboard_.resolve("ctrl+shift+f2"));
    accepted_first = 0;
    // Makes the release count as the first call again, so that the limit of 0 applies to it.
    // Without this it would be call two and be accepted in full.
    calls.clear();
    expect_blocked_error([&] { keyboard_.release(keyboard_.resolve("ctrl+shift+f2")); },
                         "ctrl+shift+f2");
}

TEST_F(RefusingSystem, ReleaseSendsTheKeyUpsOfThePressInReverse) {
    accepted_first = 3;
    keyboard_.press(keyboard_.resolve("alt+!"));
    keyboard_.release(keyboard_.resolve("alt+!"));
    ASSERT_EQ(calls.size(), 2u);
    std::vector<std::pair<WORD, bool>> expected;
    // The keys needed for "!" depend on the layout, so the expected releases are derived from the
    // recorded press instead of being written out.
    for (auto key = calls[0].rbegin(); key != calls[0].rend(); ++key) {
        expected.emplace_back(key->ki.wVk, true);
    }
    EXPECT_EQ(keys_of(calls[1]), expected);
}

} // namespace
} // namespace pressiva::keyboard::win32
