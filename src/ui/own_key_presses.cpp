/*
 * Recognises the program's own injected keys when the system hands them back. TrackedKeyboard
 * wraps the real keyboard and updates a shared OwnPressTracker around its presses and releases;
 * OwnKeyEventFilter asks that tracker whether a press is still in flight. The held count and the
 * last release time are atomics, while the list of sent hotkeys sits behind a mutex. For a press,
 * sending() has to run before pressed(), because it drops old entries only while nothing is in
 * flight.
 */
#include "ui/own_key_presses.h"

#include <QEvent>
#include <algorithm>
#include <utility>

namespace pressiva::ui {

void OwnPressTracker::pressed() {
    held_.fetch_add(1);
}

void OwnPressTracker::released() {
    // Stored before the count drops, so a reader that finds held_ at zero already sees this
    // release time and in_flight() has no gap.
    last_release_.store(Clock::now().time_since_epoch().count());
    // Never below zero: a release without its press (a key let go at the end of a run) must
    // not hide the next press.
    int held = held_.load();
    // A failed exchange reloads `held`, so each retry tests the current count against zero again.
    while (held > 0 && !held_.compare_exchange_weak(held, held - 1)) {
    }
}

bool OwnPressTracker::in_flight(Clock::time_point now) const {
    if (held_.load() > 0)
        return true;
    const Clock::rep last = last_release_.load();
    if (last == NEVER)
        return false;
    // A release at 1000 ms still counts at 1249 ms and no longer at 1250 ms.
    return now - Clock::time_point(Clock::duration(last)) < SETTLE_AFTER_RELEASE;
}

void OwnPressTracker::sending(const keyboard::KeyCombination& keys) {
    const std::vector<keyboard::HotkeyCombination> sent = keyboard::hotkeys_sent_by(keys);
    std::lock_guard lock(sent_mutex_);
    if (!in_flight()) {
        sent_.clear(); // what earlier presses sent has settled
    }
    // Overlapping presses append, so the hotkeys of a key still held stay listed.
    sent_.insert(sent_.end(), sent.begin(), sent.end());
}

bool OwnPressTracker::sent_by_own_press(const std::string& hotkey_name,
                                        Clock::time_point now) const {
    keyboard::HotkeyCombination hotkey;
    try {
        hotkey = keyboard::to_hotkey_combination(keyboard::parse_key_combination(hotkey_name));
    } catch (const keyboard::KeyboardError&) {
        // A name that does not parse cannot match anything sent.
        return false;
    }
    // The lock covers both tests, so sending() cannot clear the list between them.
    std::lock_guard lock(sent_mutex_);
    return in_flight(now) && std::find(sent_.begin(), sent_.end(), hotkey) != sent_.end();
}

TrackedKeyboard::TrackedKeyboard(std::shared_ptr<keyboard::Keyboard> inner,
                                 std::shared_ptr<OwnPressTracker> tracker)
    : inner_(std::move(inner)), tracker_(std::move(tracker)) {}

bool TrackedKeyboard::is_available() const {
    return inner_->is_available();
}

std::string TrackedKeyboard::unavailable_reason() const {
    return inner_->unavailable_reason();
}

keyboard::KeyCombination TrackedKeyboard::resolve(const std::string& name) {
    return inner_->resolve(name);
}

std::string TrackedKeyboard::get_ready(std::stop_token cancel) {
    return inner_->get_ready(std::move(cancel));
}

void TrackedKeyboard::press(const keyboard::KeyCombination& keys) {
    tracker_->sending(keys);
    tracker_->pressed();
    try {
        inner_->press(keys);
    } catch (...) {
        tracker_->released(); // part of a combination may have gone out: keep the settle time
        throw;
    }
}

void TrackedKeyboard::release(const keyboard::KeyCombination& keys) {
    try {
        inner_->release(keys);
    } catch (...) {
        // A failed release ends the press too; otherwise held_ would stay above zero and
        // in_flight() would remain true.
        tracker_->released();
        throw;
    }
    tracker_->released();
}

bool TrackedKeyboard::is_pressed(const keyboard::KeyCombination& keys) {
    return inner_->is_pressed(keys);
}

std::unique_ptr<keyboard::KeyWatcher>
TrackedKeyboard::watch(const keyboard::KeyCombination& keys,
                       std::function<void(bool held)> on_change) {
    return inner_->watch(keys, std::move(on_change));
}

std::string TrackedKeyboard::protect_held_keys() {
    return inner_->protect_held_keys();
}

std::string TrackedKeyboard::stop_key_notice() const {
    // The wrapped keyboard need not implement KeyboardNotices; without it the notice is empty.
    const auto* notices = dynamic_cast<const keyboard::KeyboardNotices*>(inner_.get());
    return notices ? notices->stop_key_notice() : std::string();
}

OwnKeyEventFilter::OwnKeyEventFilter(std::shared_ptr<const OwnPressTracker> tracker,
                                     QObject* parent)
    : QObject(parent), tracker_(std::move(tracker)) {}

bool OwnKeyEventFilter::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Qt sends this ahead of the key press to offer the key to the focused widget, so it is
    // dropped as well.
    case QEvent::ShortcutOverride:
        // Only events from the window system can be the echo of an injected key.
        return event->spontaneous() && tracker_->in_flight();
    default:
        return false;
    }
}

} // namespace pressiva::ui
