#include "keyboard/key_names.h"
#include "keyboard/x11/x11_global_hotkey.h"
#include "keyboard/x11/x11_keyboard.h"
#include "other_x_client.h"
#include "support/x_key_recorder.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace pressiva::keyboard::x11 {
namespace {

using Reason = HotkeyError::Reason;
using test_support::OtherXClient;
using test_support::XKeyRecorder;

constexpr std::chrono::seconds EVENT_TIMEOUT{10};

// Counts the hotkey's callbacks, which arrive on the hotkey's own thread.
class PressCounter {
public:
    HotkeyCallback callback() {
        return [this] {
            const std::lock_guard lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }

    // Waits until `count` presses have arrived; false when they did not in time.
    bool wait_for(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, EVENT_TIMEOUT, [&] { return count_ >= count; });
    }

    int count() {
        const std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

class X11GlobalHotkeyTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(keyboard.is_available()) << keyboard.unavailable_reason(); }

    std::unique_ptr<GlobalHotkey> register_ctrl_f6(PressCounter& presses) {
        return registrar.register_hotkey(parse_key_combination("ctrl+f6"), presses.callback());
    }

    void tap(const std::string& name) {
        const KeyCombination keys = keyboard.resolve(name);
        keyboard.press(keys);
        keyboard.release(keys);
    }

    XKeyRecorder recorder; // another client's window, which holds the keyboard focus
    X11Keyboard keyboard;
    X11HotkeyRegistrar registrar;
};

// The grab covers every state of Caps Lock and Num Lock; the table turns them on around it.
class X11GlobalHotkeyLocks : public X11GlobalHotkeyTest,
                             public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(X11GlobalHotkeyLocks, FiresOncePerPressWhileAnotherClientHasTheFocus) {
    PressCounter presses;
    const auto hotkey = register_ctrl_f6(presses);
    for (const std::string& lock : GetParam()) {
        tap(lock);
    }
    tap("ctrl+f6");
    EXPECT_TRUE(presses.wait_for(1));
    tap("f6"); // without Ctrl: not the hotkey, and it reaches the focused window
    tap("ctrl+f6");
    EXPECT_TRUE(presses.wait_for(2));
    for (const std::string& lock : GetParam()) {
        tap(lock); // off again, for the tests that follow
    }
    EXPECT_EQ(presses.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(LockStates, X11GlobalHotkeyLocks,
                         testing::Values(std::vector<std::string>{},
                                         std::vector<std::string>{"caps lock"},
                                         std::vector<std::string>{"num lock"},
                                         std::vector<std::string>{"caps lock", "num lock"}));

TEST_F(X11GlobalHotkeyTest, ReportsACombinationAnotherClientGrabbedAsInUse) {
    PressCounter presses;
    {
        OtherXClient other;
        ASSERT_TRUE(other.grab_ctrl_f6());
        try {
            register_ctrl_f6(presses);
            FAIL() << "registered a combination another client holds";
        } catch (const HotkeyError& error) {
            EXPECT_EQ(error.reason(), Reason::InUse) << error.what();
        }
    }
    // The other client has gone, and with it its grab; the refused attempt left nothing.
    const auto hotkey = register_ctrl_f6(presses);
    tap("ctrl+f6");
    EXPECT_TRUE(presses.wait_for(1));
}

TEST_F(X11GlobalHotkeyTest, UnregisteringReleasesTheGrab) {
    PressCounter presses;
    auto hotkey = register_ctrl_f6(presses);
    EXPECT_FALSE(OtherXClient().grab_ctrl_f6());
    hotkey.reset();
    EXPECT_TRUE(OtherXClient().grab_ctrl_f6());
}

TEST_F(X11GlobalHotkeyTest, RefusesWhatCannotBeAHotkey) {
    PressCounter presses;
    try {
        registrar.register_hotkey(parse_key_combination("a+b"), presses.callback());
        FAIL() << "registered two keys";
    } catch (const HotkeyError& error) {
        EXPECT_EQ(error.reason(), Reason::Unsupported) << error.what();
    }
    try {
        X11HotkeyRegistrar(":65000").register_hotkey(parse_key_combination("f6"),
                                                     presses.callback());
        FAIL() << "registered on a display that does not exist";
    } catch (const HotkeyError& error) {
        EXPECT_EQ(error.reason(), Reason::Unavailable) << error.what();
    }
}

} // namespace
} // namespace pressiva::keyboard::x11
