#pragma once

#include "keyboard/linux/evdev_keyboards.h"
#include "keyboard/linux/file_descriptor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pressiva::keyboard::linux_input {

// The folder of the kernel's input device nodes (event0, event1, ...).
inline constexpr const char* INPUT_DEVICE_DIRECTORY = "/dev/input";

// An input device opened for reading, or the errno of why it could not be.
struct OpenedDevice {
    FileDescriptor fd;
    EvdevPtr device;
    int error = 0;
};
using DeviceOpener = std::function<OpenedDevice(const std::string& path)>;

// Opens an evdev device node without blocking reads, and reads its description and key state.
OpenedDevice open_evdev_device(const std::string& path);

// Reads the keyboards among a folder's "event*" device nodes on a thread of its own, and
// follows the folder, so that a keyboard plugged in later (or made readable later, when udev
// changes a node's permissions after creating it) is read too, and one unplugged is dropped.
// The keyboards present at construction are read before the constructor returns.
class KeyboardWatcher {
public:
    // `on_change` runs on the watcher's thread whenever a key of a keyboard went down or up,
    // or a keyboard came or went; it must only hand the news on.
    KeyboardWatcher(std::string directory, DeviceOpener open, std::function<void()> on_change);
    // Stops the thread and closes every device.
    ~KeyboardWatcher();

    KeyboardWatcher(const KeyboardWatcher&) = delete;
    KeyboardWatcher& operator=(const KeyboardWatcher&) = delete;

    // The held state of the keys of the keyboards read right now.
    std::shared_ptr<const HeldKeys> held_keys() const { return keyboards_; }

    // Whether at least one keyboard is being read.
    bool reads_a_keyboard() const { return keyboards_->size() > 0; }

    // Whether some device node could not be opened for lack of permission.
    bool was_denied() const { return denied_.load(); }

private:
    void run();
    // Opens `name` in the folder when it is an event device not read yet; true when kept.
    bool try_open(const std::string& name);
    // Handles what inotify reported; true when the keyboards changed.
    bool read_folder_changes();

    std::string directory_;
    DeviceOpener open_;
    std::function<void()> on_change_;
    std::shared_ptr<EvdevKeyboards> keyboards_ = std::make_shared<EvdevKeyboards>();
    std::atomic<bool> denied_{false};
    FileDescriptor inotify_;
    FileDescriptor wake_;
    std::thread thread_;
};

} // namespace pressiva::keyboard::linux_input
