#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace pressiva::keyboard {

// Raised when a key name is not understood or the system refuses a key event.
// The message is meant for the user and names the key where one is involved.
class KeyboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system-wide keyboard: injects key events that reach whatever window has the focus,
// and reads whether a key is held down anywhere in the system.
//
// Key names are those of key_names.h ("e", "space", "f12", "page up", "ctrl+shift+s").
// Every method may be called from several threads at once.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // False when this system cannot inject or read keys (no X display, no XTEST extension, ...).
    // The other methods then throw KeyboardError with unavailable_reason() as the message.
    virtual bool is_available() const = 0;

    // Why the facility is unavailable, with what to install or run; empty when it is available.
    virtual std::string unavailable_reason() const = 0;

    // Sends the key-down events of `name` (a combination presses its parts in order).
    virtual void press(const std::string& name) = 0;

    // Sends the key-up events of `name` (a combination releases its parts in reverse order).
    virtual void release(const std::string& name) = 0;

    // Whether `name` is held down right now (a combination: every part is held).
    virtual bool is_pressed(const std::string& name) = 0;
};

// The keyboard of the platform this program runs on: X11 with XTEST on Linux, SendInput on
// Windows. Never null; when the platform facility cannot work, the result reports itself
// unavailable with the reason.
std::unique_ptr<Keyboard> create_system_keyboard();

} // namespace pressiva::keyboard
