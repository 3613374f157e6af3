#pragma once

#include "keyboard/linux/device_setup.h"
#include "keyboard/linux/evdev_key_codes.h"

#include <chrono>
#include <stop_token>

namespace pressiva::keyboard::linux_input {

// Where key events go: the virtual keyboard device, or a recorder in tests. This is the only
// part of the Wayland backend that talks to the kernel when keys are pressed.
class KeyEventSink {
public:
    virtual ~KeyEventSink() = default;

    // One key going down or up, delivered at once (EV_KEY followed by SYN_REPORT), so that a
    // modifier is in force before the key it modifies arrives. Throws KeyboardError when the
    // event cannot be sent.
    virtual void send_key(EvdevCode code, bool down) = 0;

    // Waits until events sent from now on can reach the desktop, at most until `deadline` or
    // until `cancel` is stopped, and says how the wait ended.
    virtual DeviceSetup wait_until_deliverable(std::chrono::steady_clock::time_point deadline,
                                               std::stop_token cancel) = 0;
};

} // namespace pressiva::keyboard::linux_input
