/*
 * Records an engine's log, status and counter reports in arrival order behind one mutex, so that a
 * test can check them from another thread. Three factory methods hand out callbacks that append to
 * the shared vectors, and the getters return copies taken under the lock. Logging also signals a
 * condition variable, on which a test can block until a given line has appeared. The callbacks
 * keep a pointer to the recorder, so it must outlive every engine that may still call them.
 */
#pragma once

#include "engine/pressiva_engine.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pressiva::test {

struct LogLine {
    std::string message; // without the "[HH:MM:SS] " prefix
    std::string level;

    friend bool operator==(const LogLine&, const LogLine&) = default;
};

// Collects what an engine reports through its three callbacks, from any thread, and lets a
// test wait for a log line instead of sleeping.
class RunRecorder {
public:
    static constexpr std::size_t TIME_PREFIX_LENGTH = 11; // "[HH:MM:SS] "

    // Called on the reporting thread after each report is recorded; set before start().
    std::function<void(RunStatus status)> on_status;
    // The argument is the number of counter reports so far, this one included, so the first call
    // gets 1.
    std::function<void(std::size_t stats_reports)> on_stats;

    PressivaEngine::LogFn log_fn() {
        return [this](const std::string& message, const std::string& level) {
            {
                std::lock_guard lock(mutex_);
                raw_.push_back(message);
                // The prefix is cut by length alone, without a check of its form: "[12:30:45]
                // Started" becomes "Started", while a message shorter than 11 characters is kept
                // whole.
                lines_.push_back({message.size() >= TIME_PREFIX_LENGTH
                                      ? message.substr(TIME_PREFIX_LENGTH)
                                      : message,
                                  level});
            }
            changed_.notify_all();
        };
    }

    PressivaEngine::StatusFn status_fn() {
        return [this](RunStatus status) {
            {
                std::lock_guard lock(mutex_);
                statuses_.push_back(status);
            }
            // The hook runs after the lock is released, so it may call the getters; they lock the
            // same non-recursive mutex and would deadlock otherwise.
            if (on_status) {
                on_status(status);
            }
        };
    }

    PressivaEngine::StatsFn stats_fn() {
        return [this](long long presses, long long runtime_sec) {
            std::size_t count = 0;
            {
                std::lock_guard lock(mutex_);
                stats_.emplace_back(presses, runtime_sec);
                // Pushed under the same lock as the report, so both vectors keep matching indexes;
                // after two log lines, the first report stores 2 here.
                lines_before_stats_.push_back(lines_.size());
                count = stats_.size();
            }
            if (on_stats) {
                on_stats(count);
            }
        };
    }

    std::vector<std::string> raw_messages() const {
        std::lock_guard lock(mutex_);
        return raw_;
    }
    std::vector<LogLine> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<RunStatus> statuses() const {
        std::lock_guard lock(mutex_);
        return statuses_;
    }
    std::vector<std::pair<long long, long long>> stats() const {
        std::lock_guard lock(mutex_);
        return stats_;
    }
    // How many lines had been logged when each counter report came.
    std::vector<std::size_t> lines_before_stats() const {
        std::lock_guard lock(mutex_);
        return lines_before_stats_;
    }
    std::vector<long long> reported_presses() const {
        std::vector<long long> presses;
        // stats() takes the lock itself and returns a copy, so this method must not hold the mutex
        // when calling it.
        for (const auto& [count, runtime] : stats()) {
            presses.push_back(count);
        }
        return presses;
    }

    // Waits until `message` has been logged `times` times in all.
    bool wait_for_line(const std::string& message, std::chrono::milliseconds timeout,
                       std::size_t times = 1) const {
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait and again after each wake-up, so lines
        // logged earlier count and a wake-up for another line does not end the wait. Levels are
        // ignored.
        return changed_.wait_for(lock, timeout, [&] {
            std::size_t seen = 0;
            for (const LogLine& line : lines_) {
                seen += line.message == message ? 1 : 0;
            }
            return seen >= times;
        });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> raw_;
    std::vector<LogLine> lines_;
    std::vector<RunStatus> statuses_;
    std::vector<std::pair<long long, long long>> stats_;
    std::vector<std::size_t> lines_before_stats_;
};

inline void PrintTo(const LogLine& line, std::ostream* out) {
    *out << '{' << line.message << " | " << line.level << '}';
}

} // namespace pressiva::test
