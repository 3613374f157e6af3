#pragma once

#include "keyboard/key_names.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace pressiva::keyboard {

// Raised when a key name is not understood or the system refuses a key event.
// The message is meant for the user and names the key where one is involved.
class KeyboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Watches whether one key combination is held down, from a thread of its own, and reports each
// change as it happens. Destroying it stops the thread; no report is made after that.
class KeyWatcher {
public:
    virtual ~KeyWatcher() = default;

    // Whether every key of the combination is down, as of the latest event seen. Right from
    // construction: a combination already held when the watcher was made reads as held.
    virtual bool is_held() const = 0;
};

// The system-wide keyboard: injects key events that reach whatever window has the focus,
// and reads whether a key is held down anywhere in the system.
//
// Callers turn a key name ("e", "space", "f12", "page up", "ctrl+shift+s", see key_names.h)
// into a KeyCombination once, with resolve(), and hand that to the other methods.
// Every method may be called from several threads at once.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // False when this system cannot inject or read keys (no X display, no XTEST extension, ...).
    // The other methods then throw KeyboardError with unavailable_reason() as the message.
    virtual bool is_available() const = 0;

    // Why the facility is unavailable, with what to install or run; empty when it is available.
    virtual std::string unavailable_reason() const = 0;

    // The combination that `name` stands for. Throws KeyboardError for a name this keyboard
    // cannot handle; the message names the key.
    virtual KeyCombination resolve(const std::string& name) { return parse_key_combination(name); }

    // Readies the keyboard for the presses that follow: called when a run starts and before a
    // test press. A keyboard whose keys reach the windows only a while after it is set up (the
    // Wayland virtual keyboard, which the desktop opens once udev has announced it) is set up
    // now and waited for, within a bound of a few seconds; stopping `cancel` ends the wait at
    // once. Empty when the keys will arrive (or the wait was cancelled); otherwise a warning for
    // the log that the first presses may be lost. Throws KeyboardError when the keyboard cannot
    // be set up. A keyboard for Windows looks at `cancel` rather than registering a
    // std::stop_callback, which can hang with MinGW's libstdc++ (see FakeKeyboard::get_ready).
    virtual std::string get_ready([[maybe_unused]] std::stop_token cancel) { return {}; }

    // Sends the key-down events of `keys`, in order. Returns once the last of them has left
    // for the system; it need not wait for the system to have handled it (callers time a hold
    // from the return).
    virtual void press(const KeyCombination& keys) = 0;

    // Sends the key-up events of `keys`, in reverse order.
    virtual void release(const KeyCombination& keys) = 0;

    // Whether every key of `keys` is held down right now.
    virtual bool is_pressed(const KeyCombination& keys) = 0;

    // Makes sure, before a run's first press, that the keys this keyboard holds down are let
    // go of even when the process dies without its own clean-up (killed, crashed). Returns,
    // the first time that cannot be done, a notice for the log saying so; empty otherwise.
    // Keys are pressed either way. A keyboard whose system does that by itself has nothing to
    // do.
    virtual std::string protect_held_keys() { return {}; }

    // Follows the held state of `keys` as it changes and calls `on_change` with the new state
    // from the watcher's own thread, so that a caller can sleep instead of polling is_pressed.
    // Null when this keyboard is meant to be read with is_pressed. Throws KeyboardError, saying
    // why, when it would watch but cannot on this system; is_pressed still works then.
    // NOLINTBEGIN(performance-unnecessary-value-param): the watchers that override it keep
    // `on_change`; a keyboard without one only drops it.
    virtual std::unique_ptr<KeyWatcher> watch(const KeyCombination& keys,
                                              std::function<void(bool held)> on_change) {
        (void)keys;
        (void)on_change;
        return nullptr;
    }
    // NOLINTEND(performance-unnecessary-value-param)
};

// The keyboard of the platform this program runs on: X11 with XTEST on Linux, SendInput on
// Windows. Never null; when the platform facility cannot work, the result reports itself
// unavailable with the reason. Where the system does not let go of a dead process's keys by
// itself, the guardian program installed with this one does (guardian/guardian_link.h).
std::unique_ptr<Keyboard> create_system_keyboard();
// The same with the guardian program `guardian_program`, or none when it is empty.
std::unique_ptr<Keyboard> create_system_keyboard(const std::filesystem::path& guardian_program);

} // namespace pressiva::keyboard
