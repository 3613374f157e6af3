#pragma once

#include "keyboard/key_names.h"

#include <X11/X.h>
#include <vector>

namespace pressiva::keyboard::x11 {

// The keysyms that press `stroke`, best first: a key of the current mapping carrying any of
// them will do ("right alt" is Alt_R on most layouts but ISO_Level3_Shift on those with an
// AltGr key). When the mapping has none, the first is bound to a spare key.
std::vector<KeySym> keysyms_to_press(const KeyStroke& stroke);

// The keysyms of the keys that count as `stroke` being held: both sides for "shift", "ctrl",
// "alt" and "windows", otherwise those of keysyms_to_press.
std::vector<KeySym> keysyms_held_as(const KeyStroke& stroke);

// The keysym of a character: Latin-1 characters have keysyms of the same value, every other
// character the Unicode keysym 0x1000000 + code point.
KeySym character_keysym(char32_t character);

} // namespace pressiva::keyboard::x11
