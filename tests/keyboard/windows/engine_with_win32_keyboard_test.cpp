/*
 * Runs the engine with the real Win32 keyboard and checks the key events that reach a keyboard
 * hook. The hook is set up first, then the engine is started with three keys and a stop key. After
 * six key downs the test holds the stop key through the same keyboard object until the engine has
 * stopped. Only then are the log and the recorded events compared with what the settings ask for.
 */
#include "engine/pressiva_engine.h"
#include "keyboard/windows/win32_keyboard.h"
#include "keyboard_hook_recorder.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pressiva {
namespace {

using namespace std::chrono_literals;
using keyboard::win32::Win32Keyboard;
using keyboard::win32::test_support::HookedKeyEvent;
using keyboard::win32::test_support::KeyboardHookRecorder;

// Upper bound for each wait; a run that goes well ends long before it.
constexpr auto WAIT_LIMIT = 20s;
constexpr auto POLL_STEP = 10ms;
// One interval "second" of the run, shrunk so the test takes a fraction of a real second.
constexpr auto SHORT_SECOND = 20ms;

class LogLines {
public:
    // The returned function keeps a pointer to this object, so the LogLines must outlive the
    // engine; the test declares it first for that reason. The lock lets the engine log while the
    // test reads.
    PressivaEngine::LogFn sink() {
        return [this](const std::string& message, const std::string&) {
            const std::scoped_lock lock(mutex_);
            lines_.push_back(message);
        };
    }
    bool contains(const std::string& text) const {
        const std::scoped_lock lock(mutex_);
        for (const std::string& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

bool wait_until_stopped(const PressivaEngine& engine) {
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (engine.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(POLL_STEP);
    }
    // Asks the engine again and does not judge by the clock, so a stop right at the deadline still
    // counts.
    return !engine.is_running();
}

TEST(EngineWithWin32Keyboard, PressesTheKeysInTurnAndStopsWhileTheStopKeyIsHeld) {
    KeyboardHookRecorder hook;
    const auto keyboard = std::make_shared<Win32Keyboard>();
    LogLines log;
    PressivaEngine engine(keyboard, log.sink(), {}, {}, EngineTiming{.second = SHORT_SECOND});
    RunSettings settings;
    settings.keys = {"e", "space", "f5"};
    settings.stop_key = "f12";
    // One interval of 1 lasts SHORT_SECOND, 20 ms, in this run.
    settings.interval_fixed = 1;

    engine.start(settings);
    const bool six_presses = hook.wait_for_key_downs(6, WAIT_LIMIT);
    // Stays down during the whole wait, since the engine has to see the key held. The results are
    // asserted only after the release: an assertion that returned earlier would leave F12 down on
    // the machine.
    keyboard->press(keyboard->resolve("f12"));
    const bool stopped = wait_until_stopped(engine);
    keyboard->release(keyboard->resolve("f12"));

    ASSERT_TRUE(six_presses);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(log.contains("Stop key 'f12' detected"));

    // Every press is a key down followed by its key up, in the order of the sequence.
    std::vector<std::pair<DWORD, bool>> seen;
    for (const HookedKeyEvent& event : hook.events()) {
        // F12 comes from the test itself and is not part of the sequence.
        if (event.virtual_key != VK_F12) {
            seen.emplace_back(event.virtual_key, event.key_up);
        }
    }
    // The engine may press more keys before it notices the stop key. Six presses are 12 events,
    // two rounds of three keys; the minimum keeps a shorter list from being padded with empty
    // events.
    seen.resize(std::min<std::size_t>(seen.size(), 12));
    const std::vector<std::pair<DWORD, bool>> expected = {
        {'E', false},      {'E', true},      {VK_SPACE, false}, {VK_SPACE, true},
        {VK_F5, false},    {VK_F5, true},    {'E', false},      {'E', true},
        {VK_SPACE, false}, {VK_SPACE, true}, {VK_F5, false},    {VK_F5, true},
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace pressiva
