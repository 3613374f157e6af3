#pragma once

#include "keyboard/linux/evdev_keyboards.h"

#include <initializer_list>

namespace pressiva::keyboard::linux_input {

// A libevdev device made in memory, with no kernel device behind it: it has the key codes
// `keys`, of which those in `down` are held.
EvdevPtr memory_device(std::initializer_list<EvdevCode> keys,
                       std::initializer_list<EvdevCode> down = {});

// Holds or lets go of `code` on a device made by memory_device.
void set_key(const EvdevPtr& device, EvdevCode code, bool down);

} // namespace pressiva::keyboard::linux_input
