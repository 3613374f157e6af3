#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pressiva::keyboard {

// The keys that have a name rather than a character of their own. Each backend maps them to
// its platform codes (X11 keysyms, Win32 virtual keys and scan codes).
// One row per group of keys.
// clang-format off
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
// clang-format on

// One key of a combination: either a named key or a single Unicode character ("e", "/", "é").
struct KeyStroke {
    enum class Kind { Named, Character };
    Kind kind = Kind::Character;
    NamedKey named = NamedKey::Space; // meaningful when kind == Named
    char32_t character = 0;           // meaningful when kind == Character; stored lower-case

    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The keys of a name, pressed in order and released in reverse; held when every one is held.
using KeyCombination = std::vector<KeyStroke>;

// Parses a key name as the user types it, case-insensitively and ignoring blanks around the
// name and around each "+": "e", "space", "page up", "left ctrl", "comma", "plus", "f13",
// "ctrl+shift+s". Throws KeyboardError("Unknown key name '<name>'") for anything else, with
// the name exactly as given.
//
// The names (aliases in brackets; a multi-word name takes exactly one blank between words):
//   space, enter (return), tab, esc (escape), backspace, delete (del), insert (ins), home, end,
//   page up (pageup, pgup), page down (pagedown, pgdn), up, down, left, right,
//   shift, ctrl (control), alt, windows (win, super), each also with "left " or "right " in
//   front ("left ctrl", "right windows"); the bare name presses the left key and reads as
//   held when either side is,
//   caps lock (capslock), num lock (numlock), scroll lock (scrolllock),
//   print screen (printscreen, prtsc), pause, menu, f1 .. f24,
//   numpad: "num " (or "numpad ") followed by a digit 0..9, "plus", "minus" (-),
//   "multiply" (*), "divide" (/), "decimal" (.) or "enter": "num 0", "numpad plus", "num *";
//   ("num +" cannot work, "+" joins combinations),
//   media: volume up, volume down, volume mute (mute), play pause (play/pause), next track,
//   previous track (prev track), stop media (media stop),
//   characters: any single Unicode character ("e", "1", "/", "é"), stored lower-case, and
//   "comma" for ',' and "plus" for '+'. A "+" is itself the plus key where a part is expected
//   and only another "+" or the end follows it: "+", "ctrl++", "ctrl+++shift".
KeyCombination parse_key_combination(std::string_view name);

// The canonical name of `keys`, which parse_key_combination reads back as the same keys: the
// parts' names joined with "+" ("ctrl+shift+s", "e", "comma", "plus").
std::string combination_name(const KeyCombination& keys);

// The canonical lower-case name of a named key ("page up", "left ctrl", "f12").
std::string_view key_name(NamedKey key);

} // namespace pressiva::keyboard
