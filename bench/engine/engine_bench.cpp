// Measures the engine against its timing bars with the system keyboard (run it under Xvfb):
//   - punctuality: gap between consecutive press starts minus (interval + hold);
//   - stop: time from stop() to the end of the worker;
//   - CPU used by the process while the run waits between presses.
// usage: engine_bench [--fake] [--presses N] [--stops N]
// Exits 0 when every bar is met, 1 when one is missed, 2 when the bench cannot run.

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
constexpr auto HOLD = 30ms;
constexpr double MEDIAN_GAP_BAR_MS = 1.0;
constexpr double P99_GAP_BAR_MS = 2.0;
constexpr double STOP_BAR_MS = 5.0;
constexpr double CPU_BAR_PERCENT = 0.2;

std::chrono::nanoseconds process_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Wraps a keyboard and notes, for every press, when it started and when its release ended,
// on the wall and on the process CPU clock.
class RecordingKeyboard : public pressiva::keyboard::Keyboard {
public:
    struct Press {
        Clock::time_point started;
        std::chrono::nanoseconds cpu_at_start;
        Clock::time_point released;
        std::chrono::nanoseconds cpu_at_release;
    };

    explicit RecordingKeyboard(std::shared_ptr<Keyboard> inner) : inner_(std::move(inner)) {}

    bool is_available() const override { return inner_->is_available(); }
    std::string unavailable_reason() const override { return inner_->unavailable_reason(); }
    bool is_pressed(const std::string& name) override { return inner_->is_pressed(name); }

    void press(const std::string& name) override {
        const Press started{Clock::now(), process_cpu_time(), {}, {}};
        inner_->press(name);
        std::lock_guard lock(mutex_);
        presses_.push_back(started);
    }

    void release(const std::string& name) override {
        inner_->release(name);
        const auto released = Clock::now();
        const auto cpu = process_cpu_time();
        bool done = false;
        {
            std::lock_guard lock(mutex_);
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
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<Press> presses_;
    std::size_t wanted_releases_ = 1;
};

struct Options {
    bool fake = false;
    int presses = 21;
    int stops = 10;
};

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fake") {
            options.fake = true;
        } else if (arg == "--presses" && i + 1 < argc) {
            options.presses = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--stops" && i + 1 < argc) {
            options.stops = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: engine_bench [--fake] [--presses N] [--stops N]\n");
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

void configure(pressiva::PressivaEngine& engine) {
    engine.keys = {"e"};
    engine.stop_key = "f12";
    engine.interval_mode = "fixed";
    engine.interval_fixed = INTERVAL_S;
}

// Runs `presses` presses and reports punctuality and the CPU used while waiting.
bool measure_run(const std::shared_ptr<pressiva::keyboard::Keyboard>& keyboard, int presses) {
    auto recorder = std::make_shared<RecordingKeyboard>(keyboard);
    pressiva::PressivaEngine engine(recorder);
    configure(engine);

    const auto cpu_before = process_cpu_time();
    const auto wall_before = Clock::now();
    engine.start();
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
    // The lateness split in two: the press and release beyond the hold (the keyboard's share)
    // and the wake-up after the pause (the worker's share).
    std::vector<double> press_overrun_ms;
    std::vector<double> wake_late_ms;
    std::chrono::nanoseconds waiting_cpu{0};
    Clock::duration waiting_wall{0};
    for (std::size_t i = 1; i < log.size(); ++i) {
        const auto gap = log[i].started - log[i - 1].started;
        lateness_ms.push_back(Millis(gap - std::chrono::seconds(INTERVAL_S) - HOLD).count());
        waiting_cpu += log[i].cpu_at_start - log[i - 1].cpu_at_release;
        waiting_wall += log[i].started - log[i - 1].released;
        press_overrun_ms.push_back(Millis(log[i - 1].released - log[i - 1].started - HOLD).count());
        wake_late_ms.push_back(
            Millis(log[i].started - log[i - 1].released - std::chrono::seconds(INTERVAL_S))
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
                "max %.3f ms, %zu above %.0f ms  [bar: median <= %.0f ms, p99 <= %.0f ms] %s\n",
                lateness_ms.size(), median, p99, worst, count_above(lateness_ms, P99_GAP_BAR_MS),
                P99_GAP_BAR_MS, MEDIAN_GAP_BAR_MS, P99_GAP_BAR_MS, verdict(punctual));
    std::printf("  of which press + release beyond the hold: median %.3f ms, p99 %.3f ms; "
                "wake after the pause: median %.3f ms, p99 %.3f ms\n",
                percentile(press_overrun_ms, 50), percentile(press_overrun_ms, 99),
                percentile(wake_late_ms, 50), percentile(wake_late_ms, 99));
    std::printf("CPU while waiting between presses: %.4f %% of one core (%.2f ms in %.1f s); "
                "whole run %.4f %%  [bar: <= %.1f %%] %s\n",
                waiting_pct, Millis(waiting_cpu).count(),
                std::chrono::duration<double>(waiting_wall).count(), run_pct, CPU_BAR_PERCENT,
                verdict(frugal));
    return punctual && frugal;
}

// Stops `stops` runs: every other one in the middle of the first press's hold, the others at
// offsets spread over the wait before it.
bool measure_stops(const std::shared_ptr<pressiva::keyboard::Keyboard>& keyboard, int stops) {
    pressiva::PressivaEngine engine(keyboard);
    configure(engine);
    const auto interval = std::chrono::seconds(INTERVAL_S);

    std::vector<double> latency_ms;
    for (int i = 0; i < stops; ++i) {
        engine.start();
        if (i % 2 == 1) {
            std::this_thread::sleep_for(interval + HOLD / 2);
        } else {
            std::this_thread::sleep_for(interval * (i + 1) / (stops + 1));
        }
        const auto asked = Clock::now();
        engine.stop();
        while (engine.is_running()) {
            // No sleep: it would measure the scheduler's timer slack rather than the engine.
            // Yielding leaves the core to the worker on a busy machine.
            std::this_thread::yield();
        }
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
    std::shared_ptr<pressiva::keyboard::Keyboard> keyboard;
    if (options.fake) {
        keyboard = std::make_shared<pressiva::keyboard::FakeKeyboard>();
    } else {
        keyboard = pressiva::keyboard::create_system_keyboard();
    }
    if (!keyboard->is_available()) {
        std::fprintf(stderr, "engine_bench: the keyboard is unavailable: %s\n",
                     keyboard->unavailable_reason().c_str());
        return 2;
    }
    std::printf("engine_bench: %s keyboard, fixed interval %lld s, hold %lld ms, %d presses, "
                "%d stops\n",
                options.fake ? "fake" : "system", INTERVAL_S, static_cast<long long>(HOLD.count()),
                options.presses, options.stops);
    std::fflush(stdout);

    try {
        const bool run_ok = measure_run(keyboard, options.presses);
        const bool stops_ok = measure_stops(keyboard, options.stops);
        return run_ok && stops_ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_bench: %s\n", e.what());
        return 2;
    }
}
