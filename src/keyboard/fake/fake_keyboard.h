#pragma once

#include "keyboard/keyboard.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pressiva::keyboard {

// A scripted keyboard for tests: records every press and release instead of sending it, reports
// the keys a test marks as held, and fails on the names a test rejects. Accepts any name that is
// not rejected. Safe to use from several threads at once.
class FakeKeyboard : public Keyboard {
public:
    enum class Action { Press, Release };

    struct Event {
        Action action;
        std::string key;
        std::chrono::steady_clock::time_point time;
    };

    // ---- Keyboard ------------------------------------------------------------------------
    bool is_available() const override;
    std::string unavailable_reason() const override;
    void press(const std::string& name) override;
    void release(const std::string& name) override;
    // True for a key marked with set_held and for a key pressed and not yet released, as a
    // real keyboard reports a key that was pressed through it.
    bool is_pressed(const std::string& name) override;

    // ---- scripting -----------------------------------------------------------------------
    // Marks `name` as held down (or no longer held) for is_pressed.
    void set_held(const std::string& name, bool held);
    // From now on, press, release and is_pressed of `name` throw KeyboardError(message).
    void reject(const std::string& name, const std::string& message);
    // Makes the keyboard report itself unavailable with `reason`; every key operation then
    // throws KeyboardError(reason). An empty reason makes it available again.
    void set_unavailable(const std::string& reason);

    // ---- what happened -------------------------------------------------------------------
    std::vector<Event> events() const;
    // The names of the presses (or releases) in the order they happened.
    std::vector<std::string> pressed_keys() const;
    std::vector<std::string> released_keys() const;
    // The names pressed and not released yet, in the order they went down.
    std::vector<std::string> keys_down() const;
    // How often is_pressed was asked about `name`.
    std::size_t is_pressed_calls(const std::string& name) const;

    // Forgets the recorded events (not which keys are down, held or rejected).
    void clear_events();

    // Wait until at least `count` presses (or releases) are recorded since the start or the
    // last clear_events, or `timeout` passed; true when the count was reached.
    bool wait_for_presses(std::size_t count, std::chrono::milliseconds timeout) const;
    bool wait_for_releases(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void throw_if_unusable(const std::string& name) const; // expects mutex_ held
    void record(Action action, const std::string& name);
    std::vector<std::string> keys_of(Action action) const;
    std::size_t count_of(Action action) const; // expects mutex_ held
    bool wait_for(Action action, std::size_t count, std::chrono::milliseconds timeout) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    std::vector<Event> events_;
    std::vector<std::string> down_; // in the order the keys went down
    std::set<std::string> held_;
    std::map<std::string, std::string> rejected_;
    std::map<std::string, std::size_t> is_pressed_calls_;
    std::string unavailable_reason_;
};

} // namespace pressiva::keyboard
