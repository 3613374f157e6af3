/*
 * Drives whole runs of the engine against a fake keyboard and checks what comes out: log lines,
 * status changes, counters, key events and the reason a run ended. A typical test picks a timing,
 * scripts the keyboard or hooks a recorder callback, starts the engine and waits for the "Engine
 * stopped" line before it reads the results, because the run goes on beside the test. The timings
 * shrink or stretch the run second, the hold and the poll, so that the one under test decides the
 * outcome. Runs end by a stop call, the stop key, a limit, a failure or the destruction of the
 * engine.
 */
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
#include <sstream>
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

// The four lines that a run with the fixture's settings logs first. Tests append what they expect
// after them; lines_after_header() drops the same number of lines.
const std::vector<LogLine> HEADER_E_F12 = {
    {"Engine started", "success"},
    {"Stop key: F12", "warning"},
    {"Keys: e", "highlight"},
    {"Interval mode: fixed", "highlight"},
};

// make_engine() has to come first in a test: the engine is null until then, and the call
// overwrites the keys and the fixed interval. Changes to the settings belong between it and
// start().
class EngineRunTest : public ::testing::Test {
protected:
    // Shared with the engine, so its recorded events can still be read after a test has destroyed
    // the engine.
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    RunRecorder recorder;
    // Declared after the recorder and therefore destroyed before it, since the engine holds
    // callbacks obtained from the recorder.
    std::unique_ptr<PressivaEngine> engine;
    // What the test's runs start with: the key "e" every run "second", stop key "f12".
    RunSettings settings;

    void make_engine(EngineTiming timing) {
        engine = std::make_unique<PressivaEngine>(keyboard, recorder.log_fn(), recorder.status_fn(),
                                                  recorder.stats_fn(), timing);
        settings.keys = {"e"};
        settings.interval_fixed = 1;
    }

    // Stops the run from inside its own report of the n-th press that fell due, so the run
    // makes exactly n presses.
    void stop_after_presses_due(std::size_t n) {
        // A rejected key that falls due is reported too and uses up one of the n: with keys e,
        // bad, space, n = 6 gives four real presses. The test for equality keeps the final report,
        // number n + 1, from calling stop() again. Calling stop() from inside the run works
        // because it does not wait for the run to end.
        recorder.on_stats = [this, n](std::size_t reports) {
            if (reports == n) {
                engine->stop();
            }
        };
    }

    // Waits for the last log line, which does not yet mean that the engine accepts a new start;
    // wait_until_idle() covers that. A failed ASSERT in a helper leaves the helper alone, so the
    // test body goes on after it.
    void wait_for_end() { ASSERT_TRUE(recorder.wait_for_line("Engine stopped", TIMEOUT)); }

    void wait_until_idle() {
        const auto give_up = std::chrono::steady_clock::now() + TIMEOUT;
        // Polls with a deadline, so an engine that never becomes idle fails the assertion below
        // instead of hanging the suite.
        while (engine->is_running() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(engine->is_running());
    }

    std::vector<LogLine> lines_after_header() const {
        std::vector<LogLine> lines = recorder.lines();
        EXPECT_GE(lines.size(), 4u);
        // The EXPECT above does not return, so the erased count is capped at the lines present;
        // with fewer than four the result is empty.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                       std::min<std::size_t>(4, lines.size())));
        return lines;
    }

    // Compares whole messages without their time prefix, so a line that merely contains the text
    // is not counted.
    std::size_t count_lines(const std::string& message) const {
        const auto lines = recorder.lines();
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const LogLine& l) { return l.message == message; }));
    }
};

TEST_F(EngineRunTest, ReportsARunLineByLineInOrder) {
    // With a run second of 100 us the interval of 13 becomes a real pause of 1.3 ms, while the log
    // still speaks of 13.0 seconds.
    make_engine(EngineTiming{.second = 100us, .hold = 100us, .poll = 1ms});
    settings.keys = {"e", "space"};
    settings.interval_fixed = 13;
    stop_after_presses_due(3);

    engine->start(settings);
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
    EXPECT_EQ(recorder.statuses(),
              (std::vector<RunStatus>{RunStatus::Running, RunStatus::Stopped}));
    // Three reports for three presses, then a final one at the end of the run that repeats the
    // count.
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{1, 2, 3, 3}));
    // The counters of each press come before its line, the last ones before "Engine stopped".
    EXPECT_EQ(recorder.lines_before_stats(), (std::vector<std::size_t>{4, 5, 6, 7}));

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
    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Engine started", TIMEOUT));
    engine->stop();
    wait_for_end();

    // Hours run from 00 to 23, and some text must follow the bracket: "[23:59:59] Engine stopped"
    // matches, "[24:00:00] Engine stopped" does not.
    const std::regex time_prefix(R"(\[([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\] .+)");
    for (const std::string& message : recorder.raw_messages()) {
        EXPECT_TRUE(std::regex_match(message, time_prefix)) << message;
    }
}

TEST_F(EngineRunTest, SequenceWrapsAroundInOrder) {
    make_engine(FAST);
    settings.keys = {"a", "b", "c"};
    // Seven presses over three keys go round twice and begin a third time, so the step from the
    // last key back to the first is made twice.
    stop_after_presses_due(7);

    engine->start(settings);
    wait_for_end();

    EXPECT_EQ(keyboard->pressed_keys(),
              (std::vector<std::string>{"a", "b", "c", "a", "b", "c", "a"}));
    EXPECT_EQ(engine->presses(), 7);
}

TEST_F(EngineRunTest, PressesNeverComeBeforeTheirInterval) {
    const EngineTiming timing{.second = 5ms, .hold = 1ms, .poll = 50ms};
    make_engine(timing);
    settings.interval_fixed = 2;
    stop_after_presses_due(4);

    const auto started = std::chrono::steady_clock::now();
    engine->start(settings);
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
    // Two run seconds of 5 ms make at least 10 ms before the first press. Lower bounds alone are
    // checked, because a busy machine can make a press late but must not make it early.
    EXPECT_GE(press_times[0] - started, 2 * timing.second);
    for (std::size_t i = 1; i < press_times.size(); ++i) {
        // From key-down to key-down there is the hold of the earlier press as well: 1 ms + 10 ms =
        // 11 ms.
        EXPECT_GE(press_times[i] - press_times[i - 1], 2 * timing.second + timing.hold);
    }
}

// Slow work around a press, played by the clock moving an hour ahead while it is done. Work
// counted into the pause would then keep the next key event an hour away.
enum class SlowStep { KeyUpSend, PressReport };

struct SlowStepCase {
    const char* name;
    SlowStep step;
};

void PrintTo(const SlowStepCase& c, std::ostream* out) {
    *out << c.name;
}

// EngineRunTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SlowStepTest : public EngineRunTest, public ::testing::WithParamInterface<SlowStepCase> {};

TEST_P(SlowStepTest, DoesNotLengthenThePause) {
    const SlowStep step = GetParam().step;
    std::atomic<long long> clock_ahead_ns{0};
    const auto move_clock_ahead = [&clock_ahead_ns] {
        clock_ahead_ns += std::chrono::nanoseconds(1h).count();
    };
    auto log = recorder.log_fn();
    // Built by hand because make_engine() accepts neither a wrapped log callback nor a clock. The
    // settings it would have made are therefore repeated below.
    engine = std::make_unique<PressivaEngine>(
        keyboard,
        [&, log](const std::string& message, const std::string& level) {
            // The line is recorded first and the clock jumps afterwards, as if this log call had
            // taken an hour to return.
            log(message, level);
            // Searches inside the message because the text the engine passes begins with the time.
            if (step == SlowStep::PressReport && message.find("Pressed 'e'") != std::string::npos) {
                move_clock_ahead();
            }
        },
        recorder.status_fn(), recorder.stats_fn(),
        EngineTiming{.second = 1ms, .hold = 1ms, .poll = 1ms},
        [&clock_ahead_ns] {
            // Real time plus the offset: the clock keeps running between the jumps, so a pause of
            // 1 ms still passes by itself.
            return std::chrono::steady_clock::now() + std::chrono::nanoseconds(clock_ahead_ns);
        });
    settings.keys = {"e"};
    settings.interval_fixed = 1;
    if (step == SlowStep::KeyUpSend) {
        keyboard->on_release([&](const std::string&) { move_clock_ahead(); });
    }

    engine->start(settings);
    // The pause is timed from the key-up going out, so the next press comes after it.
    EXPECT_TRUE(keyboard->wait_for_presses(2, TIMEOUT));
    engine->stop();
    wait_for_end();
}

INSTANTIATE_TEST_SUITE_P(Steps, SlowStepTest,
                         ::testing::Values(SlowStepCase{"sending_the_key_up", SlowStep::KeyUpSend},
                                           SlowStepCase{"reporting_the_press",
                                                        SlowStep::PressReport}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineRunTest, RejectedKeyIsReportedAndTheRunGoesOn) {
    make_engine(FAST);
    settings.keys = {"e", "bad", "space"};
    keyboard->reject("bad", "Unknown key name 'bad'");
    // Six due presses take the list of three keys round twice, which shows that the bad key is
    // tried again in its turn and does not drop out.
    stop_after_presses_due(6);

    engine->start(settings);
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
    // A rejected key brings a report with an unchanged count, hence the 1, 1 and 3, 3. The last 4
    // is the report at the end of the run.
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{1, 1, 2, 3, 3, 4, 4}));
    EXPECT_EQ(keyboard->pressed_keys(), (std::vector<std::string>{"e", "space", "e", "space"}));
}

TEST_F(EngineRunTest, RejectedStopKeyCrashesTheRun) {
    make_engine(FAST);
    // Unlike a bad key in the list, which costs one press, a stop key that cannot be resolved ends
    // the run: it would have no key to be stopped by.
    keyboard->reject("f12", "Unknown key name 'f12'");

    engine->start(settings);
    wait_for_end();

    // The failure shows after the four header lines, and the run still closes with its final
    // counters, the Stopped status and its end line.
    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Engine crashed: Unknown key name 'f12'", "error"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(recorder.statuses(),
              (std::vector<RunStatus>{RunStatus::Running, RunStatus::Stopped}));
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{0}));
    EXPECT_TRUE(keyboard->events().empty());
}

TEST_F(EngineRunTest, StopBeforeTheFirstPressReportsNoPresses) {
    make_engine(NO_PRESS_DUE);
    engine->start(settings);
    // This is the last header line. Waiting for it puts the stop after the whole header, which the
    // expected lines rely on.
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    engine->stop();
    wait_for_end();
    wait_until_idle();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    // One report of presses and runtime. Runtime is 0 because a run second lasts an hour here.
    EXPECT_EQ(recorder.stats(), (std::vector<std::pair<long long, long long>>{{0, 0}}));
    EXPECT_TRUE(keyboard->events().empty());
}

TEST_F(EngineRunTest, HeldStopKeyEndsTheRunAtTheFirstPoll) {
    make_engine(FAST);
    // The key goes down before the run exists, so nothing changes during the run; the engine has
    // to find the key already held.
    keyboard->set_held("f12", true);

    engine->start(settings);
    wait_for_end();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Stop key 'f12' detected", "warning"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_EQ(recorder.statuses(),
              (std::vector<RunStatus>{RunStatus::Running, RunStatus::Stopped}));
    EXPECT_EQ(recorder.reported_presses(), (std::vector<long long>{0}));
    EXPECT_TRUE(keyboard->events().empty());
}

// No poll within a test's lifetime: only the watcher's report can end the wait.
constexpr EngineTiming NO_POLL{.second = 1h, .hold = 100us, .poll = 1h};

TEST_F(EngineRunTest, StopKeyPressedDuringTheWaitEndsTheRunWithoutPolling) {
    make_engine(NO_POLL);
    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    // A report that the key went up, and one for another key, wake nothing that matters.
    keyboard->set_held("f11", true);
    keyboard->set_held("f12", true);
    wait_for_end();
    // Taking the watcher away may come after the last log line, so the counts below are read once
    // the engine is idle.
    wait_until_idle();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Stop key 'f12' detected", "warning"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    // The state was not asked for even once, so the watcher's report of f12 alone ended the wait.
    EXPECT_EQ(keyboard->is_pressed_calls("f12"), 0u);
    // A finished run must leave no watcher behind, or the keyboard would go on reporting to a run
    // that is over.
    EXPECT_EQ(keyboard->watcher_count(), 0u);
}

// The hold of an hour ends only because the stop key went down during it.
TEST_F(EngineRunTest, StopKeyPressedDuringAHoldEndsTheHoldAndTheRun) {
    make_engine(EngineTiming{.second = 1ms, .hold = 1h, .poll = 1h});
    // The stop key goes down from within the press itself, so the hold of "e" is cut at its start.
    // With a poll of an hour, polling cannot be what notices it.
    keyboard->on_press([this](const std::string&) { keyboard->set_held("f12", true); });

    engine->start(settings);
    wait_for_end();

    const std::vector<LogLine> expected = {
        {"Pressed 'e'  | next in ~1.0s", "info"},
        {"Stop key 'f12' detected", "warning"},
        {"Engine stopped", "info"},
    };
    EXPECT_EQ(lines_after_header(), expected);
    // Cutting the hold short must not skip the key-up: "e" is released once.
    EXPECT_EQ(keyboard->released_keys(), (std::vector<std::string>{"e"}));
}

// A stop key that the press itself holds down cannot be told from the user's: during such a
// press it is not looked at, and the run goes on.
TEST_F(EngineRunTest, StopKeyHeldOnlyByThePressDoesNotEndTheHold) {
    // The hold is twice the poll, so a check of the stop key could fall into the hold, where f12
    // is down as part of ctrl+f12.
    make_engine(EngineTiming{.second = 1ms, .hold = 2ms, .poll = 1ms});
    settings.keys = {"ctrl+f12"};
    stop_after_presses_due(3);

    engine->start(settings);
    wait_for_end();

    EXPECT_EQ(engine->presses(), 3);
    EXPECT_EQ(count_lines("Stop key 'f12' detected"), 0u);
    EXPECT_TRUE(keyboard->keys_down().empty());
}

TEST_F(EngineRunTest, StopKeyReleasedBeforeTheCheckDoesNotStopTheRun) {
    make_engine(FAST);
    settings.keys = {"e"};
    // Down and up again between two checks: not held when the engine looks.
    keyboard->on_press([this](const std::string&) {
        // The watcher does report this key-down, so the engine has to look at the present state
        // before it ends the run; acting on the report alone would stop it.
        keyboard->set_held("f12", true);
        keyboard->set_held("f12", false);
    });
    stop_after_presses_due(3);

    engine->start(settings);
    wait_for_end();

    EXPECT_EQ(engine->presses(), 3);
    EXPECT_EQ(count_lines("Stop key 'f12' detected"), 0u);
}

TEST_F(EngineRunTest, KeyboardThatCannotWatchIsPolledAfterOneWarning) {
    make_engine(EngineTiming{.second = 1h, .hold = 100us, .poll = 50ms});
    // The reason given here comes back in the warning, behind the poll period of the timing, 50
    // ms.
    keyboard->refuse_watching("the X server lacks XInput 2");

    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    // No report will announce this, and no press falls due for an hour, so a poll has to find the
    // key.
    keyboard->set_held("f12", true);
    wait_for_end();

    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({"Stop key checked every 50 ms: the X server lacks XInput 2", "warning"});
    expected.push_back({"Stop key 'f12' detected", "warning"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
    EXPECT_GE(keyboard->is_pressed_calls("f12"), 1u);
}

TEST_F(EngineRunTest, HeldKeysAreProtectedBeforeTheFirstPressAndAMissingGuardIsLogged) {
    make_engine(FAST);
    const std::string notice = "Pressiva's guardian is not running (it cannot open the display)";
    // The run logs this text unchanged as a warning and then goes on; a missing guard does not
    // keep keys from being pressed.
    keyboard->set_protection_notice(notice);
    std::size_t protected_before_first_press = 0;
    keyboard->on_press([&](const std::string&) {
        // The fake has recorded the press by the time it calls this, so a size of 1 marks the
        // first press. Counting later would not show that the protection came before it.
        if (keyboard->pressed_keys().size() == 1) {
            protected_before_first_press = keyboard->protect_calls();
        }
    });
    stop_after_presses_due(1);

    engine->start(settings);
    wait_for_end();

    EXPECT_EQ(protected_before_first_press, 1u);
    std::vector<LogLine> expected = HEADER_E_F12;
    expected.push_back({notice, "warning"});
    expected.push_back({"Pressed 'e'  | next in ~1.0s", "info"});
    expected.push_back({"Engine stopped", "info"});
    EXPECT_EQ(recorder.lines(), expected);
}

// How the keyboard answers when a run makes it ready, and what the run then logs after its
// header lines.
struct ReadyCase {
    const char* name;
    // A warning is logged and the run goes on to its presses. A failure ends the run as a crash
    // before a key is pressed.
    const char* warning;
    const char* failure;
    std::vector<LogLine> after_header;
};

class KeyboardReadyTest : public EngineRunTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(KeyboardReadyTest, IsMadeReadyOnceAtTheStartOfTheRunBeforeItsFirstPress) {
    make_engine(FAST);
    keyboard->script_get_ready(GetParam().warning, GetParam().failure);
    std::atomic<std::size_t> ready_calls_at_first_press{0};
    keyboard->on_press([this, &ready_calls_at_first_press](const std::string&) {
        if (keyboard->pressed_keys().size() == 1) {
            ready_calls_at_first_press = keyboard->get_ready_calls();
        }
    });
    stop_after_presses_due(1);

    engine->start(settings);
    wait_for_end();

    EXPECT_EQ(lines_after_header(), GetParam().after_header);
    EXPECT_EQ(keyboard->get_ready_calls(), 1u);
    // When the keyboard cannot be set up there is no press, and therefore no count taken at the
    // first one to compare.
    if (!keyboard->pressed_keys().empty()) {
        EXPECT_EQ(ready_calls_at_first_press, 1u) << "pressed before the keyboard was ready";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KeyboardReadyTest,
    ::testing::Values(ReadyCase{"Ready",
                                "",
                                "",
                                {{"Pressed 'e'  | next in ~1.0s", "info"},
                                 {"Engine stopped", "info"}}},
                      ReadyCase{"NotKnownToBeReady",
                                "the first presses may be lost",
                                "",
                                {{"the first presses may be lost", "warning"},
                                 {"Pressed 'e'  | next in ~1.0s", "info"},
                                 {"Engine stopped", "info"}}},
                      ReadyCase{"CannotBeSetUp",
                                "",
                                "Cannot create the virtual keyboard",
                                {{"Engine crashed: Cannot create the virtual keyboard", "error"},
                                 {"Engine stopped", "info"}}}),
    [](const ::testing::TestParamInfo<ReadyCase>& info) { return std::string(info.param.name); });

TEST_F(EngineRunTest, StopEndsTheWaitForTheKeyboardToGetReady) {
    make_engine(FAST);
    // Left alone, the wait would outlast the test's patience.
    keyboard->block_get_ready_until_cancelled();

    engine->start(settings);
    // Makes sure that the engine is inside the wait before stop() is called; an earlier stop could
    // end the run without testing the wait.
    ASSERT_TRUE(keyboard->wait_for_get_ready_calls(1, TIMEOUT));
    engine->stop();
    wait_for_end();

    // A cancelled wait is neither a failure nor a warning: nothing stands between the header and
    // the end line.
    EXPECT_EQ(lines_after_header(), (std::vector<LogLine>{{"Engine stopped", "info"}}));
    EXPECT_TRUE(keyboard->pressed_keys().empty());
}

TEST_F(EngineRunTest, KeyNamesAreResolvedOncePerRun) {
    make_engine(FAST);
    settings.keys = {"a", "bad", "a"};
    keyboard->reject("bad", "Unknown key name 'bad'");
    // Seven turns are a, bad, a, a, bad, a, a: five presses and two errors, as counted below.
    stop_after_presses_due(7);

    engine->start(settings);
    wait_for_end();

    EXPECT_EQ(keyboard->resolve_calls("a"), 2u); // once for each place in the list
    // The failed name is not tried again. Its error is kept from the one attempt and logged at
    // each of its turns, twice in this run.
    EXPECT_EQ(keyboard->resolve_calls("bad"), 1u);
    EXPECT_EQ(keyboard->resolve_calls("f12"), 1u);
    EXPECT_EQ(count_lines("Key press error: Unknown key name 'bad'"), 2u);
    EXPECT_EQ(engine->presses(), 5);
}

TEST_F(EngineRunTest, StartIsRefusedWhileARunIsActiveOrFinishing) {
    make_engine(NO_PRESS_DUE);
    // These two promises hold the run still inside its Stopped report: "finishing" tells the test
    // that the run has got there, "let_finish" lets it go on.
    std::promise<void> finishing;
    std::promise<void> let_finish;
    std::shared_future<void> finish_allowed = let_finish.get_future().share();
    std::atomic<bool> first_stop{true};
    recorder.on_status = [&](RunStatus status) {
        // The exchange makes only the first run block. The second run started below reports
        // Stopped too, and a second set_value() on the same promise would throw.
        if (status == RunStatus::Stopped && first_stop.exchange(false)) {
            finishing.set_value();
            finish_allowed.wait();
        }
    };

    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Engine started", TIMEOUT));
    // A refused start leaves the run its own settings.
    RunSettings other = settings;
    other.keys = {"x"};
    other.interval_mode = IntervalMode::Random;
    engine->start(other); // while running
    EXPECT_TRUE(engine->is_running());
    EXPECT_EQ(engine->settings(), settings);

    engine->stop();
    // From here the run is known to sit in its Stopped report, so the next start() meets an engine
    // that is finishing, not one that is still pressing.
    ASSERT_EQ(finishing.get_future().wait_for(TIMEOUT), std::future_status::ready);
    engine->start(other); // while finishing
    EXPECT_TRUE(engine->is_running());
    EXPECT_EQ(engine->settings(), settings);
    // Must come before the waits below, since the run cannot finish while its callback is blocked.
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

    // Once idle, the next start begins a fresh run, of the settings it is given.
    engine->start(other);
    // The 2 asks for the second such line; the first run's line is still in the recorder and would
    // satisfy the wait at once.
    EXPECT_TRUE(recorder.wait_for_line("Engine started", TIMEOUT, 2));
    EXPECT_TRUE(recorder.wait_for_line("Keys: x", TIMEOUT));
    EXPECT_EQ(engine->settings(), other);
    engine->stop();
    EXPECT_TRUE(recorder.wait_for_line("Engine stopped", TIMEOUT, 2));
}

TEST_F(EngineRunTest, StopWhileIdleDoesNotHoldBackTheNextRun) {
    make_engine(FAST);
    // A stop request without a run must not be remembered. If it were, the next run would end
    // before the two presses awaited below.
    engine->stop();
    engine->start(settings);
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
    RunSettings settings;
    settings.keys = refusal.keys;

    try {
        engine.start(settings);
        // FAIL() returns from the test and throws nothing, so the handler below does not see it.
        // An exception of another type is not caught here and fails the test as well.
        FAIL() << "start() did not refuse";
    } catch (const EngineError& e) {
        EXPECT_EQ(std::string(e.what()), refusal.message);
    }
    EXPECT_FALSE(engine.is_running());
    // The settings of the refused start are not taken over; the engine still has the defaults it
    // was built with.
    EXPECT_EQ(engine.settings(), RunSettings{});
    EXPECT_TRUE(recorder.lines().empty());
    EXPECT_TRUE(recorder.statuses().empty());
}

const std::string NO_DISPLAY = "No X display could be opened: start Pressiva in an X11 session.";

// The last case has both faults, an empty key list and no keyboard. Its message names the
// keyboard, which fixes the order of the two checks.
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
enum class RunEnd { Stop, Destroy, WatchedStopKey, PolledStopKey };

void PrintTo(RunEnd end, std::ostream* out) {
    // Indexed by the value of the enumerator, so the names must keep the order of RunEnd. A new
    // enumerator needs a name here, or the lookup reads past the end of the array.
    static const char* const NAMES[] = {"stop", "destroy", "watched_stop_key", "polled_stop_key"};
    *out << NAMES[static_cast<int>(end)];
}

class KeyReleaseTest : public EngineRunTest, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(KeyReleaseTest, PressedKeyIsReleasedWhenTheRunEndsDuringTheHold) {
    make_engine(ENDLESS_HOLD);
    settings.keys = {"space"};
    // Set before start(), because the run decides at its beginning whether it can watch the stop
    // key or has to poll for it.
    if (GetParam() == RunEnd::PolledStopKey) {
        keyboard->refuse_watching("no key events here");
    }
    engine->start(settings);
    // Once the press is seen the key is down, and the hold of an hour cannot end by itself before
    // the switch below acts.
    ASSERT_TRUE(keyboard->wait_for_presses(1, TIMEOUT));

    switch (GetParam()) {
    case RunEnd::Stop:
        engine->stop();
        wait_for_end();
        break;
    case RunEnd::Destroy:
        // No stop() comes first: destroying the engine has to end the run and let go of the key on
        // its own.
        engine.reset();
        break;
    case RunEnd::WatchedStopKey:
    case RunEnd::PolledStopKey:
        keyboard->set_held("f12", true);
        wait_for_end();
        EXPECT_EQ(engine->last_run_end().reason, PressivaEngine::EndReason::StopKey);
        break;
    }

    EXPECT_TRUE(keyboard->wait_for_releases(1, TIMEOUT));
    EXPECT_TRUE(keyboard->keys_down().empty());
    EXPECT_EQ(keyboard->released_keys(), (std::vector<std::string>{"space"}));
}

INSTANTIATE_TEST_SUITE_P(Ends, KeyReleaseTest,
                         ::testing::Values(RunEnd::Stop, RunEnd::Destroy, RunEnd::WatchedStopKey,
                                           RunEnd::PolledStopKey),
                         [](const auto& info) {
                             // Reuses PrintTo, so the test name and the printed parameter agree.
                             // Googletest accepts letters, digits and underscores in such names,
                             // which limits the spellings in NAMES.
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// ---- run options: hold and limits -------------------------------------------------------------

struct LimitCase {
    const char* name;
    // Zero switches a limit off, here and for the minutes. With both set, the one reached first
    // ends the run.
    long long max_presses;
    double max_minutes;
    // A minute is 60 run seconds; the interval is in run seconds.
    EngineTiming timing;
    long long interval;
    std::string limit_text; // what the end says; "" when the run is stopped instead
    long long presses;      // the presses of the run; -1 when only the limit is known
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class RunLimitTest : public EngineRunTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RunLimitTest, EndsTheRunWithAWarningBeforeTheEndOfRunLines) {
    const LimitCase& c = GetParam();
    make_engine(c.timing);
    settings.interval_fixed = c.interval;
    settings.max_presses = c.max_presses;
    settings.max_minutes = c.max_minutes;
    // Without a limit nothing else would end this run, so it is stopped after five presses.
    if (c.limit_text.empty()) {
        stop_after_presses_due(5);
    }
    std::promise<PressivaEngine::RunEnd> end_when_stopped;
    recorder.on_status = [&](RunStatus status) {
        if (status == RunStatus::Stopped) {
            // Read inside the Stopped report, which requires the engine to have stored the reason
            // before it announces the status. The promise takes one value, which suits one run per
            // case.
            end_when_stopped.set_value(engine->last_run_end());
        }
    };

    engine->start(settings);
    wait_for_end();
    wait_until_idle();

    std::vector<LogLine> tail = lines_after_header();
    const auto presses =
        static_cast<std::size_t>(std::count_if(tail.begin(), tail.end(), [](const LogLine& l) {
            return l.message.starts_with("Pressed");
        }));
    ASSERT_GE(tail.size(), presses + 1);
    // Cuts off as many lines as there were presses. If another line stood among them, a line too
    // many would remain at the end and the comparison would fail.
    std::vector<LogLine> end(tail.begin() + static_cast<std::ptrdiff_t>(presses), tail.end());
    std::vector<LogLine> expected_end;
    if (!c.limit_text.empty()) {
        expected_end.push_back({"Run limit reached: " + c.limit_text, "warning"});
    }
    expected_end.push_back({"Engine stopped", "info"});
    EXPECT_EQ(end, expected_end);
    if (c.presses >= 0) {
        EXPECT_EQ(static_cast<long long>(presses), c.presses);
    }
    EXPECT_EQ(recorder.statuses(),
              (std::vector<RunStatus>{RunStatus::Running, RunStatus::Stopped}));

    // The last report carries the final counters: every press, and for a time limit at least
    // the whole limit of runtime.
    const auto stats = recorder.stats();
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats.back().first, engine->presses());
    EXPECT_EQ(stats.back().first, static_cast<long long>(presses));
    // A limit of 2 minutes asks for at least 120 run seconds of runtime in the last report, half a
    // minute for at least 30.
    if (c.limit_text.ends_with("minutes") || c.limit_text.ends_with("minute")) {
        EXPECT_GE(static_cast<double>(stats.back().second), c.max_minutes * 60);
    }

    const PressivaEngine::RunEnd run_end = end_when_stopped.get_future().get();
    EXPECT_EQ(run_end.reason, c.limit_text.empty() ? PressivaEngine::EndReason::Stopped
                                                   : PressivaEngine::EndReason::RunLimit);
    // The detail is the same text that the log shows after "Run limit reached: ", and it is empty
    // when the run was stopped.
    EXPECT_EQ(run_end.detail, c.limit_text);
    EXPECT_TRUE(keyboard->keys_down().empty());
}

// A run second of 100 us makes a run minute 6 ms; an interval of 100 000 run seconds is a
// pause of 10 s that a time limit must cut short.
constexpr EngineTiming SHORT_MINUTE{.second = 100us, .hold = 100us, .poll = 1h};
// A hold of an hour that only the time limit can cut short. The minute of 600 ms leaves the
// first press, due after 10 ms, time to come even on a busy machine.
constexpr EngineTiming MINUTE_ENDLESS_HOLD{.second = 10ms, .hold = 1h, .poll = 1h};

// In the case of 2 minutes during a long pause, 120 run seconds of 100 us are 12 ms, while the
// first press is due after 10 s; hence 0 presses. Half a minute there is 3 ms. Where the presses
// come first, 100000 minutes at 1 ms a second still last 100 real minutes, far longer than two
// presses.
INSTANTIATE_TEST_SUITE_P(
    Limits, RunLimitTest,
    ::testing::Values(
        LimitCase{"presses", 3, 0, FAST, 1, "3 presses", 3},
        LimitCase{"one_press", 1, 0, FAST, 1, "1 press", 1},
        LimitCase{"minutes_during_a_long_pause", 0, 2, SHORT_MINUTE, 100000, "2 minutes", 0},
        LimitCase{"one_minute_during_a_long_hold", 0, 1, MINUTE_ENDLESS_HOLD, 1, "1 minute", 1},
        LimitCase{"presses_first_of_both", 2, 100000, FAST, 1, "2 presses", 2},
        LimitCase{"minutes_first_of_both", 999999, 1, SHORT_MINUTE, 100000, "1 minute", 0},
        // A fraction of a minute is a limit of seconds, not none.
        LimitCase{"half_a_minute", 0, 0.5, SHORT_MINUTE, 100000, "0.5 minutes", 0},
        LimitCase{"no_limits_at_zero", 0, 0, FAST, 1, "", 5}),
    [](const auto& info) { return std::string(info.param.name); });

struct HoldCase {
    const char* name;
    // Scaled, not taken literally: the timing's hold stands for the default of 30 ms, so 300 with
    // a timing hold of 2 ms keeps the key down for 20 ms.
    long long hold_ms;
    EngineTiming timing;
    std::chrono::nanoseconds at_least; // the shortest the key may stay down
};

void PrintTo(const HoldCase& c, std::ostream* out) {
    *out << c.name;
}

class HoldTest : public EngineRunTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, EachKeyIsHeldItsHoldScaledByTheTiming) {
    const HoldCase& c = GetParam();
    make_engine(c.timing);
    settings.keys = {"ctrl+s"};
    settings.hold_ms = c.hold_ms;
    stop_after_presses_due(2);

    engine->start(settings);
    wait_for_end();

    // A press of a combination and its release: one event each, in turn.
    const auto events = keyboard->events();
    // Two presses of one down and one up event each. This has to be an ASSERT, because the loop
    // reads events in pairs by index.
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 0; i < events.size(); i += 2) {
        ASSERT_EQ(events[i].action, FakeKeyboard::Action::Press);
        ASSERT_EQ(events[i + 1].action, FakeKeyboard::Action::Release);
        EXPECT_GE(events[i + 1].time - events[i].time, c.at_least);
    }
}

// A timing hold of an hour would never end: a case that finishes shows the scale applied.
INSTANTIATE_TEST_SUITE_P(
    Holds, HoldTest,
    ::testing::Values(HoldCase{"ten_times_the_default", 300,
                               EngineTiming{.second = 1ms, .hold = 2ms, .poll = 1ms}, 20ms},
                      HoldCase{"default_is_the_timing_hold", 30,
                               EngineTiming{.second = 1ms, .hold = 5ms, .poll = 1ms}, 5ms},
                      HoldCase{"zero_releases_at_once", 0,
                               EngineTiming{.second = 1ms, .hold = 1h, .poll = 1ms}, 0ns}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineRunTest, LastRunEndSaysWhyEachRunEnded) {
    make_engine(NO_PRESS_DUE);
    // Before the first run there is no reason to give.
    EXPECT_EQ(engine->last_run_end().reason, PressivaEngine::EndReason::None);

    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Interval mode: fixed", TIMEOUT));
    engine->stop();
    wait_for_end();
    // The next start() would be refused as "already running" if the engine were still finishing.
    wait_until_idle();
    EXPECT_EQ(engine->last_run_end().reason, PressivaEngine::EndReason::Stopped);

    keyboard->set_held("f12", true);
    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Engine stopped", TIMEOUT, 2));
    wait_until_idle();
    EXPECT_EQ(engine->last_run_end().reason, PressivaEngine::EndReason::StopKey);
    // Lets the key go, so that the third run cannot end because of a held stop key.
    keyboard->set_held("f12", false);

    // Takes effect although earlier runs accepted f12, because the names are resolved anew in each
    // run.
    keyboard->reject("f12", "Unknown key name 'f12'");
    engine->start(settings);
    ASSERT_TRUE(recorder.wait_for_line("Engine stopped", TIMEOUT, 3));
    wait_until_idle();
    const PressivaEngine::RunEnd crashed = engine->last_run_end();
    EXPECT_EQ(crashed.reason, PressivaEngine::EndReason::Crashed);
    // The detail is the keyboard's own message, without the "Engine crashed: " that the log puts
    // in front.
    EXPECT_EQ(crashed.detail, "Unknown key name 'f12'");
}

} // namespace
} // namespace pressiva
