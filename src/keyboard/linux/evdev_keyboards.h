#pragma once

#include "keyboard/linux/file_descriptor.h"
#include "keyboard/linux/held_keys.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct libevdev;

namespace pressiva::keyboard::linux_input {

struct EvdevFree {
    void operator()(libevdev* device) const;
};
// A libevdev handle: the device's description and the state of its keys as read so far.
using EvdevPtr = std::unique_ptr<libevdev, EvdevFree>;

// Whether `device` has keyboard keys (anything below the mouse and joystick buttons): a
// keyboard, a keypad, the media keys of a headset. Mice, touchpads and tablets are left out,
// so that moving the pointer does not keep the reader busy.
bool has_keyboard_keys(const libevdev* device);

// The keyboards being read, by device path, and the held state of their keys as libevdev
// tracks it. Safe to use from several threads: the reader updates, anyone asks.
class EvdevKeyboards final : public HeldKeys {
public:
    // Keeps `device` (opened from `path` as `fd`, or without a file in tests) when it has
    // keyboard keys; false, and nothing kept, otherwise.
    bool add(const std::string& path, FileDescriptor fd, EvdevPtr device);
    void remove(const std::string& path);
    bool contains(const std::string& path) const;
    std::size_t size() const;

    // The path and file descriptor of every keyboard, for the reader to wait on.
    std::vector<std::pair<std::string, int>> files() const;

    // What reading a device's pending events found.
    struct ReadResult {
        bool keys_changed = false;
        bool device_gone = false; // unplugged or unreadable: remove it
    };
    // Takes the pending events of `path` into its key state (with a resync after the kernel
    // dropped some).
    ReadResult read_events(const std::string& path);

    bool any_down(const std::vector<EvdevCode>& codes) const override;

private:
    struct Keyboard {
        FileDescriptor fd;
        EvdevPtr device;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Keyboard> keyboards_;
};

} // namespace pressiva::keyboard::linux_input
