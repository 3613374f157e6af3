#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pressiva::keyboard {

// The keys that have a name rather than a character of their own. Each backend maps them to
// its platform codes (X11 keysyms, Win32 virtual keys and scan codes).
enum class NamedKey {
    Space, Enter, Tab, Escape, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    Up, Down, Left, Right,
    Shift, LeftShift, RightShift, Ctrl, LeftCtrl, RightCtrl, Alt, LeftAlt, RightAlt,
    Windows, LeftWindows, RightWindows,
    CapsLock, NumLock, ScrollLock, PrintScreen, Pause, Menu,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal, NumpadEnter,
    VolumeUp, VolumeDown, VolumeMute, MediaPlayPause, MediaNext, MediaPrevious, MediaStop,
};

// One key of a combination: either a named key or a single Unicode character ("e", "/", "é").
struct KeyStroke {
    enum class Kind { Named, Character };
    Kind kind = Kind::Character;
    NamedKey named = NamedKey::Space; // meaningful when kind == Named
    char32_t character = 0;           // meaningful when kind == Character; stored lower-case

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Parses a key name as the user types it, case-insensitively and ignoring blanks around the
// name and around each "+": "e", "space", "page up", "left ctrl", "comma", "plus", "f13",
// "ctrl+shift+s". Throws KeyboardError("Unknown key name '<name>'") for anything else.
std::vector<KeyStroke> parse_key_combination(std::string_view name);

// The canonical lower-case name of a named key ("page up", "left ctrl", "f12").
std::string_view key_name(NamedKey key);

} // namespace pressiva::keyboard
