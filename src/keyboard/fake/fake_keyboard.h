#pragma once

#include "keyboard/keyboard.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pressiva::keyboard {

// A scripted keyboard for tests: records every press and release instead of sending it, reports
// the keys a test marks as held, and fails to resolve the names a test rejects. Resolves every
// other valid key name. Keys are recorded and scripted by their canonical names
// (combination_name: "e", "space", "ctrl+s"). Watches held keys without a thread of its own:
// a watcher hears of a change on the thread that calls set_held, press or release. Safe to use
// from several threads at once.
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
    KeyCombination resolve(const std::string& name) override;
    // As scripted by script_get_ready and block_get_ready_until_cancelled; counted.
    std::string get_ready(std::stop_token cancel) override;
    void press(const KeyCombination& keys) override;
    void release(const KeyCombination& keys) override;
    // True for a key marked with set_held and for a key pressed and not yet released, as a
    // real keyboard reports a key that was pressed through it.
    bool is_pressed(const KeyCombination& keys) override;
    // Throws KeyboardError after refuse_watching.
    std::unique_ptr<KeyWatcher> watch(const KeyCombination& keys,
                                      std::function<void(bool held)> on_change) override;
    // The notice of set_protection_notice, at every call.
    std::string protect_held_keys() override;

    // ---- scripting -----------------------------------------------------------------------
    // Marks `name` as held down (or no longer held) for is_pressed.
    void set_held(const std::string& name, bool held);
    // From now on, resolving `name` throws KeyboardError(message).
    void reject(const std::string& name, const std::string& message);
    // From now on, watch throws KeyboardError(reason), as on a system without key events.
    void refuse_watching(const std::string& reason);
    // From now on, protect_held_keys returns `notice`, as where no guardian can start.
    void set_protection_notice(const std::string& notice);
    // From now on, get_ready returns `warning`; with a `failure`, it throws
    // KeyboardError(failure) instead.
    void script_get_ready(std::string warning, std::string failure = {});
    // From now on, get_ready waits until its stop token is stopped (a minute at most, so that a
    // fault leaves a failed test rather than a hung one), then returns "" as a cancelled wait
    // does.
    void block_get_ready_until_cancelled();
    // Called with the key's name after each press is recorded, on the pressing thread.
    void on_press(std::function<void(const std::string& name)> hook);
    // The same after each release.
    void on_release(std::function<void(const std::string& name)> hook);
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
    // How often get_ready was called.
    std::size_t get_ready_calls() const;
    // Waits until get_ready has been called `count` times in all; false on timeout.
    bool wait_for_get_ready_calls(std::size_t count, std::chrono::milliseconds timeout) const;
    // How often resolve was asked about `name`, exactly as given.
    std::size_t resolve_calls(const std::string& name) const;
    // How many watchers exist right now.
    std::size_t watcher_count() const;
    // How often protect_held_keys was called.
    std::size_t protect_calls() const;

    // Forgets the recorded events (not which keys are down, held or rejected).
    void clear_events();

    // Wait until at least `count` presses (or releases) are recorded since the start or the
    // last clear_events, or `timeout` passed; true when the count was reached.
    bool wait_for_presses(std::size_t count, std::chrono::milliseconds timeout) const;
    bool wait_for_releases(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    class Watcher;
    struct WatchEntry {
        std::string name;
        std::function<void(bool held)> on_change;
        bool held = false;
    };

    void throw_if_unavailable() const;           // expects mutex_ held
    bool is_down(const std::string& name) const; // expects mutex_ held
    void record(Action action, const KeyCombination& keys);
    // Tells the watchers whose held state changed; called without mutex_ held.
    void notify_watchers();
    void forget_watcher(std::size_t id);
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
    std::string watch_refusal_;
    std::string protection_notice_;
    std::size_t protect_calls_ = 0;
    std::map<std::string, std::size_t> resolve_calls_;
    std::string ready_warning_;
    std::string ready_failure_;
    std::size_t get_ready_calls_ = 0;
    bool ready_blocks_ = false;
    std::function<void(const std::string&)> press_hook_;
    std::function<void(const std::string&)> release_hook_;
    // Held while a watcher is told of a change or goes, so that none hears of one afterwards.
    std::mutex notify_mutex_;
    std::map<std::size_t, WatchEntry> watchers_; // guarded by mutex_
    std::size_t next_watcher_id_ = 0;
};

} // namespace pressiva::keyboard
