/*
 * Keeps a test's scripted answers and the record of what was asked in plain containers under
 * mutex_. A press or release passes through record, which stores the event, wakes waiting threads,
 * tells the watchers and then runs the hook. A change made by set_held joins the same path at
 * notify_watchers, which compares the present state of a key with what its watcher last heard.
 * Watcher callbacks and hooks run on the calling thread with mutex_ released, so they can query
 * the keyboard. Where both mutexes are needed, notify_mutex_ is taken before mutex_.
 */
#include "keyboard/fake/fake_keyboard.h"

#include <algorithm>
#include <utility>

namespace pressiva::keyboard {

namespace {

// The canonical form of a name a test scripts, so that "F12" and "f12" are the same key; a name
// that is no key name is kept as given.
std::string canonical(const std::string& name) {
    try {
        // Parsing and naming again gives the spelling that press, release and watch store, so
        // scripted names compare equal to recorded ones.
        return combination_name(parse_key_combination(name));
    } catch (const KeyboardError&) {
        return name;
    }
}

} // namespace

// Holds no state of its own: the name, callback and last reported state sit in the keyboard's
// watchers_ under id_. The keyboard must outlive its watchers, as both the query and the
// destructor reach into it.
class FakeKeyboard::Watcher final : public KeyWatcher {
public:
    Watcher(FakeKeyboard& keyboard, std::size_t id) : keyboard_(keyboard), id_(id) {}
    // Waits for a notification under way to finish. An on_change callback must therefore not
    // destroy a watcher: its thread already holds notify_mutex_, which is not recursive.
    ~Watcher() override { keyboard_.forget_watcher(id_); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool is_held() const override {
        std::lock_guard lock(keyboard_.mutex_);
        // The entry exists from watch() until the destructor, so at() finds it. The value is the
        // one last settled by notify_watchers, so inside a callback it matches the argument.
        return keyboard_.watchers_.at(id_).held;
    }

private:
    FakeKeyboard& keyboard_;
    std::size_t id_;
};

bool FakeKeyboard::is_available() const {
    std::lock_guard lock(mutex_);
    return unavailable_reason_.empty();
}

std::string FakeKeyboard::unavailable_reason() const {
    std::lock_guard lock(mutex_);
    return unavailable_reason_;
}

KeyCombination FakeKeyboard::resolve(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        // Counted under the name as given and before the checks, so calls that go on to throw
        // count as well.
        ++resolve_calls_[name];
        throw_if_unavailable();
        // Compared without canonical(), so rejecting "F12" leaves "f12" resolvable.
        if (auto it = rejected_.find(name); it != rejected_.end()) {
            throw KeyboardError(it->second);
        }
    }
    return Keyboard::resolve(name);
}

std::string FakeKeyboard::get_ready(std::stop_token cancel) {
    constexpr auto LONGEST_BLOCK = std::chrono::minutes(1);
    std::unique_lock lock(mutex_);
    // Counting and waking come before the scripted outcomes, so a test can wait for a call that
    // then throws or blocks. A failure takes precedence over blocking, and blocking over the
    // warning.
    ++get_ready_calls_;
    recorded_.notify_all();
    throw_if_unavailable();
    if (!ready_failure_.empty()) {
        throw KeyboardError(ready_failure_);
    }
    if (ready_blocks_) {
        // Looks at the token in short steps instead of waking through a stop callback: with
        // MinGW's libstdc++ 12, a stop_callback whose destructor meets request_stop still
        // running the callback on another thread can wait forever (seen under Wine).
        const auto give_up = std::chrono::steady_clock::now() + LONGEST_BLOCK;
        while (!cancel.stop_requested() && std::chrono::steady_clock::now() < give_up) {
            // Gives up mutex_ during each step, so other threads can go on using the keyboard. An
            // early wake-up only brings the next look at the token forward.
            recorded_.wait_for(lock, std::chrono::milliseconds(1));
        }
        return {};
    }
    return ready_warning_;
}

void FakeKeyboard::press(const KeyCombination& keys) {
    record(Action::Press, keys);
}

void FakeKeyboard::release(const KeyCombination& keys) {
    record(Action::Release, keys);
}

bool FakeKeyboard::is_pressed(const KeyCombination& keys) {
    const std::string name = combination_name(keys);
    std::lock_guard lock(mutex_);
    ++is_pressed_calls_[name];
    throw_if_unavailable();
    // Names are compared whole: with "ctrl+s" pressed, "ctrl+s" is down but "s" is not.
    return is_down(name);
}

std::unique_ptr<KeyWatcher> FakeKeyboard::watch(const KeyCombination& keys,
                                                std::function<void(bool held)> on_change) {
    const std::string name = combination_name(keys);
    std::lock_guard lock(mutex_);
    throw_if_unavailable();
    if (!watch_refusal_.empty()) {
        throw KeyboardError(watch_refusal_);
    }
    const std::size_t id = next_watcher_id_++;
    // Starts from the present state, so a key that is already down brings no callback until it
    // goes up.
    watchers_[id] = WatchEntry{name, std::move(on_change), is_down(name)};
    return std::make_unique<Watcher>(*this, id);
}

std::string FakeKeyboard::protect_held_keys() {
    std::lock_guard lock(mutex_);
    ++protect_calls_;
    return protection_notice_;
}

void FakeKeyboard::set_held(const std::string& name, bool held) {
    {
        std::lock_guard lock(mutex_);
        if (held) {
            held_.insert(canonical(name));
        } else {
            held_.erase(canonical(name));
        }
    }
    // Must follow the block above, since notify_watchers locks mutex_ itself. Unmarking a key that
    // is still pressed changes nothing for its watchers, as is_down stays true.
    notify_watchers();
}

void FakeKeyboard::reject(const std::string& name, const std::string& message) {
    std::lock_guard lock(mutex_);
    rejected_[name] = message;
}

void FakeKeyboard::refuse_watching(const std::string& reason) {
    std::lock_guard lock(mutex_);
    watch_refusal_ = reason;
}

void FakeKeyboard::set_protection_notice(const std::string& notice) {
    std::lock_guard lock(mutex_);
    protection_notice_ = notice;
}

void FakeKeyboard::script_get_ready(std::string warning, std::string failure) {
    std::lock_guard lock(mutex_);
    ready_warning_ = std::move(warning);
    ready_failure_ = std::move(failure);
}

void FakeKeyboard::block_get_ready_until_cancelled() {
    std::lock_guard lock(mutex_);
    ready_blocks_ = true;
}

std::size_t FakeKeyboard::get_ready_calls() const {
    std::lock_guard lock(mutex_);
    return get_ready_calls_;
}

bool FakeKeyboard::wait_for_get_ready_calls(std::size_t count,
                                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before any waiting, so a count already reached returns true at
    // once, even with a zero timeout.
    return recorded_.wait_for(lock, timeout, [&] { return get_ready_calls_ >= count; });
}

void FakeKeyboard::on_press(std::function<void(const std::string& name)> hook) {
    std::lock_guard lock(mutex_);
    press_hook_ = std::move(hook);
}

void FakeKeyboard::on_release(std::function<void(const std::string& name)> hook) {
    std::lock_guard lock(mutex_);
    release_hook_ = std::move(hook);
}

void FakeKeyboard::set_unavailable(const std::string& reason) {
    std::lock_guard lock(mutex_);
    unavailable_reason_ = reason;
}

std::vector<FakeKeyboard::Event> FakeKeyboard::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> FakeKeyboard::pressed_keys() const {
    return keys_of(Action::Press);
}

std::vector<std::string> FakeKeyboard::released_keys() const {
    return keys_of(Action::Release);
}

std::vector<std::string> FakeKeyboard::keys_down() const {
    std::lock_guard lock(mutex_);
    return down_;
}

std::size_t FakeKeyboard::is_pressed_calls(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // The counts are kept under combination_name's spelling, so the name asked about has to be
    // brought into that form first.
    auto it = is_pressed_calls_.find(canonical(name));
    return it == is_pressed_calls_.end() ? 0 : it->second;
}

std::size_t FakeKeyboard::resolve_calls(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // Looked up as given, matching how resolve counts: "F12" and "f12" have separate counts.
    auto it = resolve_calls_.find(name);
    return it == resolve_calls_.end() ? 0 : it->second;
}

std::size_t FakeKeyboard::watcher_count() const {
    std::lock_guard lock(mutex_);
    return watchers_.size();
}

std::size_t FakeKeyboard::protect_calls() const {
    std::lock_guard lock(mutex_);
    return protect_calls_;
}

void FakeKeyboard::clear_events() {
    std::lock_guard lock(mutex_);
    // Leaves down_ alone, so a key pressed before the clearing still counts as down, while
    // wait_for_presses starts again from zero.
    events_.clear();
}

bool FakeKeyboard::wait_for_presses(std::size_t count, std::chrono::milliseconds timeout) const {
    return wait_for(Action::Press, count, timeout);
}

bool FakeKeyboard::wait_for_releases(std::size_t count, std::chrono::milliseconds timeout) const {
    return wait_for(Action::Release, count, timeout);
}

void FakeKeyboard::throw_if_unavailable() const {
    if (!unavailable_reason_.empty()) {
        throw KeyboardError(unavailable_reason_);
    }
}

bool FakeKeyboard::is_down(const std::string& name) const {
    return held_.contains(name) || std::find(down_.begin(), down_.end(), name) != down_.end();
}

void FakeKeyboard::record(Action action, const KeyCombination& keys) {
    const std::string name = combination_name(keys);
    {
        std::lock_guard lock(mutex_);
        // Throws before anything is stored, so a press on an unavailable keyboard leaves no event
        // and runs no hook.
        throw_if_unavailable();
        events_.push_back({action, name, std::chrono::steady_clock::now()});
        if (action == Action::Press) {
            // Repeated presses add repeated entries: after pressing "e" twice and releasing it
            // once, one "e" remains and the key is still down.
            down_.push_back(name);
        } else if (auto it = std::find(down_.begin(), down_.end(), name); it != down_.end()) {
            down_.erase(it);
        }
    }
    // Waiting threads wake before the watchers and the hook have run, so a finished
    // wait_for_presses does not show that the hook was called.
    recorded_.notify_all();
    notify_watchers();
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and called outside it, so a hook may press keys or even replace
        // itself without deadlock.
        hook = action == Action::Press ? press_hook_ : release_hook_;
    }
    if (hook) {
        hook(name);
    }
}

void FakeKeyboard::notify_watchers() {
    // Held through the callbacks, so changes are delivered one batch at a time. A callback must
    // not call press, release or set_held, which would lock this mutex again on the same thread.
    std::lock_guard notifying(notify_mutex_);
    std::vector<std::pair<std::function<void(bool)>, bool>> changes;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, entry] : watchers_) {
            const bool held = is_down(entry.name);
            // Only a difference from the last report counts: pressing "e" twice tells its watcher
            // true once.
            if (held != entry.held) {
                entry.held = held;
                // Collected here and called after mutex_ is released, because a callback that asks
                // is_held or is_pressed needs that mutex.
                changes.emplace_back(entry.on_change, held);
            }
        }
    }
    for (const auto& [on_change, held] : changes) {
        on_change(held);
    }
}

void FakeKeyboard::forget_watcher(std::size_t id) {
    // Taking notify_mutex_ first keeps the lock order of notify_watchers and waits out callbacks
    // already copied there.
    std::lock_guard notifying(notify_mutex_);
    std::lock_guard lock(mutex_);
    watchers_.erase(id);
}

std::vector<std::string> FakeKeyboard::keys_of(Action action) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const Event& event : events_) {
        if (event.action == action) {
            keys.push_back(event.key);
        }
    }
    return keys;
}

std::size_t FakeKeyboard::count_of(Action action) const {
    return static_cast<std::size_t>(std::count_if(
        events_.begin(), events_.end(), [action](const Event& e) { return e.action == action; }));
}

bool FakeKeyboard::wait_for(Action action, std::size_t count,
                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Counts afresh at each wake-up with mutex_ held, as count_of expects; a clear_events during
    // the wait sets the progress back to zero.
    return recorded_.wait_for(lock, timeout, [&] { return count_of(action) >= count; });
}

} // namespace pressiva::keyboard
