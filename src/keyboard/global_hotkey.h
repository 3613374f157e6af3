#pragma once

#include "keyboard/key_names.h"
#include "keyboard/keyboard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pressiva::keyboard {

// Why a hotkey could not be registered. The window words its log line after it: a
// combination another program holds asks the user to pick another one, the others say what
// is wrong with the key or the system.
class HotkeyError : public KeyboardError {
public:
    enum class Reason {
        InUse,       // another program already holds the combination
        Unsupported, // not one key with modifiers, or not a key of the current layout
        Unavailable, // no X display, or the system refused for another reason
    };

    HotkeyError(Reason reason, const std::string& message)
        : KeyboardError(message), reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// A system-wide hotkey: a key combination that reaches this program while any program has
// the focus. Registered for as long as the object lives; destroying it releases the
// combination, and no callback runs once the destructor has returned.
class GlobalHotkey {
public:
    virtual ~GlobalHotkey() = default;

protected:
    GlobalHotkey() = default;
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;
};

// Called once for each press of the hotkey, on a thread of the hotkey's own: a window posts
// its work to its event loop. Holding the keys down does not repeat it.
using HotkeyCallback = std::function<void()>;

// Registers hotkeys; the window holds one and asks it again when the hotkey changes, and tests
// put a fake in its place.
class HotkeyRegistrar {
public:
    virtual ~HotkeyRegistrar() = default;

    // Registers `combination` (parsed by parse_key_combination: modifiers and one key, see
    // to_hotkey_combination). Throws HotkeyError, with Reason::InUse when another program
    // already holds it.
    virtual std::unique_ptr<GlobalHotkey> register_hotkey(const std::vector<KeyStroke>& combination,
                                                          HotkeyCallback on_press) = 0;
};

// The hotkeys of the platform: key grabs on the X server of $DISPLAY, RegisterHotKey on
// Windows. An unusable system shows as HotkeyError(Reason::Unavailable) at registration.
std::unique_ptr<HotkeyRegistrar> create_system_hotkey_registrar();

} // namespace pressiva::keyboard
