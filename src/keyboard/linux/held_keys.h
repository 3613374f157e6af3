#pragma once

#include "keyboard/linux/evdev_key_codes.h"

#include <vector>

namespace pressiva::keyboard::linux_input {

// Which keys are down on the keyboards this process can see.
class HeldKeys {
public:
    virtual ~HeldKeys() = default;

    // Whether any of `codes` is down on at least one keyboard. Safe from any thread.
    virtual bool any_down(const std::vector<EvdevCode>& codes) const = 0;
};

} // namespace pressiva::keyboard::linux_input
