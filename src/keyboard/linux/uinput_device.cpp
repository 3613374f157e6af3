#include "keyboard/linux/uinput_device.h"

#include "keyboard/keyboard.h"
#include "keyboard/linux/file_descriptor.h"
#include "keyboard/linux/udev_database.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <thread>

namespace pressiva::keyboard::linux_input {
namespace {

constexpr const char* DEVICE_NAME = "Pressiva virtual keyboard";
constexpr int BUS_VIRTUAL_ID = 0x06; // BUS_VIRTUAL of <linux/input.h>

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

// The compositor learns of a new keyboard from udev, once udev has run its rules for it, and
// opens it then; events sent before that are lost. udev's database entry for the device's node
// is written just before it tells the compositor.
bool UinputDevice::wait_until_deliverable(std::chrono::steady_clock::time_point deadline) {
    const char* node = libevdev_uinput_get_devnode(device_.get());
    struct stat status {};
    if (node == nullptr || ::stat(node, &status) != 0) {
        std::this_thread::sleep_until(deadline); // no way to tell: give it all the time there is
        return false;
    }
    return wait_for_udev_entry(UDEV_DATABASE_DIRECTORY, udev_entry_name(status.st_rdev), deadline);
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
