#pragma once

#include "keyboard/linux/file_descriptor.h"

#include <string>
#include <sys/types.h>

namespace pressiva::keyboard::linux_input {

// Where udev keeps what it found out about each device, one file per device, written once it
// has run its rules for the device's "add" event and just before it tells listeners (the
// compositor's libinput) of the device. A device node's entry is named after its number.
inline constexpr const char* UDEV_DATABASE_DIRECTORY = "/run/udev/data";

// "c13:68": the name of the database entry of the character device numbered `device`.
std::string udev_entry_name(dev_t device);

// Watches `directory` for the file `name`, from the moment it is made: an entry written after
// that is not missed. fd() becomes readable when files come into the folder; found() then
// tells whether the entry is one of them.
class UdevEntryWatch {
public:
    UdevEntryWatch(const std::string& directory, std::string name);

    // -1 when the folder cannot be watched (no udev running): found() then only looks.
    int fd() const { return inotify_.get(); }
    // Whether the entry exists; reads the notifications that fd() holds.
    bool found();

private:
    std::string name_;
    std::string path_;
    FileDescriptor inotify_;
    bool found_ = false;
};

} // namespace pressiva::keyboard::linux_input
