#pragma once

#include "engine/run_settings.h"
#include "engine/run_status.h"
#include "keyboard/keyboard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace pressiva {

// Raised by PressivaEngine::start when it refuses to begin a run; the message is for the user.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lengths that shape a run. Production uses the defaults; tests shrink them so that a run
// of many "seconds" takes milliseconds while the loop logic stays the same.
struct EngineTiming {
    static constexpr long long DEFAULT_HOLD_MS = run_numbers::HOLD_MS.default_value;

    // Length of one second of a run: the unit of the intervals and of the reported runtime.
    std::chrono::nanoseconds second = std::chrono::seconds(1);
    // How long a key is held down by a press of the default hold (DEFAULT_HOLD_MS). A run
    // holds each key hold_ms / DEFAULT_HOLD_MS of it: production holds hold_ms milliseconds,
    // and a test that shrinks this shrinks every hold alike while the ratios stay the same.
    std::chrono::nanoseconds hold = std::chrono::milliseconds(DEFAULT_HOLD_MS);
    // Stop-key poll period, used only when the keyboard cannot report key events as they come.
    std::chrono::nanoseconds poll = std::chrono::milliseconds(50);
};

// Presses a sequence of keys at fixed, random or "smart" intervals on a worker thread until the
// stop key is held, a run limit is reached, stop() is called or the engine is destroyed. Reports
// through three callbacks that are called on the worker thread and must only hand the work over
// to their owner. New counters are always followed by a line: those of a press by its line,
// the last ones by "Engine stopped".
//
// Each run works on its own copy of the settings, taken by start(): nothing the owner changes
// afterwards reaches a running worker.
class PressivaEngine {
public:
    using LogFn = std::function<void(const std::string& message, const std::string& level)>;
    using StatusFn = std::function<void(RunStatus status)>;
    using StatsFn = std::function<void(long long presses, long long runtime_sec)>;
    // Where the run reads the time. Waits still sleep on the steady clock, so a replacement
    // must keep to its pace; a test moves it ahead to stand for work that takes long.
    using ClockFn = std::function<std::chrono::steady_clock::time_point()>;

    // `keyboard` must not be null; empty callbacks become no-ops.
    explicit PressivaEngine(std::shared_ptr<keyboard::Keyboard> keyboard, LogFn log_fn = {},
                            StatusFn status_fn = {}, StatsFn stats_fn = {},
                            EngineTiming timing = {}, ClockFn clock = {});
    // Stops a run in progress and waits for the worker, so no key stays held down and no
    // callback runs after the engine is gone.
    ~PressivaEngine();

    PressivaEngine(const PressivaEngine&) = delete;
    PressivaEngine& operator=(const PressivaEngine&) = delete;

    // Begins a run of `settings` on a new worker thread and returns at once. Throws EngineError
    // when the keyboard is unavailable or the key list is empty; logs "Engine already running"
    // and returns when a run is still active, which keeps its own settings.
    void start(RunSettings settings);
    // Asks the run to end and returns at once.
    void stop();
    // True from a successful start() until the worker has made its final reports.
    bool is_running() const;

    // The settings of the current run, or of the last one (the defaults before the first).
    // For the owner's thread, like start().
    const RunSettings& settings() const { return _settings; }

    // The pause in seconds before the next press, decided by the interval settings of
    // `settings`.
    double _pick_next_interval(const RunSettings& settings);

    // Presses of the current (or last) run.
    long long presses() const { return _presses.load(); }

    // Why a run ended, so that the window can say so where the log is out of sight.
    enum class EndReason {
        None,     // no run has ended yet
        Stopped,  // stop() or the engine's destruction
        StopKey,  // the stop key was held
        RunLimit, // the settings' max_presses or max_minutes was reached
        Crashed,  // the run failed
    };
    struct RunEnd {
        EndReason reason = EndReason::None;
        // For RunLimit, the limit as the log words it ("100 presses"); for Crashed, the error.
        std::string detail;
    };
    // How the last run ended; set before the run reports its "STOPPED" status.
    RunEnd last_run_end() const;

    keyboard::Keyboard& keyboard() { return *keyboard_; }

private:
    using Clock = std::chrono::steady_clock;

    // A key of the sequence as the keyboard understood it when the run began: its keys, or
    // why the keyboard rejected its name, reported each time its turn comes.
    struct SequenceKey {
        std::string name;
        std::optional<keyboard::KeyCombination> keys;
        std::string rejection;
    };

    // The worker thread's body: the run, then is_running() turns false.
    void _worker_main();
    void _run();
    // The limit that the run has reached, as the log words it ("100 presses"), or "".
    std::string _limit_reached(Clock::time_point limit_deadline) const;
    void _set_run_end(EndReason reason, std::string detail = {});
    std::vector<SequenceKey> _resolve_sequence();
    // An event-driven watcher of the stop key, or null when it has to be polled; a keyboard
    // that cannot watch is reported once.
    std::unique_ptr<keyboard::KeyWatcher> _watch_stop_key(const keyboard::KeyCombination& keys);
    bool _stop_key_held(const keyboard::KeyCombination& keys, const keyboard::KeyWatcher* watcher);
    // The stop key as a run looks at it: through its watcher, or polled when that is null.
    struct StopKeyLook {
        const keyboard::KeyCombination& keys;
        const keyboard::KeyWatcher* watcher;
    };
    // Presses the key whose turn it is and reports it; returns when the next press is due: the
    // interval picked after the key-up was sent, so that picking it and reporting the press
    // do not lengthen the pause. Sets `stop_key_ended_hold` when the stop key was held during
    // the press.
    Clock::time_point _press_in_turn(const SequenceKey& key, Clock::time_point limit_deadline,
                                     const StopKeyLook& stop_key, bool& stop_key_ended_hold);
    void _log(const std::string& message, const std::string& level = "info");
    void _status(RunStatus status);
    long long _runtime_seconds() const;
    void _tick_stats();
    struct PressEnd {
        bool stop_key_ended_hold = false;
        Clock::time_point key_up_sent; // when the pause after the press begins
    };
    // Presses `keys`, holds them from the moment the key-down has been sent, and releases them.
    PressEnd _press_key(const keyboard::KeyCombination& keys, Clock::time_point limit_deadline,
                        const StopKeyLook& stop_key);
    // Waits until `hold_end`, stop() or the stop key held; returns true for the stop key.
    bool _hold_until(Clock::time_point hold_end, const keyboard::KeyCombination& held,
                     const StopKeyLook& stop_key);
    Clock::duration _hold_length() const;
    // Sleeps until `deadline` or until stop() is called, and with `stop_key_wakes` also until
    // the stop key's watcher reports the key down; returns true when stopped.
    bool _wait_until(Clock::time_point deadline, bool stop_key_wakes = false);
    Clock::duration _pause_of(double seconds) const;
    void _join_finished_worker();
    Clock::time_point _now() const { return clock_(); }

    std::shared_ptr<keyboard::Keyboard> keyboard_;
    LogFn log_fn;
    StatusFn status_fn;
    StatsFn stats_fn;
    EngineTiming timing_;
    ClockFn clock_;

    std::thread _thread; // used on the owner's thread only
    std::atomic<bool> _running{false};
    // The stop flag. Written under _wake_mutex so that a sleeping worker cannot miss it.
    std::atomic<bool> _stop_requested{false};
    // Set under _wake_mutex by the stop key's watcher when the key goes down, cleared by the
    // worker before it looks at the key.
    bool _stop_key_went_down = false;
    std::mutex _wake_mutex;
    std::condition_variable _wake;
    // Stopped by stop(), which so ends the keyboard's readiness wait at the start of a run as
    // well. A new one for each run, made by start() before the worker exists.
    std::stop_source _ready_cancel;
    std::atomic<long long> _presses{0};
    // Both written by start() before the worker exists, then only read: _started_at by the
    // worker, _settings by the worker and the owner.
    std::optional<Clock::time_point> _started_at;
    RunSettings _settings;
    mutable std::mutex _run_end_mutex;
    RunEnd _run_end; // guarded by _run_end_mutex
    std::mt19937_64 _random;
};

} // namespace pressiva
