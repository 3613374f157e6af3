#include "keyboard/linux/device_setup.h"
#include "keyboard/linux/file_descriptor.h"
#include "support/temp_dir.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that nothing written meanwhile is missed on a busy machine; a wait that ends on
// what it watches returns long before.
constexpr auto GENEROUS = 20s;
// For the waits that are meant to run out, and for the writes made during a wait.
constexpr auto SHORT = 50ms;

const std::string ENTRY = "c13:68";

// A scratch folder standing in for udev's database, and a pipe standing in for the uinput
// descriptor, on which the kernel hands over the LED values that others write to the device.
class Scene {
public:
    Scene() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        device = FileDescriptor(ends[0]);
        kernel = FileDescriptor(ends[1]);
    }
    ~Scene() {
        if (writer.joinable()) {
            writer.join();
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Writes `name` as udev does: under a temporary name, then renamed into place.
    void write_entry(const std::string& name) const {
        const std::filesystem::path temporary = directory + "/.#" + name + "XXXX";
        std::ofstream(temporary) << "I:1234\nG:seat\n";
        std::filesystem::rename(temporary, directory + "/" + name);
    }

    void hand_over(std::uint16_t type, std::uint16_t code, std::int32_t value = 0) const {
        input_event event{};
        event.type = type;
        event.code = code;
        event.value = value;
        ASSERT_EQ(::write(kernel.get(), &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

    // Runs `action` a moment after the wait has begun, as the desktop would.
    template <typename Action> void later(Action action) {
        writer = std::thread([action] {
            std::this_thread::sleep_for(SHORT);
            action();
        });
    }

    DeviceSetup wait(Clock::duration timeout, Clock::duration settle,
                     std::stop_token cancel = {}) const {
        return wait_for_device_setup(
            {device.get(), directory, ENTRY, Clock::now() + timeout, settle}, std::move(cancel));
    }

    test_support::TempDir folder{"pressiva-udev"};
    std::string directory = folder.str();
    FileDescriptor device;
    FileDescriptor kernel;
    std::thread writer;
};

TEST(DeviceSetup, AnLedValueConfirmsTheSetupWhetherItCameBeforeOrDuringTheWait) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "before" : "during");
        Scene scene;
        // Not an LED value: what else the kernel may hand over says nothing.
        scene.hand_over(EV_SYN, SYN_REPORT, 0);
        if (before) {
            scene.hand_over(EV_LED, LED_CAPSL, 0);
        } else {
            scene.later([&scene] {
                scene.hand_over(EV_MSC, MSC_SCAN, 30);
                scene.hand_over(EV_LED, LED_NUML, 0);
            });
        }
        EXPECT_EQ(scene.wait(GENEROUS, GENEROUS), DeviceSetup::confirmed);
    }
}

TEST(DeviceSetup, AnLedValueConfirmsEvenOnceUdevsEntryIsThere) {
    const Scene scene;
    scene.write_entry(ENTRY);
    scene.hand_over(EV_LED, LED_SCROLLL, 0);
    EXPECT_EQ(scene.wait(GENEROUS, 0s), DeviceSetup::confirmed);
}

TEST(DeviceSetup, WithoutLedValuesUdevsEntryAndTheSettlingTimeEndTheWait) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "entry before the wait" : "entry during the wait");
        Scene scene;
        scene.hand_over(EV_SYN, SYN_REPORT, 0);
        const auto start = Clock::now();
        if (before) {
            scene.write_entry(ENTRY);
        } else {
            // After other devices' entries, as udev handles several devices at once.
            scene.later([&scene] {
                scene.write_entry("c13:67");
                scene.write_entry(ENTRY);
            });
        }
        EXPECT_EQ(scene.wait(GENEROUS, SHORT), DeviceSetup::assumed);
        EXPECT_GE(Clock::now(), start + SHORT) << "ended before the settling time";
    }
}

TEST(DeviceSetup, WithNeitherTheWaitRunsOutAtTheDeadline) {
    struct Case {
        const char* name;
        bool entry;
        bool udev_folder;
    };
    // With the entry, the settling time would end after the deadline; without udev's folder
    // nothing can tell.
    for (const Case c : {Case{"no entry", false, true}, Case{"entry too late", true, true},
                         Case{"no udev", false, false}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.write_entry("c13:67");
        if (c.entry) {
            scene.write_entry(ENTRY);
        }
        if (!c.udev_folder) {
            std::filesystem::remove_all(scene.directory);
        }
        const auto start = Clock::now();
        EXPECT_EQ(scene.wait(SHORT, GENEROUS), DeviceSetup::timed_out);
        EXPECT_GE(Clock::now(), start + SHORT) << "ended before the deadline";
    }
}

TEST(DeviceSetup, StoppingTheTokenEndsTheWaitAtOnce) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "stopped before the wait" : "stopped during the wait");
        std::stop_source stop; // outlives the scene's writer, which stops it
        Scene scene;
        if (before) {
            stop.request_stop();
        } else {
            scene.later([&stop] { stop.request_stop(); });
        }
        EXPECT_EQ(scene.wait(GENEROUS, GENEROUS, stop.get_token()), DeviceSetup::cancelled);
    }
}

TEST(ReadLedValues, ReadsEverythingWaitingAndTellsWhetherAnLedValueWasAmongIt) {
    const Scene scene;
    // More than one read takes: the LED value comes last.
    for (int i = 0; i < 40; ++i) {
        scene.hand_over(EV_SYN, SYN_REPORT);
    }
    scene.hand_over(EV_LED, LED_NUML);
    EXPECT_TRUE(read_led_values(scene.device.get()));
    EXPECT_FALSE(read_led_values(scene.device.get())) << "the events were not all read";
    scene.hand_over(EV_SYN, SYN_REPORT);
    EXPECT_FALSE(read_led_values(scene.device.get()));
}

} // namespace
} // namespace pressiva::keyboard::linux_input
