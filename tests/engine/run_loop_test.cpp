#include "engine/pressiva_engine.h"
#include "keyboard/fake/fake_keyboard.h"
#include "run_recorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace pressiva {
namespace {

using namespace std::chrono_literals;
using keyboard::FakeKeyboard;
using test::LogLine;
using test::RunRecorder;

// Generous: the suite also runs under ThreadSanitizer on a busy machine.
constexpr auto TIMEOUT = 20s;

// A "second" of a millisecond keeps runs of many presses short.
constexpr EngineTiming FAST{.second = 1ms, .hold = 100us, .poll = 1ms};
// A "second" of an hour: no press falls due while a test looks.
constexpr EngineTiming NO_PRESS_DUE{.second = 1h, .hold = 100us, .poll = 1ms};
// A hold of an hour: the key stays down until the run is ended.
constexpr EngineTiming ENDLESS_HOLD{.second = 1ms, .hold = 1h, .poll = 1ms};

const std::vector<LogLine> HEADER_E_F12 = {
    {"Engine started", "success"},
    {"Stop key: F12", "warning"},
    {"Keys: e", "highlight"},
    {"Interval mode: fixed", "highlight"},
};

class EngineRunTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    RunRecorder recorder;
    std::unique_ptr<PressivaEngine> engine;

    void make_engine(EngineTiming timing) {
        engine = std::make_unique<PressivaEngine>(keyboard, recorder.log_fn(), recorder.status_fn(),
                                                  recorder.stats_fn(), timing);
        engine->interval_fixed = 1;
    }

    // Stops the run from inside its own report of the n-th press that fell due, so the run
    // makes exactly n presses.
    void stop_after_presses_due(std::size_t n) {
        recorder.on_stats = [this, n](std::size_t reports) {
            if (reports == n) {
                engine->stop();
            }
        };
    }

    void wait_for_end() { ASSERT_TRUE(recorder.wait_for_line("Engine stopped", TIMEOUT)); }

    void wait_until_idle() {
        const auto give_up = std::chrono::steady_clock::now() + TIMEOUT;
        while (engine->is_running() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(engine->is_running());
    }

    std::vector<LogLine> lines_after_header() const {
        std::vector<LogLine> lines = recorder.lines();
        EXPECT_GE(lines.size(), 4u);
        lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(4, lines.size()));
        return lines;
    }

    std::size_t count_lines(const std::string& message) const {
        const auto lines = recorder.lines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const LogLine& l) { return l.message == message; }));
    }
};

TEST_F(EngineRunTest, ReportsARunLineByLineInOrder) {
    make_engine(EngineTiming{.second = 100us, .hold = 100us, .poll = 1ms});
    engine->keys = {"e", "space"};
    engine->interval_fixed = 13;
    stop_after_presses_due(3);

    engine->start();
    wait_for_end();

    const std::vector<LogLine> expected = {
        {"Engine started", "success"},
        {"Stop key: F12", "warning"},
        {"Keys: e, space", "highlight"},
        {"Interval mode: fixed", "highlight"},
        {"Pressed 'e'  | next in ~13.0s", "info"},
        {"Pressed 'space'  | next in ~13.0s", "info"},
        {"Pressed 'e'  | next in ~13.0s", "info"},
        {"Engine stopped", "info"},
    };
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(recorder.statuses(), (std::vector<std::string>{"RUNNING", "STOPPED"}));
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{1, 2, 3, 3}));

    // Runtime counts whole run seconds: three 13 s pauses have passed by the third press.
    const auto stats = recorder.stats();
    EXPECT_GE(stats[2].second, 39);
    for (std::size_t i = 1; i < stats.size(); ++i) {
        EXPECT_GE(stats[i].second, stats[i - 1].second);
    }

    // Each key goes down and up before the next one.
    std::vector<std::pair<FakeKeyboard::Action, std::string>> actions;
    for (const auto& event : keyboard->events()) {
        actions.emplace_back(event.action, event.key);
    }
    using enum FakeKeyboard::Action;
    const decltype(actions) expected_actions = {{Press, "e"},     {Release, "e"},
                                                {Press, "space"}, {Release, "space"},
                                                {Press, "e"},     {Release, "e"}};
    EXPECT_EQ(actions, expected_actions);
}

TEST_F(EngineRunTest, LogLinesBeginWithTheLocalTime) {
    make_engine(NO_PRESS_DUE);
    engine->start();
    ASSERT_TRUE(recorder.wait_for_line("Engine started", TIMEOUT));
    engine->stop();
    wait_for_end();

    const std::regex time_prefix(R"(\[([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\] .+)");
    for (const std::string& message : recorder.raw_messages()) {
        EXPECT_TRUE(std::regex_match(message, time_prefix)) << message;
    }
}

TEST_F(EngineRunTest, SequenceWrapsAroundInOrder) {
    make_engine(FAST);
    engine->keys = {"a", "b", "c"};
    stop_after_presses_due(7);

    engine->start();
    wait_for_end();

    EXPECT_EQ(keyboard->pressed_keys(),
              (std::vector<std::string>{"a", "b", "c", "a", "b", "c", "a"}));
    EXPECT_EQ(engine->presses(), 7);
}

TEST_F(EngineRunTest, PressesNeverComeBeforeTheirInterval) {
    const EngineTiming timing{.second = 5ms, .hold = 1ms, .poll = 50ms};
    make_engine(timing);
    engine->interval_fixed = 2;
    stop_after_presses_due(4);

    const auto started = std::chrono::steady_clock::now();
    engine->start();
    wait_for_end();

    // The first press comes one interval after start; each pause is counted from the end of
    // the previous press.
    std::vector<std::chrono::steady_clock::time_point> press_times;
    for (const auto& event : keyboard->events()) {
        if (event.action == FakeKeyboard::Action::Press) {
            press_times.push_back(event.time);
        }
    }
    ASSERT_EQ(press_times.size(), 4u);
    EXPECT_GE(press_times[0] - started, 2 * timing.second);
    for (std::size_t i = 1; i < press_times.size(); ++i) {
        EXPECT_GE(press_times[i] - press_times[i - 1], 2 * timing.second + timing.hold);
    }
}

TEST_F(EngineRunTest, RejectedKeyIsReportedAndTheRunGoesOn) {
    make_engine(FAST);
    engine->keys = {"e", "bad", "space"};
    keyboard->reject("bad", "Unknown key name 'bad'");
    stop_after_presses_due(6);

    engine->start();
    wait_for_end();

    const std::vector<LogLine> expected = {
        {"Pressed 'e'  | next in ~1.0s", "info"},
        {"Key press error: Unknown key name 'bad'", "error"},
        {"Pressed 'space'  | next in ~1.0s", "info"},
        {"Pressed 'e'  | next in ~1.0s", "info"},
        {"Key press error: Unknown key name 'bad'", "error"},
        {"Pressed 'space'  | next in ~1.0s", "info"},
        {"Engine stopped", "info"},
    };
    EXPECT_EQ(lines_after_header(), expected);
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{1, 1, 2, 3, 3, 4, 4}));
    EXPECT_EQ(keyboard->pressed_keys(), (std::vector<std::string>{"e", "space", "e", "space"}));
}

TEST_F(EngineRunTest, RejectedStopKeyCrashesTheRun) {
    make_engine(FAST);
    keyboard->reject("f12", "Unknown key name 'f12'");

    engine->start();
    wait_for_end();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Engine crashed: Unknown key name 'f12'", "error"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(recorder.statuses(), (std::vector<std::string>{"RUNNING", "STOPPED"}));
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{0}));
    EXPECT_TRUE(keyboard->events().empty());
}

TEST_F(EngineRunTest, StopBeforeTheFirstPressReportsNoPresses) {
    make_engine(NO_PRESS_DUE);
    engine->start();
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    engine->stop();
    wait_for_end();
    wait_until_idle();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(recorder.stats(), (std::vector<std::pair<long long, long long>>{{0, 0}}));
    EXPECT_TRUE(keyboard->events().empty());
}

TEST_F(EngineRunTest, HeldStopKeyEndsTheRunAtTheFirstPoll) {
    make_engine(FAST);
    keyboard->set_held("f12", true);

    engine->start();
    wait_for_end();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Stop key 'f12' detected", "warning"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(recorder.statuses(), (std::vector<std::string>{"RUNNING", "STOPPED"}));
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{0}));
    EXPECT_TRUE(keyboard->events().empty());
}

// No poll within a test's lifetime: only the watcher's report can end the wait.
constexpr EngineTiming NO_POLL{.second = 1h, .hold = 100us, .poll = 1h};

TEST_F(EngineRunTest, StopKeyPressedDuringTheWaitEndsTheRunWithoutPolling) {
    make_engine(NO_POLL);
    engine->start();
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    // A report that the key went up, and one for another key, wake nothing that matters.
    keyboard->set_held("f11", true);
    keyboard->set_held("f12", true);
    wait_for_end();
    wait_until_idle();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Stop key 'f12' detected", "warning"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(keyboard->is_pressed_calls("f12"), 0u);
    EXPECT_EQ(keyboard->watcher_count(), 0u);
}

TEST_F(EngineRunTest, StopKeyPressedDuringAHoldEndsTheRunOnceTheKeyIsUp) {
    make_engine(EngineTiming{.second = 1ms, .hold = 20ms, .poll = 1h});
    keyboard->on_press([this](const std::string&) { keyboard->set_held("f12", true); });

    engine->start();
    wait_for_end();

    const std::vector<LogLine> expected = {
        {"Pressed 'e'  | next in ~1.0s", "info"},
        {"Stop key 'f12' detected", "warning"},
        {"Engine stopped", "info"},
    };
    EXPECT_EQ(lines_after_header(), expected);
    EXPECT_EQ(keyboard->released_keys(), (std::vector<std::string>{"e"}));
}

TEST_F(EngineRunTest, StopKeyReleasedBeforeTheCheckDoesNotStopTheRun) {
    make_engine(FAST);
    engine->keys = {"e"};
    // Down and up again between two checks: not held when the engine looks.
    keyboard->on_press([this](const std::string&) {
        keyboard->set_held("f12", true);
        keyboard->set_held("f12", false);
    });
    stop_after_presses_due(3);

    engine->start();
    wait_for_end();

    EXPECT_EQ(engine->presses(), 3);
    EXPECT_EQ(count_lines("Stop key 'f12' detected"), 0u);
}

TEST_F(EngineRunTest, KeyboardThatCannotWatchIsPolledAfterOneWarning) {
    make_engine(EngineTiming{.second = 1h, .hold = 100us, .poll = 50ms});
    keyboard->refuse_watching("the X server lacks XInput 2");

    engine->start();
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    keyboard->set_held("f12", true);
    wait_for_end();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Stop key checked every 50 ms: the X server lacks XInput 2", "warning"});
    expected.push_back({"Stop key 'f12' detected", "warning"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_GE(keyboard->is_pressed_calls("f12"), 1u);
}

TEST_F(EngineRunTest, KeyNamesAreResolvedOncePerRun) {
    make_engine(FAST);
    engine->keys = {"a", "bad", "a"};
    keyboard->reject("bad", "Unknown key name 'bad'");
    stop_after_presses_due(7);

    engine->start();
    wait_for_end();

    EXPECT_EQ(keyboard->resolve_calls("a"), 2u); // once for each place in the list
    EXPECT_EQ(keyboard->resolve_calls("bad"), 1u);
    EXPECT_EQ(keyboard->resolve_calls("f12"), 1u);
    EXPECT_EQ(count_lines("Key press error: Unknown key name 'bad'"), 2u);
    EXPECT_EQ(engine->presses(), 5);
}

TEST_F(EngineRunTest, StartIsRefusedWhileARunIsActiveOrFinishing) {
    make_engine(NO_PRESS_DUE);
    std::promise<void> finishing;
    std::promise<void> let_finish;
    std::shared_future<void> finish_allowed = let_finish.get_future().share();
    std::atomic<bool> first_stop{true};
    recorder.on_status = [&](const std::string& status) {
        if (status == "STOPPED" && first_stop.exchange(false)) {
            finishing.set_value();
            finish_allowed.wait();
        }
    };

    engine->start();
    ASSERT_TRUE(recorder.wait_for_line("Engine started", TIMEOUT));
    engine->start(); // while running
    EXPECT_TRUE(engine->is_running());

    engine->stop();
    ASSERT_EQ(finishing.get_future().wait_for(TIMEOUT), std::future_status::ready);
    engine->start(); // while finishing
    EXPECT_TRUE(engine->is_running());
    let_finish.set_value();
    wait_for_end();
    wait_until_idle();

    EXPECT_EQ(count_lines("Engine already running"), 2u);
    EXPECT_EQ(count_lines("Engine started"), 1u);
    for (const LogLine& line : recorder.lines()) {
        if (line.message == "Engine already running") {
            EXPECT_EQ(line.level, "warning");
        }
    }

    // Once idle, the next start begins a fresh run.
    engine->start();
    EXPECT_TRUE(recorder.wait_for_line("Engine started", TIMEOUT, 2));
    engine->stop();
    EXPECT_TRUE(recorder.wait_for_line("Engine stopped", TIMEOUT, 2));
}

TEST_F(EngineRunTest, StopWhileIdleDoesNotHoldBackTheNextRun) {
    make_engine(FAST);
    engine->stop();
    engine->start();
    EXPECT_TRUE(keyboard->wait_for_presses(2, TIMEOUT));
    engine->stop();
    wait_for_end();
}

struct Refusal {
    const char* name;
    std::vector<std::string> keys;
    std::string unavailable_reason;
    std::string message;
};

void PrintTo(const Refusal& r, std::ostream* out) {
    *out << r.name;
}

class StartRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(StartRefusalTest, ThrowsAndChangesNothing) {
    const Refusal& refusal = GetParam();
    auto keyboard = std::make_shared<FakeKeyboard>();
    keyboard->set_unavailable(refusal.unavailable_reason);
    RunRecorder recorder;
    PressivaEngine engine(keyboard, recorder.log_fn(), recorder.status_fn(), recorder.stats_fn(),
                          FAST);
    engine.keys = refusal.keys;

    try {
        engine.start();
        FAIL() << "start() did not refuse";
    } catch (const EngineError& e) {
        EXPECT_EQ(std::string(e.what()), refusal.message);
    }
    EXPECT_FALSE(engine.is_running());
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_TRUE(recorder.statuses().empty());
}

const std::string NO_DISPLAY = "No X display could be opened: start Pressiva in an X11 session.";

INSTANTIATE_TEST_SUITE_P(Refusals, StartRefusalTest,
                         ::testing::Values(Refusal{"empty_keys", {}, "", "Keys list is empty."},
                                           Refusal{"keyboard_unavailable",
                                                   {"e"},
                                                   NO_DISPLAY,
                                                   "Missing dependency: 'keyboard'. " + NO_DISPLAY},
                                           Refusal{"unavailable_checked_first",
                                                   {},
                                                   NO_DISPLAY,
                                                   "Missing dependency: 'keyboard'. " +
                                                       NO_DISPLAY}),
                         [](const auto& info) { return std::string(info.param.name); });

// How a run can end while a key is held down.
enum class RunEnd { Stop, Destroy };

void PrintTo(RunEnd end, std::ostream* out) {
    *out << (end == RunEnd::Stop ? "stop" : "destroy");
}

class KeyReleaseTest : public EngineRunTest, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(KeyReleaseTest, PressedKeyIsReleasedWhenTheRunEndsDuringTheHold) {
    make_engine(ENDLESS_HOLD);
    engine->keys = {"space"};
    engine->start();
    ASSERT_TRUE(keyboard->wait_for_presses(1, TIMEOUT));

    if (GetParam() == RunEnd::Stop) {
        engine->stop();
        wait_for_end();
    } else {
        engine.reset();
    }

    EXPECT_TRUE(keyboard->wait_for_releases(1, TIMEOUT));
    EXPECT_TRUE(keyboard->keys_down().empty());
    EXPECT_EQ(keyboard->released_keys(), (std::vector<std::string>{"space"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, KeyReleaseTest, ::testing::Values(RunEnd::Stop, RunEnd::Destroy),
                         [](const auto& info) {
                             return info.param == RunEnd::Stop ? "stop" : "destroy";
                         });

} // namespace
} // namespace pressiva
