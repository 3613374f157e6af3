#pragma once

#include "keyboard/key_names.h"

#include <vector>

namespace pressiva::keyboard {

// What a system-wide hotkey can be: one key, with any of the four modifiers held. Both the X
// server's key grabs and Windows' RegisterHotKey take exactly this, and neither tells the left
// modifier from the right one, so "left ctrl+f6" and "ctrl+f6" are the same hotkey.
struct HotkeyCombination {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool windows = false;
    KeyStroke key;

    friend bool operator==(const HotkeyCombination&, const HotkeyCombination&) = default;
};

// Reads a parsed combination ("ctrl+shift+f6" from parse_key_combination) as a hotkey. Throws
// KeyboardError when it has no key besides the modifiers ("ctrl+shift") or more than one
// ("a+b"), with a message that says which.
HotkeyCombination to_hotkey_combination(const std::vector<KeyStroke>& strokes);

// Whether `hotkey` is a key that types a character (a letter, a digit, punctuation, space, a
// numpad digit or operator), alone or with Shift only: grabbed system-wide it would take that
// character from every program.
bool types_a_character(const HotkeyCombination& hotkey);

// The hotkeys that pressing `strokes` in order sends: each key besides the modifiers, with the
// modifiers pressed before it held. "ctrl+f5+a" sends ctrl+f5 and ctrl+a; "shift+f5" never
// sends f5 alone, since a hotkey wants its modifiers exactly.
std::vector<HotkeyCombination> hotkeys_sent_by(const std::vector<KeyStroke>& strokes);

} // namespace pressiva::keyboard
