#include "engine/pressiva_engine.h"

#include "engine/log_text.h"
#include "engine/precise_wakeups.h"
#include "unicode/unicode_text.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace pressiva {

namespace {

// Longer pauses are cut to this, so that an absurd interval cannot overflow the clock arithmetic.
// A run never lives that long anyway.
constexpr auto MAX_PAUSE = std::chrono::hours(24 * 365 * 100);

template <typename Fn> Fn or_no_op(Fn fn) {
    if (!fn) {
        fn = [](const auto&...) {};
    }
    return fn;
}

// "1 press", "100 presses": how the log words a limit.
std::string count_of(long long n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string message_of(std::exception_ptr failure) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

PressivaEngine::PressivaEngine(std::shared_ptr<keyboard::Keyboard> keyboard, LogFn log_fn,
                               StatusFn status_fn, StatsFn stats_fn, EngineTiming timing,
                               ClockFn clock)
    : keyboard_(std::move(keyboard)), log_fn(or_no_op(std::move(log_fn))),
      status_fn(or_no_op(std::move(status_fn))), stats_fn(or_no_op(std::move(stats_fn))),
      timing_(timing), clock_(clock ? std::move(clock) : ClockFn(&Clock::now)),
      _random(std::random_device{}()) {
    if (!keyboard_) {
        throw std::invalid_argument("PressivaEngine needs a keyboard");
    }
}

PressivaEngine::~PressivaEngine() {
    stop();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void PressivaEngine::start(RunSettings settings) {
    if (!keyboard_->is_available()) {
        throw EngineError("Missing dependency: 'keyboard'. " + keyboard_->unavailable_reason());
    }
    if (is_running()) {
        _log("Engine already running", "warning");
        return;
    }
    if (settings.keys.empty()) {
        throw EngineError("Keys list is empty.");
    }
    _join_finished_worker();

    _settings = std::move(settings);
    {
        std::lock_guard lock(_wake_mutex);
        _stop_requested = false;
    }
    _ready_cancel = std::stop_source();
    _presses = 0;
    _set_run_end(EndReason::None);
    _started_at = _now();
    _running = true;
    try {
        _thread = std::thread(&PressivaEngine::_worker_main, this);
    } catch (const std::system_error& e) {
        _running = false;
        throw EngineError(std::string("Could not start the worker thread: ") + e.what());
    }
}

void PressivaEngine::stop() {
    {
        std::lock_guard lock(_wake_mutex);
        _stop_requested = true;
    }
    _wake.notify_all();
    _ready_cancel.request_stop();
}

bool PressivaEngine::is_running() const {
    return _running.load();
}

double PressivaEngine::_pick_next_interval(const RunSettings& settings) {
    double low = 0;
    double high = 0;
    switch (settings.interval_mode.mode()) {
    case IntervalMode::Fixed:
        return static_cast<double>(std::max(1LL, settings.interval_fixed));
    case IntervalMode::Random:
        low = static_cast<double>(std::max(1LL, settings.interval_min));
        high = std::max(low, static_cast<double>(settings.interval_max));
        break;
    case IntervalMode::Smart: {
        const auto base = static_cast<double>(std::max(1LL, settings.smart_base));
        const double jitter = static_cast<double>(std::max(0LL, settings.smart_jitter_pct)) / 100.0;
        low = std::max(1.0, base * (1.0 - jitter));
        high = base * (1.0 + jitter);
        break;
    }
    }
    // u in [0, 1) from the top 53 bits, the precision of a double.
    const double u = static_cast<double>(_random() >> 11) * 0x1.0p-53;
    return low + (high - low) * u;
}

void PressivaEngine::_worker_main() {
    // Each press waits twice (the hold, the pause), and each wait that ends late makes the
    // gap between presses longer by as much.
    const PreciseWakeups precise_wakeups;
    try {
        _run();
    } catch (...) {
        // Only a callback can fail outside the loop's own protection; with no one left to
        // report to, the run just ends.
    }
    _running = false;
}

void PressivaEngine::_run() {
    const RunSettings& settings = _settings;
    _status(RunStatus::Running);
    _log("Engine started", "success");
    _log("Stop key: " + unicode::to_upper(settings.stop_key), "warning");
    _log("Keys: " + log_text::join(settings.keys, ", "), "highlight");
    _log("Interval mode: " + settings.interval_mode.text(), "highlight");

    // The runtime limit ends a pause or a hold on time, not only at the next press. Without
    // one, the deadline lies as far out as the longest pause, which no wait reaches.
    const Clock::time_point limit_deadline =
        settings.max_minutes > 0 ? *_started_at + _pause_of(settings.max_minutes * 60.0)
                                 : _now() + MAX_PAUSE;
    EndReason end = EndReason::Stopped;
    std::string end_detail;
    try {
        // Before the first press: keys held by a process that dies must still go up.
        if (const std::string notice = keyboard_->protect_held_keys(); !notice.empty()) {
            _log(notice, "warning");
        }
        // Names are understood once per run; a rejected one is reported when it is used.
        const std::vector<SequenceKey> sequence = _resolve_sequence();
        const keyboard::KeyCombination stop_keys = keyboard_->resolve(settings.stop_key);
        const std::unique_ptr<keyboard::KeyWatcher> watcher = _watch_stop_key(stop_keys);

        const StopKeyLook stop_key_look{stop_keys, watcher.get()};
        // Set by a hold that the stop key cut short: the key may be up again by the next look.
        bool stop_key_ended_hold = false;
        std::size_t idx = 0;
        Clock::time_point due = _now() + _pause_of(_pick_next_interval(settings));
        // A keyboard that needs time to get ready takes it out of the first interval: the first
        // press still comes an interval after the start, or once the keyboard is ready.
        if (const std::string warning = keyboard_->get_ready(_ready_cancel.get_token());
            !warning.empty()) {
            _log(warning, "warning");
        }
        while (!_stop_requested) {
            // Looked at before the stop key: a limit was reached by the press before the look.
            if (const std::string limit = _limit_reached(limit_deadline); !limit.empty()) {
                _log("Run limit reached: " + limit, "warning");
                end = EndReason::RunLimit;
                end_detail = limit;
                break;
            }
            if (stop_key_ended_hold || _stop_key_held(stop_keys, watcher.get())) {
                _log("Stop key '" + settings.stop_key + "' detected", "warning");
                end = EndReason::StopKey;
                break;
            }
            Clock::time_point now = _now();
            if (now >= due) {
                due = _press_in_turn(sequence[idx % sequence.size()], limit_deadline, stop_key_look,
                                     stop_key_ended_hold);
                ++idx;
                now = _now();
                if (settings.max_presses > 0 && _presses.load() >= settings.max_presses) {
                    continue; // the last press of the run: it ends now, not a pause later
                }
            }
            const Clock::time_point wake = std::min(due, limit_deadline);
            if (watcher) {
                _wait_until(wake, true);
            } else {
                _wait_until(std::min(now + timing_.poll, wake));
            }
        }
    } catch (...) {
        end_detail = message_of(std::current_exception());
        end = EndReason::Crashed;
        _log("Engine crashed: " + end_detail, "error");
    }

    // Known before the status says so, for an owner that asks when it hears of the end.
    _set_run_end(end, end_detail);
    _status(RunStatus::Stopped);
    _tick_stats();
    _log("Engine stopped", "info");
}

std::vector<PressivaEngine::SequenceKey> PressivaEngine::_resolve_sequence() {
    std::vector<SequenceKey> sequence;
    sequence.reserve(_settings.keys.size());
    for (const std::string& name : _settings.keys) {
        SequenceKey key{name, std::nullopt, {}};
        try {
            key.keys = keyboard_->resolve(name);
        } catch (...) {
            key.rejection = message_of(std::current_exception());
        }
        sequence.push_back(std::move(key));
    }
    return sequence;
}

std::unique_ptr<keyboard::KeyWatcher>
PressivaEngine::_watch_stop_key(const keyboard::KeyCombination& keys) {
    {
        std::lock_guard lock(_wake_mutex);
        _stop_key_went_down = false;
    }
    try {
        return keyboard_->watch(keys, [this](bool held) {
            if (!held) {
                return;
            }
            {
                std::lock_guard lock(_wake_mutex);
                _stop_key_went_down = true;
            }
            _wake.notify_all();
        });
    } catch (const std::exception& e) {
        const auto poll_ms = std::chrono::duration_cast<std::chrono::milliseconds>(timing_.poll);
        _log("Stop key checked every " + std::to_string(poll_ms.count()) + " ms: " + e.what(),
             "warning");
        return nullptr;
    }
}

bool PressivaEngine::_stop_key_held(const keyboard::KeyCombination& keys,
                                    const keyboard::KeyWatcher* watcher) {
    if (!watcher) {
        return keyboard_->is_pressed(keys);
    }
    {
        // Cleared before the look, so that a report arriving after it wakes the next wait.
        std::lock_guard lock(_wake_mutex);
        _stop_key_went_down = false;
    }
    return watcher->is_held();
}

std::string PressivaEngine::_limit_reached(Clock::time_point limit_deadline) const {
    const long long max_presses = _settings.max_presses;
    const double max_minutes = _settings.max_minutes;
    if (max_presses > 0 && _presses.load() >= max_presses) {
        return count_of(max_presses, "press", "presses");
    }
    if (max_minutes > 0 && _now() >= limit_deadline) {
        return log_text::shortest_decimal(max_minutes) +
               (max_minutes == 1.0 ? " minute" : " minutes");
    }
    return {};
}

void PressivaEngine::_set_run_end(EndReason reason, std::string detail) {
    std::lock_guard lock(_run_end_mutex);
    _run_end = RunEnd{reason, std::move(detail)};
}

PressivaEngine::RunEnd PressivaEngine::last_run_end() const {
    std::lock_guard lock(_run_end_mutex);
    return _run_end;
}

PressivaEngine::Clock::time_point PressivaEngine::_press_in_turn(const SequenceKey& key,
                                                                 Clock::time_point limit_deadline,
                                                                 const StopKeyLook& stop_key,
                                                                 bool& stop_key_ended_hold) {
    std::exception_ptr press_failure;
    Clock::time_point pause_start;
    try {
        if (!key.keys) {
            throw keyboard::KeyboardError(key.rejection);
        }
        const PressEnd end = _press_key(*key.keys, limit_deadline, stop_key);
        stop_key_ended_hold = end.stop_key_ended_hold;
        pause_start = end.key_up_sent;
    } catch (...) {
        press_failure = std::current_exception();
        pause_start = _now();
    }
    const double next = _pick_next_interval(_settings);
    if (!press_failure) {
        ++_presses;
    }
    // The counters go out before the line that tells of the press: an owner that shows its
    // reports as they come then shows both at once, not the line and a moment later the
    // counters on their own.
    _tick_stats();
    if (!press_failure) {
        _log("Pressed '" + key.name + "'  | next in ~" + log_text::one_decimal(next) + "s");
    } else {
        _log("Key press error: " + message_of(press_failure), "error");
    }
    return pause_start + _pause_of(next);
}

void PressivaEngine::_log(const std::string& message, const std::string& level) {
    log_fn(log_text::local_time_prefix() + message, level);
}

void PressivaEngine::_status(RunStatus status) {
    status_fn(status);
}

long long PressivaEngine::_runtime_seconds() const {
    if (!_started_at) {
        return 0;
    }
    return (_now() - *_started_at) / timing_.second;
}

void PressivaEngine::_tick_stats() {
    stats_fn(_presses.load(), _runtime_seconds());
}

PressivaEngine::PressEnd PressivaEngine::_press_key(const keyboard::KeyCombination& keys,
                                                    Clock::time_point limit_deadline,
                                                    const StopKeyLook& stop_key) {
    keyboard_->press(keys);
    // The hold counts from when press() is back: the key-down has then been sent (the virtual
    // keyboard's write is done; the X request has left, its answer is not waited for), so the
    // application that gets the key sees it down for the whole hold. Counted from before the
    // call, it would see the hold shorter by the time that sending takes, modifiers first (2 ms
    // on a slow machine).
    const Clock::time_point key_down_sent = _now();
    // A stop, the end of the runtime limit or the stop key cuts the hold short, and the key goes
    // up in every case: a hold of a minute never makes the user hold the stop key for a minute.
    const Clock::time_point hold_end = std::min(key_down_sent + _hold_length(), limit_deadline);
    PressEnd end;
    try {
        end.stop_key_ended_hold = _hold_until(hold_end, keys, stop_key);
    } catch (...) {
        keyboard_->release(keys);
        throw;
    }
    // The pause counts from the key-up going out, not from after the keyboard's round trip.
    end.key_up_sent = _now();
    keyboard_->release(keys);
    return end;
}

bool PressivaEngine::_hold_until(Clock::time_point hold_end, const keyboard::KeyCombination& held,
                                 const StopKeyLook& stop_key) {
    // A stop key made only of keys this press holds reads as held because of the press itself;
    // it is looked at once the press is over.
    const bool stop_key_is_held_by_the_press =
        std::all_of(stop_key.keys.begin(), stop_key.keys.end(), [&](const auto& stroke) {
            return std::find(held.begin(), held.end(), stroke) != held.end();
        });
    if (stop_key_is_held_by_the_press) {
        _wait_until(hold_end);
        return false;
    }
    while (!_stop_requested) {
        if (stop_key.watcher) {
            if (!_wait_until(hold_end, true)) {
                return false; // the hold is over
            }
            if (_stop_key_held(stop_key.keys, stop_key.watcher)) {
                return true;
            }
            // Down and up again before the look, or only a stop: the loop's condition says.
            continue;
        }
        if (keyboard_->is_pressed(stop_key.keys)) {
            return true;
        }
        if (_now() >= hold_end) {
            return false;
        }
        _wait_until(std::min(_now() + timing_.poll, hold_end));
    }
    return false;
}

PressivaEngine::Clock::duration PressivaEngine::_hold_length() const {
    // The default hold stays exactly timing_.hold, without a round trip through a double.
    const long long hold_ms = _settings.hold_ms;
    if (hold_ms == EngineTiming::DEFAULT_HOLD_MS) {
        return std::chrono::duration_cast<Clock::duration>(timing_.hold);
    }
    const double scale = static_cast<double>(std::max(0LL, hold_ms)) /
                         static_cast<double>(EngineTiming::DEFAULT_HOLD_MS);
    const auto hold = std::chrono::duration<double, std::nano>(timing_.hold) * scale;
    if (hold >= MAX_PAUSE) {
        return std::chrono::duration_cast<Clock::duration>(MAX_PAUSE);
    }
    return std::chrono::duration_cast<Clock::duration>(hold);
}

bool PressivaEngine::_wait_until(Clock::time_point deadline, bool stop_key_wakes) {
    std::unique_lock lock(_wake_mutex);
    return _wake.wait_until(lock, deadline, [&] {
        return _stop_requested.load() || (stop_key_wakes && _stop_key_went_down);
    });
}

PressivaEngine::Clock::duration PressivaEngine::_pause_of(double seconds) const {
    const auto pause = timing_.second * seconds;
    if (pause >= MAX_PAUSE) {
        return std::chrono::duration_cast<Clock::duration>(MAX_PAUSE);
    }
    return std::chrono::duration_cast<Clock::duration>(pause);
}

void PressivaEngine::_join_finished_worker() {
    if (_thread.joinable()) {
        _thread.join();
    }
}

} // namespace pressiva
