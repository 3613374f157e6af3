#pragma once

#include "keyboard/x11/keyboard_map.h"

#include <X11/Xlib.h>
#include <bitset>

namespace pressiva::keyboard::x11 {

// One bit per keycode, set while the key is down.
using KeycodeBits = std::bitset<256>;

// The server's current core keyboard mapping (XGetKeyboardMapping).
KeyboardMap fetch_keyboard_map(Display* display);

// The keys that are down on the server right now (XQueryKeymap).
KeycodeBits query_keys_down(Display* display);

} // namespace pressiva::keyboard::x11
