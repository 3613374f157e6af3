/*
 * Puts the Wayland keyboard behind the Keyboard interface by passing calls on to the injector. The
 * constructor that ran decides the state: one takes the injector, the other just the reason there
 * is none. Pressing, releasing, polling and getting ready go through injector(), which turns a
 * missing injector into a KeyboardError; the watcher is asked directly for the stop key notice
 * alone.
 */
#include "keyboard/linux/wayland_keyboard.h"

#include "keyboard/linux/keyboard_watcher.h"
#include "keyboard/linux/uinput_injector.h"

#include <utility>

namespace pressiva::keyboard::linux_input {

WaylandKeyboard::WaylandKeyboard(std::unique_ptr<KeyboardWatcher> watcher,
                                 std::unique_ptr<UinputInjector> injector)
    : watcher_(std::move(watcher)), injector_(std::move(injector)) {}

WaylandKeyboard::WaylandKeyboard(std::string unavailable_reason)
    : unavailable_reason_(std::move(unavailable_reason)) {}

// Defined here, where both includes make KeyboardWatcher and UinputInjector complete types; the
// header only declares them, and unique_ptr cannot delete an incomplete type.
WaylandKeyboard::~WaylandKeyboard() = default;

bool WaylandKeyboard::is_available() const {
    return injector_ != nullptr;
}

std::string WaylandKeyboard::unavailable_reason() const {
    return unavailable_reason_;
}

UinputInjector& WaylandKeyboard::injector() const {
    if (!injector_) {
        throw KeyboardError(unavailable_reason_);
    }
    return *injector_;
}

std::string WaylandKeyboard::get_ready(std::stop_token cancel) {
    return injector().get_ready(std::move(cancel));
}

void WaylandKeyboard::press(const KeyCombination& keys) {
    injector().press(keys);
}

void WaylandKeyboard::release(const KeyCombination& keys) {
    injector().release(keys);
}

bool WaylandKeyboard::is_pressed(const KeyCombination& keys) {
    return injector().is_pressed(keys);
}

std::string WaylandKeyboard::stop_key_notice() const {
    // An unavailable keyboard gets no notice here, as its own reason already explains the failure.
    if (!injector_ || (watcher_ && watcher_->reads_a_keyboard())) {
        return {};
    }
    // A null watcher counts as not denied, so it gets the second wording.
    const std::string why = watcher_ && watcher_->was_denied()
                                ? "this user may not read the keyboards in /dev/input"
                                : "no keyboard could be read in /dev/input";
    return "The stop key cannot be seen on this Wayland desktop: " + why +
           ". Stop the run with the Stop button; to use the stop key, join the 'input' group "
           "(sudo usermod -aG input $USER, then log in again; the README's Wayland section "
           "says what that allows).";
}

} // namespace pressiva::keyboard::linux_input
