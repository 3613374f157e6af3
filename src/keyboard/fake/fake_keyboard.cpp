#include "keyboard/fake/fake_keyboard.h"

#include <algorithm>

namespace pressiva::keyboard {

bool FakeKeyboard::is_available() const {
    std::lock_guard lock(mutex_);
    return unavailable_reason_.empty();
}

std::string FakeKeyboard::unavailable_reason() const {
    std::lock_guard lock(mutex_);
    return unavailable_reason_;
}

void FakeKeyboard::press(const std::string& name) {
    record(Action::Press, name);
}

void FakeKeyboard::release(const std::string& name) {
    record(Action::Release, name);
}

bool FakeKeyboard::is_pressed(const std::string& name) {
    std::lock_guard lock(mutex_);
    ++is_pressed_calls_[name];
    throw_if_unusable(name);
    return held_.contains(name) || std::find(down_.begin(), down_.end(), name) != down_.end();
}

void FakeKeyboard::set_held(const std::string& name, bool held) {
    std::lock_guard lock(mutex_);
    if (held) {
        held_.insert(name);
    } else {
        held_.erase(name);
    }
}

void FakeKeyboard::reject(const std::string& name, const std::string& message) {
    std::lock_guard lock(mutex_);
    rejected_[name] = message;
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
    auto it = is_pressed_calls_.find(name);
    return it == is_pressed_calls_.end() ? 0 : it->second;
}

void FakeKeyboard::clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

bool FakeKeyboard::wait_for_presses(std::size_t count, std::chrono::milliseconds timeout) const {
    return wait_for(Action::Press, count, timeout);
}

bool FakeKeyboard::wait_for_releases(std::size_t count, std::chrono::milliseconds timeout) const {
    return wait_for(Action::Release, count, timeout);
}

void FakeKeyboard::throw_if_unusable(const std::string& name) const {
    if (!unavailable_reason_.empty()) {
        throw KeyboardError(unavailable_reason_);
    }
    if (auto it = rejected_.find(name); it != rejected_.end()) {
        throw KeyboardError(it->second);
    }
}

void FakeKeyboard::record(Action action, const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        throw_if_unusable(name);
        events_.push_back({action, name, std::chrono::steady_clock::now()});
        if (action == Action::Press) {
            down_.push_back(name);
        } else if (auto it = std::find(down_.begin(), down_.end(), name); it != down_.end()) {
            down_.erase(it);
        }
    }
    recorded_.notify_all();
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
    return recorded_.wait_for(lock, timeout, [&] { return count_of(action) >= count; });
}

} // namespace pressiva::keyboard
