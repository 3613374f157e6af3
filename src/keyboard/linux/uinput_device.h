#pragma once

#include "keyboard/linux/key_event_sink.h"

#include <memory>
#include <string>

struct libevdev;
struct libevdev_uinput;

namespace pressiva::keyboard::linux_input {

// The path of the kernel's virtual input device interface.
inline constexpr const char* UINPUT_PATH = "/dev/uinput";

// Zero when this process may create virtual input devices (opening /dev/uinput for reading and
// writing succeeds), otherwise the errno of the failed open.
int uinput_open_error();

// A virtual keyboard made through /dev/uinput: the compositor takes it for one more keyboard
// plugged in, so its keys reach every window, whatever toolkit or protocol the window uses.
// The device exists as long as this object does.
class UinputDevice final : public KeyEventSink {
public:
    // Creates the device. Throws KeyboardError, naming the cause, when the kernel refuses.
    UinputDevice();
    ~UinputDevice() override;

    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;

    void send_key(EvdevCode code, bool down) override;
    // Until the compositor sets the keyboard's LEDs, or a while after udev announced it.
    DeviceSetup wait_until_deliverable(std::chrono::steady_clock::time_point deadline,
                                       std::stop_token cancel) override;

private:
    void light_leds();

    struct EvdevFree {
        void operator()(libevdev* device) const;
    };
    struct UinputDestroy {
        void operator()(libevdev_uinput* device) const;
    };

    std::unique_ptr<libevdev, EvdevFree> description_;
    std::unique_ptr<libevdev_uinput, UinputDestroy> device_;
};

} // namespace pressiva::keyboard::linux_input
