#pragma once

#include "keyboard/x11/keyboard_map.h"

#include <X11/Xlib.h>
#include <bitset>
#include <optional>

namespace pressiva::keyboard::x11 {

// One bit per keycode, set while the key is down.
using KeycodeBits = std::bitset<256>;

// The server's current core keyboard mapping (XGetKeyboardMapping).
KeyboardMap fetch_keyboard_map(Display* display);

// The keys that are down on the server right now (XQueryKeymap).
KeycodeBits query_keys_down(Display* display);

// Asks the server to report keymap changes to this connection. Xlib speaks XKB to the server,
// which then sends such changes as XKB events only, to clients that ask for them: the core
// MappingNotify never comes. Returns the XKB event type, or nothing when the server lacks the
// XKEYBOARD extension (and then sends the core MappingNotify).
std::optional<int> select_keymap_changes(Display* display);

// Whether `event` says that the keymap changed: an XKB map or keyboard change (`xkb_event_type`
// from select_keymap_changes) or a core MappingNotify. Refreshes Xlib's own copy of the core
// mapping for the latter.
bool is_keymap_change(XEvent& event, std::optional<int> xkb_event_type);

} // namespace pressiva::keyboard::x11
