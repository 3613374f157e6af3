#pragma once

#include "keyboard/guardian/held_state.h"

#include <X11/Xlib.h>

namespace pressiva::keyboard::x11 {

// Undoes what `state` says a process that has died held on `display`: its keys go up, in the
// reverse order they went down, through XTEST; then each spare keycode it bound is emptied,
// unless the keycode holds something else by now (another program bound it meanwhile).
// Nothing is ever pressed.
void release_held_state(Display* display, const guardian::HeldState& state);

} // namespace pressiva::keyboard::x11
