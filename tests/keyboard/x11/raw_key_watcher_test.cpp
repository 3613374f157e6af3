#include "engine/pressiva_engine.h"
#include "keyboard/x11/x11_keyboard.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace pressiva::keyboard::x11 {
namespace {

using namespace std::chrono_literals;

constexpr auto REPORT_TIMEOUT = 10s;

// Collects the held states a watcher reports, from its thread, and lets a test wait for them.
class Reports {
public:
    std::function<void(bool)> callback() {
        return [this](bool held) {
            {
                std::lock_guard lock(mutex_);
                states_.push_back(held);
            }
            changed_.notify_all();
        };
    }

    // The first `count` reports, or fewer when they do not come in time.
    std::vector<bool> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, REPORT_TIMEOUT, [&] { return states_.size() >= count; });
        return states_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<bool> states_;
};

class RawKeyWatcherTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(keyboard.is_available()) << keyboard.unavailable_reason(); }

    // Presses and releases through the keyboard under test, as another program would.
    void down(const std::string& name) { keyboard.press(keyboard.resolve(name)); }
    void up(const std::string& name) { keyboard.release(keyboard.resolve(name)); }

    X11Keyboard keyboard;
    Reports reports;
};

TEST_F(RawKeyWatcherTest, KeyHeldBeforeTheWatchStartsReadsAsHeld) {
    down("f12");
    const auto watcher = keyboard.watch(keyboard.resolve("f12"), reports.callback());
    ASSERT_NE(watcher, nullptr);
    EXPECT_TRUE(watcher->is_held());
    up("f12");
    EXPECT_EQ(reports.wait_for(1), std::vector<bool>{false});
    EXPECT_FALSE(watcher->is_held());
}

TEST_F(RawKeyWatcherTest, ReportsEveryPressAndRelease) {
    const auto watcher = keyboard.watch(keyboard.resolve("f12"), reports.callback());
    ASSERT_NE(watcher, nullptr);
    EXPECT_FALSE(watcher->is_held());
    down("f11"); // another key: no report
    down("f12");
    up("f12");
    down("f12");
    EXPECT_EQ(reports.wait_for(3), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(watcher->is_held());
    up("f12");
    up("f11");
    EXPECT_EQ(reports.wait_for(4), (std::vector<bool>{true, false, true, false}));
}

TEST_F(RawKeyWatcherTest, CombinationIsHeldOnlyWithEveryKeyDown) {
    const auto watcher = keyboard.watch(keyboard.resolve("ctrl+f12"), reports.callback());
    down("f12");
    down("right ctrl"); // either Ctrl counts
    up("f12");
    up("right ctrl");
    EXPECT_EQ(reports.wait_for(2), (std::vector<bool>{true, false}));
}

TEST_F(RawKeyWatcherTest, FollowsAKeyThatAMappingChangeBringsIn) {
    // "я" is not on the keymap: pressing it binds a spare keycode, a mapping change the
    // watcher has to hear of before the key event makes sense to it.
    const auto watcher = keyboard.watch(keyboard.resolve("я"), reports.callback());
    EXPECT_FALSE(watcher->is_held());
    down("я");
    EXPECT_EQ(reports.wait_for(1), std::vector<bool>{true});
    up("я");
    EXPECT_EQ(reports.wait_for(2), (std::vector<bool>{true, false}));
}

// Collects an engine's log lines and lets a test wait for one.
class EngineLog {
public:
    PressivaEngine::LogFn callback() {
        return [this](const std::string& message, const std::string&) {
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(message.substr(TIME_PREFIX_LENGTH));
            }
            changed_.notify_all();
        };
    }

    bool wait_for(const std::string& line) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, REPORT_TIMEOUT, [&] {
            return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
        });
    }

    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static constexpr std::size_t TIME_PREFIX_LENGTH = 11; // "[HH:MM:SS] "
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// The whole way: an engine on the system keyboard is stopped by a key pressed through XTEST,
// as by the user, without a warning about polling.
TEST(EngineStopKeyOnX11, EndsTheRunTheMomentTheKeyGoesDown) {
    auto keyboard = std::make_shared<X11Keyboard>();
    ASSERT_TRUE(keyboard->is_available()) << keyboard->unavailable_reason();
    EngineLog log;
    // A "second" and a poll of an hour: only the watcher can end the wait.
    PressivaEngine engine(keyboard, log.callback(), {}, {},
                          EngineTiming{.second = 1h, .hold = 30ms, .poll = 1h});
    RunSettings settings;
    settings.keys = {"e"};
    engine.start(settings);
    ASSERT_TRUE(log.wait_for("Interval mode: fixed"));

    X11Keyboard user;
    const KeyCombination f12 = user.resolve("f12");
    user.press(f12);
    EXPECT_TRUE(log.wait_for("Stop key 'f12' detected"));
    user.release(f12);
    EXPECT_TRUE(log.wait_for("Engine stopped"));
    for (const std::string& line : log.lines()) {
        EXPECT_FALSE(line.starts_with("Stop key checked every")) << line;
    }
}

} // namespace
} // namespace pressiva::keyboard::x11
