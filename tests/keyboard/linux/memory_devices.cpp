/*
 * Builds keyboards that exist only in memory, for tests that need libevdev devices, and changes
 * which keys count as held by writing the key's stored value directly.
 */
#include "memory_devices.h"

#include <libevdev/libevdev.h>

namespace pressiva::keyboard::linux_input {

EvdevPtr memory_device(std::initializer_list<EvdevCode> keys,
                       std::initializer_list<EvdevCode> down) {
    EvdevPtr device(libevdev_new());
    libevdev_set_name(device.get(), "memory device");
    libevdev_enable_event_type(device.get(), EV_KEY);
    for (const EvdevCode code : keys) {
        libevdev_enable_event_code(device.get(), EV_KEY, code, nullptr);
    }
    // Has to come after the loop above: libevdev refuses a value for a code that is not enabled,
    // so a code in `down` but not in `keys` does not become held.
    for (const EvdevCode code : down) {
        set_key(device, code, true);
    }
    return device;
}

void set_key(const EvdevPtr& device, EvdevCode code, bool down) {
    libevdev_set_event_value(device.get(), EV_KEY, code, down ? 1 : 0);
}

} // namespace pressiva::keyboard::linux_input
