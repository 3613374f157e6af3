#pragma once

#include "keyboard/key_names.h"

#include <vector>

namespace pressiva::keyboard::linux_input {

// An evdev key code (KEY_* of <linux/input-event-codes.h>).
using EvdevCode = unsigned;

// The physical key that a named key presses: the same on every layout, as the key's name says
// where it is ("enter", "left ctrl", "num 5"), not what it types.
EvdevCode evdev_code_to_press(NamedKey key);

// The keys that count as `key` being held: both sides for "shift", "ctrl", "alt" and
// "windows", otherwise the key that evdev_code_to_press gives.
std::vector<EvdevCode> evdev_codes_held_as(NamedKey key);

// The highest key code the virtual keyboard announces: every keyboard key up to the microphone
// mute key, and none of the mouse or joystick buttons that come after them, so that the desktop
// takes the device for a keyboard and nothing else.
constexpr EvdevCode LAST_KEYBOARD_CODE = 248; // KEY_MICMUTE

} // namespace pressiva::keyboard::linux_input
