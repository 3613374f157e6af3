/*
 * Checks global hotkeys in two stages. The first needs no registration: a name is parsed, turned
 * into a hotkey combination and translated by hotkey_keys into modifier flags and a virtual key,
 * always with the US layout. The second registers a real hotkey with Windows, presses it through
 * Win32Keyboard and waits for the callback, then checks that the combination stays taken until the
 * hotkey object is destroyed.
 */
#include "keyboard/hotkey_combination.h"
#include "keyboard/key_names.h"
#include "keyboard/windows/win32_global_hotkey.h"
#include "keyboard/windows/win32_keyboard.h"
#include "us_layout.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>

namespace pressiva::keyboard::win32 {
namespace {

using Reason = HotkeyError::Reason;

// Longest wait for a callback; wait_for returns as soon as the press is counted.
constexpr std::chrono::seconds EVENT_TIMEOUT{10};

// ---- what RegisterHotKey is given ---------------------------------------------------------

struct KeysCase {
    const char* name;
    HotkeyKeys keys;

    // GoogleTest finds this by its name and shows the key name for a failing case, where it would
    // otherwise print raw bytes.
    friend void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }
};

class HotkeyKeysOfName : public ::testing::TestWithParam<KeysCase> {};

TEST_P(HotkeyKeysOfName, AreTheModifiersWithoutRepeatAndTheKeyOfTheLayout) {
    const HotkeyCombination combination =
        to_hotkey_combination(parse_key_combination(GetParam().name));
    EXPECT_EQ(hotkey_keys(combination, test_support::us_layout()), GetParam().keys);
}

// MOD_NOREPEAT is in each row because a combination held down must not fire again by key repeat.
// "right alt" becomes plain MOD_ALT, as RegisterHotKey's flags do not tell the sides apart.
INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyKeysOfName,
    ::testing::Values(KeysCase{"f6", {MOD_NOREPEAT, VK_F6}},
                      KeysCase{"ctrl+shift+f6", {MOD_NOREPEAT | MOD_CONTROL | MOD_SHIFT, VK_F6}},
                      KeysCase{"right alt+a", {MOD_NOREPEAT | MOD_ALT, 'A'}},
                      KeysCase{"windows+num 5", {MOD_NOREPEAT | MOD_WIN, VK_NUMPAD5}},
                      // A character that needs Shift is Shift and its key.
                      KeysCase{"!", {MOD_NOREPEAT | MOD_SHIFT, '1'}},
                      KeysCase{"ctrl+/", {MOD_NOREPEAT | MOD_CONTROL, VK_OEM_2}}));

TEST(HotkeyKeys, RefuseACharacterNoKeyOfTheLayoutTypes) {
    const HotkeyCombination combination = to_hotkey_combination(parse_key_combination("é"));
    // Caught by hand and not with EXPECT_THROW, because the reason inside the error is what
    // matters.
    try {
        hotkey_keys(combination, test_support::us_layout());
        FAIL() << "é has no key on the US layout";
    } catch (const HotkeyError& error) {
        EXPECT_EQ(error.reason(), Reason::Unsupported);
    }
}

// ---- the real registration ----------------------------------------------------------------

// Counts the hotkey's callbacks, which arrive on the hotkey's own thread.
class PressCounter {
public:
    HotkeyCallback callback() {
        return [this] {
            // The count changes under the same mutex that wait_for holds while checking it, so a
            // press cannot slip in between the check and the sleep.
            const std::lock_guard lock(mutex_);
            ++count_;
            changed_.notify_all();
        };
    }

    bool wait_for(int count) {
        std::unique_lock lock(mutex_);
        // Tests the count before sleeping, so a press that came before the call is not missed.
        // Returns false if the count is still too low at the timeout.
        return changed_.wait_for(lock, EVENT_TIMEOUT, [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

TEST(Win32GlobalHotkey, FiresOnPressAndHoldsTheCombinationUntilDestroyed) {
    Win32HotkeyRegistrar registrar;
    Win32Keyboard keyboard;
    const auto combination = parse_key_combination("ctrl+alt+f6");
    PressCounter presses;
    auto hotkey = registrar.register_hotkey(combination, presses.callback());

    // Sent only after the registration, since Windows does not report earlier presses to a hotkey.
    keyboard.press(combination);
    keyboard.release(combination);
    EXPECT_TRUE(presses.wait_for(1));

    PressCounter second;
    // The first hotkey is still alive here, so the same combination must be refused as in use,
    // even within one process and registrar.
    try {
        registrar.register_hotkey(combination, second.callback());
        FAIL() << "registered a combination that is already held";
    } catch (const HotkeyError& error) {
        EXPECT_EQ(error.reason(), Reason::InUse) << error.what();
    }
    // The old hotkey has to go first. The assignment below would destroy it only after
    // register_hotkey had returned, and that call would still find the combination taken.
    hotkey.reset();
    EXPECT_NO_THROW(hotkey = registrar.register_hotkey(combination, second.callback()));
}

} // namespace
} // namespace pressiva::keyboard::win32
