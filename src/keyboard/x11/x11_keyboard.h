#pragma once

#include "keyboard/keyboard.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pressiva::keyboard::x11 {

class KeyInjector;

// The keyboard of an X11 session, driven through the XTEST extension.
//
// One connection to the X server serves every thread, behind one lock: a key pressed on one
// thread may be released on another, and two threads must never bind the same spare keycode,
// so the bookkeeping of keys held down has to be shared anyway. Each call is a request or two
// and a round trip, so the lock is never held for long.
class X11Keyboard final : public Keyboard {
public:
    // Connects to `display_name` ("host:display"), or to $DISPLAY when it is empty. Keys are
    // guarded by the guardian program `guardian_program` (see guardian/guardian_link.h), or by
    // none when it is empty.
    explicit X11Keyboard(const std::string& display_name = {},
                         const std::filesystem::path& guardian_program = {});
    ~X11Keyboard() override;

    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    bool is_available() const override;
    std::string unavailable_reason() const override;
    void press(const KeyCombination& keys) override;
    void release(const KeyCombination& keys) override;
    bool is_pressed(const KeyCombination& keys) override;
    std::string protect_held_keys() override;
    // Follows XInput2 raw key events on a connection of the watcher's own; throws when the
    // server lacks XInput2.
    std::unique_ptr<KeyWatcher> watch(const KeyCombination& keys,
                                      std::function<void(bool held)> on_change) override;

private:
    std::string display_name_;              // as XDisplayName resolved it
    std::unique_ptr<KeyInjector> injector_; // null when unavailable
    std::string unavailable_reason_;
};

} // namespace pressiva::keyboard::x11
