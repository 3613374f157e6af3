#include "keyboard/linux/uinput_device.h"

#include "keyboard/keyboard.h"
#include "keyboard/linux/file_descriptor.h"
#include "keyboard/linux/udev_database.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <utility>

namespace pressiva::keyboard::linux_input {
namespace {

constexpr const char* DEVICE_NAME = "Pressiva virtual keyboard";
constexpr int BUS_VIRTUAL_ID = 0x06; // BUS_VIRTUAL of <linux/input.h>

// The lock lights of a keyboard. The compositor sets them on each keyboard it adds, and again
// whenever a lock key changes.
constexpr std::array<EvdevCode, 3> LEDS{LED_NUML, LED_CAPSL, LED_SCROLLL};

// For a compositor that sets no LEDs on a new keyboard: how long after udev announced the
// device it is taken to be set up. sway, in an emulated machine ten times slower than a real
// one, opened and set up new keyboards 10 to 60 ms after udev's entry appeared, 0.4 s at most.
constexpr auto SETTLE_WITHOUT_LEDS = std::chrono::seconds(1);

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
    libevdev_enable_event_type(description, EV_LED);
    for (const EvdevCode led : LEDS) {
        libevdev_enable_event_code(description, EV_LED, led, nullptr);
    }

    libevdev_uinput* device = nullptr;
    const int result =
        libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &device);
    if (result < 0) {
        throw KeyboardError("Cannot create the virtual keyboard through " +
                            std::string(UINPUT_PATH) + ": " + error_text(-result) + ".");
    }
    device_.reset(device);
    light_leds();
}

// The kernel hands this process, through the uinput descriptor, every LED value written to the
// device, but only when it changes a light. So the keyboard starts with all of them lit: the
// compositor's first setting (wlroots turns them all off when it adds a keyboard; others set
// the lock state, in which one at least is off) then arrives here and tells that the keyboard
// is set up. It comes after libinput has opened the device and thrown away whatever was queued
// before, so keys sent from then on reach the desktop.
void UinputDevice::light_leds() {
    const int fd = libevdev_uinput_get_fd(device_.get());
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (const EvdevCode led : LEDS) {
        libevdev_uinput_write_event(device_.get(), EV_LED, led, 1);
    }
    libevdev_uinput_write_event(device_.get(), EV_SYN, SYN_REPORT, 0);
    // The kernel hands back these values at once, and those of the console's keyboard handler,
    // which sets the lights of every new keyboard: none of them is the compositor's.
    read_led_values(fd);
}

UinputDevice::~UinputDevice() = default;

// The compositor learns of a new keyboard from udev, once udev has run its rules for it (its
// database entry for the node is written just before), opens it, and sets its LEDs.
DeviceSetup UinputDevice::wait_until_deliverable(std::chrono::steady_clock::time_point deadline,
                                                 std::stop_token cancel) {
    const char* node = libevdev_uinput_get_devnode(device_.get());
    struct stat status {};
    const bool known = node != nullptr && ::stat(node, &status) == 0;
    return wait_for_device_setup({libevdev_uinput_get_fd(device_.get()), UDEV_DATABASE_DIRECTORY,
                                  known ? udev_entry_name(status.st_rdev) : std::string(), deadline,
                                  SETTLE_WITHOUT_LEDS},
                                 std::move(cancel));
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
