#pragma once

#include <mutex>

namespace pressiva::ui {

// Lets callbacks that run on another thread reach an object only while it is alive. The
// object's destructor calls close() first; close() waits for a callback that is running at
// that moment, and every later callback is skipped. Callbacks must not block on the owner's
// thread, or close() would wait for ever.
class CallbackGate {
public:
    // Runs `work` unless the gate is closed; returns whether it ran.
    template <typename Work> bool run_if_open(Work&& work) {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        work();
        return true;
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

private:
    std::mutex mutex_;
    bool closed_ = false;
};

} // namespace pressiva::ui
