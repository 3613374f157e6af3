#include "keyboard/x11/x11_keyboard.h"
#include "keymap_tools.h"
#include "support/x_key_recorder.h"

#include <X11/keysym.h>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace pressiva::keyboard::x11 {
namespace {

using test_support::FullKeymap;
using test_support::KeymapSnapshot;
using test_support::RecordedKeyEvent;
using test_support::XKeyRecorder;

constexpr std::chrono::seconds EVENT_TIMEOUT{10};
// Long enough for a stray event (a repeat, a doubled key) to show up after the expected ones.
constexpr std::chrono::milliseconds QUIET_PERIOD_MS{200};

std::vector<std::string> describe(const std::vector<RecordedKeyEvent>& events) {
    std::vector<std::string> lines;
    for (const RecordedKeyEvent& event : events) {
        lines.push_back((event.down ? "down " : "up ") + event.keysym_name);
    }
    return lines;
}

// Releases a key at the end of a scope, so a failing check leaves nothing held on the
// server for the tests that follow.
class HeldKey {
public:
    HeldKey(Keyboard& keyboard, std::string name) : keyboard_(keyboard), name_(std::move(name)) {
        keyboard_.press(keyboard_.resolve(name_));
    }
    ~HeldKey() { release(); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

    void release() {
        if (held_) {
            held_ = false;
            keyboard_.release(keyboard_.resolve(name_));
        }
    }

private:
    Keyboard& keyboard_;
    std::string name_;
    bool held_ = true;
};

class X11KeyboardTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(keyboard.is_available()) << keyboard.unavailable_reason(); }

    // Presses `name`, waits for the `downs` key-down events, releases it and waits for as
    // many key-up events; returns everything received, checking that nothing else follows.
    std::vector<std::string> tap(const std::string& name, std::size_t downs) {
        HeldKey key(keyboard, name);
        std::vector<RecordedKeyEvent> events = recorder.collect(downs, EVENT_TIMEOUT);
        key.release();
        const std::vector<RecordedKeyEvent> ups = recorder.collect(downs, EVENT_TIMEOUT);
        events.insert(events.end(), ups.begin(), ups.end());
        const std::optional<RecordedKeyEvent> stray = recorder.next_event(QUIET_PERIOD_MS);
        EXPECT_FALSE(stray) << "unexpected " << test_support::format_event_line(*stray);
        return describe(events);
    }

    XKeyRecorder recorder; // first, so that it has the focus before any key is sent
    X11Keyboard keyboard;
};

struct TapCase {
    const char* name;
    std::vector<std::string> events;
};

void PrintTo(const TapCase& c, std::ostream* os) {
    *os << "'" << c.name << "'";
}

class X11KeyTap : public X11KeyboardTest, public testing::WithParamInterface<TapCase> {};

TEST_P(X11KeyTap, ReachesTheFocusedWindowInOrder) {
    const TapCase& c = GetParam();
    EXPECT_EQ(tap(c.name, c.events.size() / 2), c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, X11KeyTap,
    testing::Values(
        TapCase{"a", {"down a", "up a"}}, TapCase{"E", {"down e", "up e"}},
        TapCase{"space", {"down space", "up space"}}, TapCase{"f1", {"down F1", "up F1"}},
        TapCase{"comma", {"down comma", "up comma"}}, TapCase{"/", {"down slash", "up slash"}},
        TapCase{"page up", {"down Prior", "up Prior"}},
        TapCase{"!", {"down Shift_L", "down exclam", "up exclam", "up Shift_L"}},
        TapCase{"plus", {"down Shift_L", "down plus", "up plus", "up Shift_L"}},
        TapCase{"ctrl+shift+s",
                {"down Control_L", "down Shift_L", "down S", "up S", "up Shift_L", "up Control_L"}},
        // Not on Xvfb's default keymap: bound to a spare keycode for the press, characters
        // as their Unicode keysym.
        TapCase{"я", {"down U044F", "up U044F"}}, TapCase{"f13", {"down F13", "up F13"}},
        TapCase{"alt+я", {"down Alt_L", "down U044F", "up U044F", "up Alt_L"}}));

TEST_F(X11KeyboardTest, FollowsALayoutChangeMadeByAnotherProgram) {
    // The first tap makes the keyboard learn the keymap; then another client moves "q" to
    // another keycode, and the next tap must use the new one.
    const auto tapped_keycodes = [&] {
        HeldKey key(keyboard, "q");
        std::vector<RecordedKeyEvent> events = recorder.collect(1, EVENT_TIMEOUT);
        key.release();
        const std::vector<RecordedKeyEvent> ups = recorder.collect(1, EVENT_TIMEOUT);
        events.insert(events.end(), ups.begin(), ups.end());
        std::vector<unsigned> keycodes;
        for (const RecordedKeyEvent& event : events) {
            keycodes.push_back(event.keycode);
        }
        return keycodes;
    };
    const std::vector<unsigned> before = tapped_keycodes();
    ASSERT_EQ(before.size(), 2u);

    const test_support::MovedKeysym moved(XK_q);
    ASSERT_EQ(before.front(), static_cast<unsigned>(moved.from_keycode()));
    const auto to = static_cast<unsigned>(moved.to_keycode());
    EXPECT_EQ(tapped_keycodes(), (std::vector<unsigned>{to, to}));
}

TEST_F(X11KeyboardTest, KeyMissingFromTheKeymapIsBoundOnlyWhileHeld) {
    for (const char* name : {"я", "€", "f24"}) {
        SCOPED_TRACE(name);
        const KeymapSnapshot before = KeymapSnapshot::read();
        {
            HeldKey key(keyboard, name);
            ASSERT_EQ(recorder.collect(1, EVENT_TIMEOUT).size(), 1u);
            EXPECT_NE(KeymapSnapshot::read(), before);
            EXPECT_TRUE(keyboard.is_pressed(keyboard.resolve(name)));
        }
        ASSERT_EQ(recorder.collect(1, EVENT_TIMEOUT).size(), 1u);
        EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve(name)));
        EXPECT_EQ(KeymapSnapshot::read(), before);
    }
}

struct HeldCase {
    const char* pressed;
    const char* queried;
    bool held;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << "'" << c.pressed << "' read as '" << c.queried << "'";
}

class X11HeldState : public X11KeyboardTest, public testing::WithParamInterface<HeldCase> {};

TEST_P(X11HeldState, FollowsPressAndRelease) {
    const HeldCase& c = GetParam();
    ASSERT_FALSE(keyboard.is_pressed(keyboard.resolve(c.queried)));
    {
        HeldKey key(keyboard, c.pressed);
        EXPECT_EQ(keyboard.is_pressed(keyboard.resolve(c.queried)), c.held);
    }
    EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve(c.queried)));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, X11HeldState,
    testing::Values(HeldCase{"a", "a", true}, HeldCase{"a", "A", true}, HeldCase{"a", "b", false},
                    HeldCase{"f12", "f12", true}, HeldCase{"left shift", "shift", true},
                    HeldCase{"right shift", "shift", true},
                    HeldCase{"left shift", "right shift", false},
                    HeldCase{"right ctrl", "ctrl", true}, HeldCase{"windows", "left win", true},
                    HeldCase{"!", "shift", true}, HeldCase{"!", "1", true},
                    HeldCase{"ctrl+a", "ctrl+a", true}, HeldCase{"ctrl+a", "a+ctrl", true},
                    HeldCase{"ctrl", "ctrl+a", false}, HeldCase{"я", "я", true},
                    HeldCase{"я", "a", false}));

TEST_F(X11KeyboardTest, UnknownNamesAreRefusedByEveryOperation) {
    const std::function<void(const std::string&)> operations[] = {
        [&](const std::string& name) { keyboard.press(keyboard.resolve(name)); },
        [&](const std::string& name) { keyboard.release(keyboard.resolve(name)); },
        [&](const std::string& name) { keyboard.is_pressed(keyboard.resolve(name)); },
    };
    for (const auto& operation : operations) {
        for (const std::string name : {"foo", "ctrl+foo", "f25"}) {
            try {
                operation(name);
                ADD_FAILURE() << "accepted '" << name << "'";
            } catch (const KeyboardError& error) {
                EXPECT_EQ(error.what(), "Unknown key name '" + name + "'");
            }
        }
    }
    EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve("ctrl")));
    EXPECT_FALSE(recorder.next_event(QUIET_PERIOD_MS));
}

TEST_F(X11KeyboardTest, WithoutASpareKeycodeAMissingKeyIsRefusedAndNothingStaysHeld) {
    const KeymapSnapshot before = KeymapSnapshot::read();
    {
        const FullKeymap full;
        try {
            keyboard.press(keyboard.resolve("ctrl+я"));
            ADD_FAILURE() << "pressed a key that has no keycode";
        } catch (const KeyboardError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot press 'я': it is not on the keyboard map, and every keycode is in "
                      "use, so there is none free to bind it to.");
        }
        EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve("ctrl")));
        EXPECT_EQ(describe(recorder.collect(2, EVENT_TIMEOUT)),
                  (std::vector<std::string>{"down Control_L", "up Control_L"}));
    }
    EXPECT_EQ(KeymapSnapshot::read(), before);
}

TEST_F(X11KeyboardTest, TwoThreadsShareTheKeyboard) {
    // "я" changes the keymap at every press and release, while the other thread reads it.
    constexpr int TAPS = 100;
    const KeymapSnapshot before = KeymapSnapshot::read();
    std::atomic<bool> pressing = true;
    std::thread poller([&] {
        while (pressing) {
            EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve("f12")));
        }
    });
    for (int i = 0; i < TAPS; ++i) {
        const char* name = i % 2 == 0 ? "a" : "я";
        keyboard.press(keyboard.resolve(name));
        keyboard.release(keyboard.resolve(name));
    }
    pressing = false;
    poller.join();

    const std::vector<RecordedKeyEvent> events =
        recorder.collect(2 * std::size_t{TAPS}, EVENT_TIMEOUT);
    ASSERT_EQ(events.size(), 2u * TAPS);
    for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
        EXPECT_TRUE(events[i].down && !events[i + 1].down) << "events " << i << ", " << i + 1;
        EXPECT_EQ(events[i].keycode, events[i + 1].keycode) << "events " << i << ", " << i + 1;
    }
    EXPECT_EQ(KeymapSnapshot::read(), before);
}

// Qt ends the process with exit() when its own X connection breaks: no destructor of the
// program's objects runs, yet no key may stay down on the server and no spare keycode bound.
TEST_F(X11KeyboardTest, KeysHeldWhenTheProcessEndsThroughExitGoUp) {
    const KeymapSnapshot before = KeymapSnapshot::read();
    EXPECT_EXIT(
        {
            auto* ending = new X11Keyboard; // never destroyed, as in a process that exit() ends
            ending->press(ending->resolve("a"));
            ending->press(ending->resolve("я")); // on a spare keycode while held
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");

    // By keycode: the spare keycode has no name left by the time the recorder reads it.
    std::map<int, std::string> by_keycode;
    for (const RecordedKeyEvent& event : recorder.collect(4, EVENT_TIMEOUT))
        by_keycode[static_cast<int>(event.keycode)] += event.down ? "down " : "up ";
    ASSERT_EQ(by_keycode.size(), 2u);
    for (const auto& [keycode, events] : by_keycode)
        EXPECT_EQ(events, "down up ") << "keycode " << keycode;
    EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve("a")));
    EXPECT_EQ(KeymapSnapshot::read(), before);
}

} // namespace
} // namespace pressiva::keyboard::x11
