#pragma once

#include "keyboard/key_names.h"
#include "keyboard/windows/win32_api.h"

#include <string_view>
#include <vector>

namespace pressiva::keyboard::win32 {

// The SendInput events of a combination under the keyboard layout `layout`. Key downs go in
// the order of the combination, key ups in reverse. A character is sent as the key that types
// it on this layout, with Shift, Ctrl and Alt around it as the layout needs ("!" on a US layout
// is Shift+1); a character that no key of the layout types is sent as text (KEYEVENTF_UNICODE).
std::vector<INPUT> key_down_events(const std::vector<KeyStroke>& strokes, HKL layout);
std::vector<INPUT> key_up_events(const std::vector<KeyStroke>& strokes, HKL layout);

// The virtual keys that are all held while the combination is held. A character counts as held
// when the key that types it is, whatever the modifiers. Throws KeyboardError naming `name` for
// a character that no key of the layout types, since no key can be seen held for it.
std::vector<int> held_state_keys(const std::vector<KeyStroke>& strokes, HKL layout,
                                 std::string_view name);

// The same events released: the key ups of `down_events`, in reverse order.
std::vector<INPUT> reversed_as_key_ups(const std::vector<INPUT>& down_events);

} // namespace pressiva::keyboard::win32
