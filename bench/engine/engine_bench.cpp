// Measures the engine against its timing bars with the system keyboard (run it under Xvfb):
//   - punctuality: gap between consecutive press starts minus (interval + hold), beside how late
//     a plain timed wait of this machine ends, the floor of each of the run's two waits;
//   - stop: time from stop() to the end of the worker;
//   - CPU used by the process while the run waits between presses;
//   - CPU used by the process while a run waits out a 13 s interval;
//   - stop key: time from an XTEST press of the stop key to the end of the worker (system
//     keyboard only).
// The system keyboard runs with this build's guardian, as pressiva does.
// --poll makes the keyboard refuse to watch the stop key, so the engine polls it as it does
// where key events are unavailable.
// usage: engine_bench [--fake] [--poll] [--presses N] [--stops N] [--stop-keys N]
// Exits 0 when every bar is met, 1 when one is missed, 2 when the bench cannot run.

#include "engine/precise_wakeups.h"
#include "engine/pressiva_engine.h"
#include "keyboard/fake/fake_keyboard.h"
#include "keyboard/keyboard.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr long long INTERVAL_S = 1;
// How long a run holds each key by default, which the runs here keep.
constexpr std::chrono::milliseconds HOLD{pressiva::run_numbers::HOLD_MS.default_value};
constexpr double MEDIAN_GAP_BAR_MS = 0.3;
constexpr double P99_GAP_BAR_MS = 2.0;
constexpr double STOP_BAR_MS = 5.0;
constexpr double CPU_BAR_PERCENT = 0.2;
constexpr long long LONG_INTERVAL_S = 13;
constexpr auto IDLE_WINDOW = 12s; // inside the first long interval, clear of its ends
constexpr double IDLE_CPU_BAR_PERCENT = 0.02;
constexpr double STOP_KEY_MEDIAN_BAR_MS = 2.0;
constexpr double STOP_KEY_MAX_BAR_MS = 10.0;

std::chrono::nanoseconds process_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Wraps a keyboard and notes, for every press, when it started and came back, and when its
// release started and ended, on the wall and (at the start and the end) on the process CPU
// clock.
class RecordingKeyboard : public pressiva::keyboard::Keyboard {
public:
    struct Press {
        Clock::time_point started;
        std::chrono::nanoseconds cpu_at_start;
        Clock::time_point pressed;
        Clock::time_point release_started;
        Clock::time_point released;
        std::chrono::nanoseconds cpu_at_release;
    };

    // With `refuse_watching`, watch() fails as on a system without key events.
    RecordingKeyboard(std::shared_ptr<Keyboard> inner, bool refuse_watching)
        : inner_(std::move(inner)), refuse_watching_(refuse_watching) {}

    bool is_available() const override { return inner_->is_available(); }
    std::string unavailable_reason() const override { return inner_->unavailable_reason(); }
    pressiva::keyboard::KeyCombination resolve(const std::string& name) override {
        return inner_->resolve(name);
    }
    bool is_pressed(const pressiva::keyboard::KeyCombination& keys) override {
        return inner_->is_pressed(keys);
    }
    std::unique_ptr<pressiva::keyboard::KeyWatcher>
    watch(const pressiva::keyboard::KeyCombination& keys,
          std::function<void(bool held)> on_change) override {
        if (refuse_watching_) {
            throw pressiva::keyboard::KeyboardError("refused by engine_bench --poll");
        }
        return inner_->watch(keys, std::move(on_change));
    }
    std::string protect_held_keys() override { return inner_->protect_held_keys(); }

    void press(const pressiva::keyboard::KeyCombination& keys) override {
        Press press{Clock::now(), process_cpu_time(), {}, {}, {}, {}};
        inner_->press(keys);
        press.pressed = Clock::now();
        std::lock_guard lock(mutex_);
        presses_.push_back(press);
    }

    void release(const pressiva::keyboard::KeyCombination& keys) override {
        const auto release_started = Clock::now();
        inner_->release(keys);
        const auto released = Clock::now();
        const auto cpu = process_cpu_time();
        bool done = false;
        {
            std::lock_guard lock(mutex_);
            presses_.back().release_started = release_started;
            presses_.back().released = released;
            presses_.back().cpu_at_release = cpu;
            done = presses_.size() >= wanted_releases_;
        }
        // Wake the waiter only at the end, so that its wake-ups do not count as the CPU the
        // run uses between presses.
        if (done) {
            released_.notify_all();
        }
    }

    // Waits until `count` presses have been released; false after `timeout`.
    bool wait_for_releases(std::size_t count, std::chrono::nanoseconds timeout) {
        std::unique_lock lock(mutex_);
        wanted_releases_ = count;
        return released_.wait_for(lock, timeout, [&] {
            return presses_.size() >= count && presses_[count - 1].released != Clock::time_point{};
        });
    }

    std::vector<Press> presses() const {
        std::lock_guard lock(mutex_);
        return presses_;
    }

private:
    std::shared_ptr<Keyboard> inner_;
    bool refuse_watching_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<Press> presses_;
    std::size_t wanted_releases_ = 1;
};

struct Options {
    bool fake = false;
    bool poll = false;
    int presses = 21;
    int stops = 10;
    int stop_keys = 20;
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fake") {
            options.fake = true;
        } else if (arg == "--poll") {
            options.poll = true;
        } else if (arg == "--stop-keys" && i + 1 < argc) {
            options.stop_keys = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--presses" && i + 1 < argc) {
            options.presses = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--stops" && i + 1 < argc) {
            options.stops = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: engine_bench [--fake] [--poll] [--presses N] [--stops N] "
                                 "[--stop-keys N]\n");
            std::exit(2);
        }
    }
    return options;
}

// Nearest-rank percentile of unsorted values.
double percentile(std::vector<double> values, double pct) {
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(pct / 100.0 * static_cast<double>(values.size()));
    const auto index = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return values[std::min(index, values.size() - 1)];
}

std::size_t count_above(const std::vector<double>& values, double limit) {
    return static_cast<std::size_t>(
        std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; }));
}

const char* verdict(bool met) {
    return met ? "ok" : "MISSED";
}

// The key "e" every `interval_s` seconds, stop key "f12".
pressiva::RunSettings run_settings(long long interval_s = INTERVAL_S) {
    pressiva::RunSettings settings;
    settings.keys = {"e"};
    settings.stop_key = "f12";
    settings.interval_mode = pressiva::IntervalMode::Fixed;
    settings.interval_fixed = interval_s;
    return settings;
}

// How late a timed wait of the engine's kind (a condition variable, on a thread that asks for
// precise wake-ups as the worker does) ends on this machine, with nothing else to do: each
// press waits twice, so twice this is what the gap cannot go below.
void print_wake_lateness_of_this_machine() {
    constexpr int WAITS = 20;
    std::vector<double> late_ms;
    std::thread([&late_ms] {
        const pressiva::PreciseWakeups precise;
        std::mutex mutex;
        std::condition_variable never_notified;
        for (int i = 0; i < WAITS; ++i) {
            const auto deadline = Clock::now() + HOLD;
            std::unique_lock lock(mutex);
            never_notified.wait_until(lock, deadline, [] { return false; });
            late_ms.push_back(Millis(Clock::now() - deadline).count());
        }
    }).join();
    std::printf("  a plain timed wait of %lld ms here ends late by: median %.3f ms, p99 %.3f ms\n",
                static_cast<long long>(HOLD.count()), percentile(late_ms, 50),
                percentile(late_ms, 99));
}

// Runs `presses` presses and reports punctuality and the CPU used while waiting.
bool measure_run(const std::shared_ptr<RecordingKeyboard>& recorder, int presses) {
    pressiva::PressivaEngine engine(recorder);

    const auto cpu_before = process_cpu_time();
    const auto wall_before = Clock::now();
    engine.start(run_settings());
    const auto run_length = (std::chrono::seconds(INTERVAL_S) + HOLD) * (presses + 2);
    if (!recorder->wait_for_releases(static_cast<std::size_t>(presses), run_length)) {
        std::fprintf(stderr, "engine_bench: the run made fewer than %d presses\n", presses);
        return false;
    }
    engine.stop();
    while (engine.is_running()) {
        std::this_thread::sleep_for(1ms);
    }
    const auto cpu_run = process_cpu_time() - cpu_before;
    const auto wall_run = Clock::now() - wall_before;

    const auto log = recorder->presses();
    std::vector<double> lateness_ms;
    // The lateness in its three parts: sending the key-down (the keyboard's share), the wake-up
    // at the end of the hold and the one at the end of the pause (the worker's share). The
    // key-up's sending lies inside the pause, which counts from before it.
    std::vector<double> press_sending_ms;
    std::vector<double> hold_late_ms;
    std::vector<double> wake_late_ms;
    std::chrono::nanoseconds waiting_cpu{0};
    Clock::duration waiting_wall{0};
    for (std::size_t i = 1; i < log.size(); ++i) {
        const auto gap = log[i].started - log[i - 1].started;
        lateness_ms.push_back(Millis(gap - std::chrono::seconds(INTERVAL_S) - HOLD).count());
        waiting_cpu += log[i].cpu_at_start - log[i - 1].cpu_at_release;
        waiting_wall += log[i].started - log[i - 1].released;
        press_sending_ms.push_back(Millis(log[i - 1].pressed - log[i - 1].started).count());
        hold_late_ms.push_back(
            Millis(log[i - 1].release_started - log[i - 1].pressed - HOLD).count());
        wake_late_ms.push_back(
            Millis(log[i].started - log[i - 1].release_started - std::chrono::seconds(INTERVAL_S))
                .count());
    }
    const double median = percentile(lateness_ms, 50);
    const double p99 = percentile(lateness_ms, 99);
    const double worst = *std::max_element(lateness_ms.begin(), lateness_ms.end());
    const double waiting_pct = 100.0 * Millis(waiting_cpu).count() / Millis(waiting_wall).count();
    const double run_pct = 100.0 * Millis(cpu_run).count() / Millis(wall_run).count();

    const bool punctual = median <= MEDIAN_GAP_BAR_MS && p99 <= P99_GAP_BAR_MS;
    const bool frugal = waiting_pct <= CPU_BAR_PERCENT;
    std::printf("press gap - (interval + hold) over %zu gaps: median %.3f ms, p99 %.3f ms, "
                "max %.3f ms, %zu above %.0f ms  [bar: median <= %.1f ms, p99 <= %.0f ms] %s\n",
                lateness_ms.size(), median, p99, worst, count_above(lateness_ms, P99_GAP_BAR_MS),
                P99_GAP_BAR_MS, MEDIAN_GAP_BAR_MS, P99_GAP_BAR_MS, verdict(punctual));
    std::printf("  of which (median / p99) sending the key-down %.3f / %.3f ms, wake after the "
                "hold %.3f / %.3f ms, wake after the pause %.3f / %.3f ms\n",
                percentile(press_sending_ms, 50), percentile(press_sending_ms, 99),
                percentile(hold_late_ms, 50), percentile(hold_late_ms, 99),
                percentile(wake_late_ms, 50), percentile(wake_late_ms, 99));
    print_wake_lateness_of_this_machine();
    std::printf("CPU while waiting between presses: %.4f %% of one core (%.2f ms in %.1f s); "
                "whole run %.4f %%  [bar: <= %.1f %%] %s\n",
                waiting_pct, Millis(waiting_cpu).count(),
                std::chrono::duration<double>(waiting_wall).count(), run_pct, CPU_BAR_PERCENT,
                verdict(frugal));
    return punctual && frugal;
}

// Stops `stops` runs: every other one in the middle of the first press's hold, the others at
// offsets spread over the wait before it.
void wait_until_idle(const pressiva::PressivaEngine& engine) {
    while (engine.is_running()) {
        // No sleep: it would measure the scheduler's timer slack rather than the engine.
        // Yielding leaves the core to the worker on a busy machine.
        std::this_thread::yield();
    }
}

// Waits for the "Interval mode" line, the last before the loop begins.
class LoopStart {
public:
    pressiva::PressivaEngine::LogFn log_fn() {
        return [this](const std::string& message, const std::string&) {
            if (message.find("Interval mode: ") != std::string::npos) {
                {
                    std::lock_guard lock(mutex_);
                    started_ = true;
                }
                changed_.notify_all();
            }
        };
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
        started_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
};

// The CPU the whole process uses while a run waits out a long interval before its first press.
bool measure_idle(const std::shared_ptr<pressiva::keyboard::Keyboard>& keyboard) {
    LoopStart loop;
    pressiva::PressivaEngine engine(keyboard, loop.log_fn());
    engine.start(run_settings(LONG_INTERVAL_S));
    loop.wait();
    std::this_thread::sleep_for(200ms); // past the watcher's start-up
    const auto cpu_before = process_cpu_time();
    const auto wall_before = Clock::now();
    std::this_thread::sleep_for(IDLE_WINDOW);
    const auto cpu = process_cpu_time() - cpu_before;
    const auto wall = Clock::now() - wall_before;
    engine.stop();
    wait_until_idle(engine);

    const double pct = 100.0 * Millis(cpu).count() / Millis(wall).count();
    const bool met = pct <= IDLE_CPU_BAR_PERCENT;
    std::printf("CPU while a run waits at a %lld s interval: %.4f %% of one core (%.3f ms in "
                "%.1f s)  [bar: <= %.2f %%] %s\n",
                LONG_INTERVAL_S, pct, Millis(cpu).count(),
                std::chrono::duration<double>(wall).count(), IDLE_CPU_BAR_PERCENT, verdict(met));
    return met;
}

// Presses the stop key through an XTEST connection of its own, as the user would, at spread
// moments of a run's wait, and times until the worker has ended.
bool measure_stop_key(const std::shared_ptr<pressiva::keyboard::Keyboard>& keyboard, int times) {
    const std::unique_ptr<pressiva::keyboard::Keyboard> user =
        pressiva::keyboard::create_system_keyboard();
    const pressiva::keyboard::KeyCombination stop_key = user->resolve("f12");
    LoopStart loop;
    pressiva::PressivaEngine engine(keyboard, loop.log_fn());

    std::vector<double> latency_ms;
    for (int i = 0; i < times; ++i) {
        engine.start(run_settings(LONG_INTERVAL_S));
        loop.wait();
        // Off the poll's beat, so that a polling engine shows its spread of delays.
        std::this_thread::sleep_for(std::chrono::milliseconds(7 + 13 * i % 50));
        const auto pressed = Clock::now();
        user->press(stop_key);
        wait_until_idle(engine);
        latency_ms.push_back(Millis(Clock::now() - pressed).count());
        user->release(stop_key);
    }
    const double median = percentile(latency_ms, 50);
    const double worst = *std::max_element(latency_ms.begin(), latency_ms.end());
    const bool met = median <= STOP_KEY_MEDIAN_BAR_MS && worst <= STOP_KEY_MAX_BAR_MS;
    std::printf("stop key pressed to worker end over %d runs: median %.3f ms, max %.3f ms  "
                "[bar: median <= %.0f ms, max <= %.0f ms] %s\n",
                times, median, worst, STOP_KEY_MEDIAN_BAR_MS, STOP_KEY_MAX_BAR_MS, verdict(met));
    return met;
}

bool measure_stops(const std::shared_ptr<pressiva::keyboard::Keyboard>& keyboard, int stops) {
    pressiva::PressivaEngine engine(keyboard);
    const auto interval = std::chrono::seconds(INTERVAL_S);

    std::vector<double> latency_ms;
    for (int i = 0; i < stops; ++i) {
        engine.start(run_settings());
        if (i % 2 == 1) {
            std::this_thread::sleep_for(interval + HOLD / 2);
        } else {
            std::this_thread::sleep_for(interval * (i + 1) / (stops + 1));
        }
        const auto asked = Clock::now();
        engine.stop();
        wait_until_idle(engine);
        latency_ms.push_back(Millis(Clock::now() - asked).count());
    }
    const double median = percentile(latency_ms, 50);
    const double worst = *std::max_element(latency_ms.begin(), latency_ms.end());
    const bool met = worst <= STOP_BAR_MS;
    std::printf("stop() to worker end over %d stops: median %.3f ms, max %.3f ms  "
                "[bar: <= %.0f ms] %s\n",
                stops, median, worst, STOP_BAR_MS, verdict(met));
    return met;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    std::shared_ptr<pressiva::keyboard::Keyboard> inner;
    if (options.fake) {
        inner = std::make_shared<pressiva::keyboard::FakeKeyboard>();
    } else {
        // With the guardian of this build, as pressiva has it beside itself.
        inner = pressiva::keyboard::create_system_keyboard(PRESSIVA_GUARDIAN_EXE);
    }
    const auto keyboard = std::make_shared<RecordingKeyboard>(inner, options.poll);
    if (!keyboard->is_available()) {
        std::fprintf(stderr, "engine_bench: the keyboard is unavailable: %s\n",
                     keyboard->unavailable_reason().c_str());
        return 2;
    }
    std::printf("engine_bench: %s keyboard, stop key %s, fixed interval %lld s, hold %lld ms, "
                "%d presses, %d stops\n",
                options.fake ? "fake" : "system", options.poll ? "polled" : "watched", INTERVAL_S,
                static_cast<long long>(HOLD.count()), options.presses, options.stops);
    if (!options.fake) {
        const std::string notice = keyboard->protect_held_keys();
        std::printf("guardian: %s\n", notice.empty() ? "running" : notice.c_str());
    }
    std::fflush(stdout);

    try {
        const bool run_ok = measure_run(keyboard, options.presses);
        const bool stops_ok = measure_stops(keyboard, options.stops);
        const bool idle_ok = measure_idle(keyboard);
        const bool stop_key_ok = options.fake || measure_stop_key(keyboard, options.stop_keys);
        return run_ok && stops_ok && idle_ok && stop_key_ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_bench: %s\n", e.what());
        return 2;
    }
}
