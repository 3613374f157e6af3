#include "keyboard/linux/uinput_device.h"

#include "keyboard/keyboard.h"
#include "keyboard/linux/device_holders.h"
#include "keyboard/linux/file_descriptor.h"
#include "keyboard/linux/udev_database.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

constexpr const char* DEVICE_NAME = "Pressiva virtual keyboard";
constexpr int BUS_VIRTUAL_ID = 0x06; // BUS_VIRTUAL of <linux/input.h>

// How often the processes are looked through for the compositor holding a new device open.
constexpr auto HOLDER_POLL = std::chrono::milliseconds(10);

std::string error_text(int error) {
    return std::strerror(error);
}

} // namespace

int uinput_open_error() {
    const FileDescriptor fd(::open(UINPUT_PATH, O_RDWR | O_CLOEXEC));
    return fd ? 0 : errno;
}

void UinputDevice::EvdevFree::operator()(libevdev* device) const {
    libevdev_free(device);
}

void UinputDevice::UinputDestroy::operator()(libevdev_uinput* device) const {
    libevdev_uinput_destroy(device);
}

UinputDevice::UinputDevice() : description_(libevdev_new()) {
    if (!description_) {
        throw KeyboardError("Cannot create the virtual keyboard: out of memory.");
    }
    libevdev* description = description_.get();
    libevdev_set_name(description, DEVICE_NAME);
    libevdev_set_id_bustype(description, BUS_VIRTUAL_ID);
    libevdev_enable_event_type(description, EV_KEY);
    for (EvdevCode code = KEY_ESC; code <= LAST_KEYBOARD_CODE; ++code) {
        libevdev_enable_event_code(description, EV_KEY, code, nullptr);
    }

    libevdev_uinput* device = nullptr;
    const int result =
        libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &device);
    if (result < 0) {
        throw KeyboardError("Cannot create the virtual keyboard through " +
                            std::string(UINPUT_PATH) + ": " + error_text(-result) + ".");
    }
    device_.reset(device);
}

UinputDevice::~UinputDevice() = default;

// The compositor learns of a new keyboard from udev, once udev has run its rules for it (its
// database entry for the node is written just before), and only then opens it: events sent
// before that are lost. On a slow machine the compositor's own work on the new keyboard
// (libinput's setup, a keymap) was seen to take as long again as udev's, so the wait ends when
// the compositor, a process of this user, holds the node open.
bool UinputDevice::wait_until_deliverable(std::chrono::steady_clock::time_point deadline) {
    const char* node = libevdev_uinput_get_devnode(device_.get());
    struct stat status {};
    if (node == nullptr || ::stat(node, &status) != 0) {
        std::this_thread::sleep_until(deadline); // no way to tell: give it all the time there is
        return false;
    }
    if (!wait_for_udev_entry(UDEV_DATABASE_DIRECTORY, udev_entry_name(status.st_rdev), deadline)) {
        return false;
    }
    while (!held_open_by_another_process(PROC_DIRECTORY, node, ::getpid(), ::getuid())) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(HOLDER_POLL);
    }
    return true;
}

void UinputDevice::send_key(EvdevCode code, bool down) {
    int result = libevdev_uinput_write_event(device_.get(), EV_KEY, code, down ? 1 : 0);
    if (result >= 0) {
        result = libevdev_uinput_write_event(device_.get(), EV_SYN, SYN_REPORT, 0);
    }
    if (result < 0) {
        throw KeyboardError(
            "Cannot send a key event to the virtual keyboard: " + error_text(-result) + ".");
    }
}

} // namespace pressiva::keyboard::linux_input
