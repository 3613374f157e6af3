#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

namespace pressiva::keyboard::linux_input {

// Where udev keeps what it found out about each device, one file per device, written once it
// has run its rules for the device's "add" event and just before it tells listeners (the
// compositor's libinput) of the device. A device node's entry is named after its number.
inline constexpr const char* UDEV_DATABASE_DIRECTORY = "/run/udev/data";

// "c13:68": the name of the database entry of the character device numbered `device`.
std::string udev_entry_name(dev_t device);

// Waits until `directory` holds the file `name`, or until `deadline`; true when it does. Without
// the folder (no udev running, or not yet) it waits until the deadline, as there is no way to
// tell.
bool wait_for_udev_entry(const std::string& directory, const std::string& name,
                         std::chrono::steady_clock::time_point deadline);

} // namespace pressiva::keyboard::linux_input
