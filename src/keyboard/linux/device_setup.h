#pragma once

#include <chrono>
#include <stop_token>
#include <string>

namespace pressiva::keyboard::linux_input {

// What the wait for the desktop to set up a new virtual keyboard found out.
enum class DeviceSetup {
    // The desktop set the keyboard's LEDs: it has opened the device and made it one of its
    // keyboards, so key events sent from now on reach it.
    confirmed,
    // udev announced the keyboard to the desktop a while ago and the desktop set no LEDs, as
    // some may not: the keyboard is taken to be set up.
    assumed,
    // Neither by the deadline.
    timed_out,
    // The wait was cut short through its stop token.
    cancelled,
};

// What the wait watches.
struct DeviceSetupWatch {
    // The descriptor through which the device was made (non-blocking): the kernel hands it the
    // LED values that others write to the device.
    int device_fd = -1;
    // udev's database folder and the device node's entry in it (see udev_database.h); an empty
    // name is never found.
    std::string udev_directory;
    std::string udev_entry;
    std::chrono::steady_clock::time_point deadline;
    // How long after udev's entry appears the keyboard is assumed to be set up when no LED
    // value has come.
    std::chrono::steady_clock::duration settle{};
};

// Waits until the desktop has set up the device as `watch` says, at most until its deadline,
// or until `cancel` is stopped; an LED value already waiting on the descriptor confirms at once.
DeviceSetup wait_for_device_setup(const DeviceSetupWatch& watch, std::stop_token cancel);

// Reads every event waiting on the non-blocking `device_fd`; true when one was an LED value.
bool read_led_values(int device_fd);

} // namespace pressiva::keyboard::linux_input
