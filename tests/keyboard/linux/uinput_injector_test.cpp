#include "keyboard/keyboard.h"
#include "keyboard/linux/uinput_injector.h"

#include <chrono>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <set>
#include <stop_token>

namespace pressiva::keyboard::linux_input {
namespace {

struct KeyEvent {
    EvdevCode code;
    bool down;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

std::ostream& operator<<(std::ostream& out, const KeyEvent& event) {
    return out << event.code << (event.down ? " down" : " up");
}

KeyEvent down(EvdevCode code) {
    return {code, true};
}
KeyEvent up(EvdevCode code) {
    return {code, false};
}

// What went to the device, shared with the test after the injector took the sink.
struct Recording {
    std::vector<KeyEvent> events;
    int devices_made = 0;
    // The write that would record the event with this index (from 0) fails, once.
    std::optional<std::size_t> failing_write;
    // What waiting for the device to be deliverable answers, and the waits so far: how many
    // events had been sent by each, the time it was given, and whether its stop token was
    // stopped.
    DeviceSetup setup = DeviceSetup::confirmed;
    std::vector<std::size_t> events_before_wait;
    std::vector<std::chrono::steady_clock::time_point> wait_deadlines;
    std::vector<bool> waits_stopped;
};

// The device seam of the tests: records the events, or fails as told.
class RecordingSink final : public KeyEventSink {
public:
    explicit RecordingSink(std::shared_ptr<Recording> recording)
        : recording_(std::move(recording)) {}

    void send_key(EvdevCode code, bool is_down) override {
        if (recording_->failing_write == recording_->events.size()) {
            recording_->failing_write.reset();
            throw KeyboardError("write failed");
        }
        recording_->events.push_back({code, is_down});
    }

    DeviceSetup wait_until_deliverable(std::chrono::steady_clock::time_point deadline,
                                       std::stop_token cancel) override {
        recording_->events_before_wait.push_back(recording_->events.size());
        recording_->wait_deadlines.push_back(deadline);
        recording_->waits_stopped.push_back(cancel.stop_requested());
        return recording_->setup;
    }

private:
    std::shared_ptr<Recording> recording_;
};

class FakeHeldKeys final : public HeldKeys {
public:
    std::set<EvdevCode> down;
    bool any_down(const std::vector<EvdevCode>& codes) const override {
        for (const EvdevCode code : codes) {
            if (down.contains(code)) {
                return true;
            }
        }
        return false;
    }
};

class UinputInjectorTest : public ::testing::Test {
protected:
    std::unique_ptr<UinputInjector> make_injector(const std::string& layout_name) {
        auto layout = std::make_shared<const KeyboardLayout>(
            LayoutNames{"evdev", "pc105", layout_name, {}, {}});
        return std::make_unique<UinputInjector>(
            layout,
            [recording = recording] {
                ++recording->devices_made;
                return std::make_unique<RecordingSink>(recording);
            },
            held);
    }

    std::shared_ptr<Recording> recording = std::make_shared<Recording>();
    std::shared_ptr<FakeHeldKeys> held = std::make_shared<FakeHeldKeys>();
};

TEST_F(UinputInjectorTest, PressesAndReleasesInTheRightOrder) {
    struct Case {
        const char* layout;
        const char* name;
        std::vector<KeyEvent> press;
        std::vector<KeyEvent> release;
    };
    const Case cases[] = {
        {"us", "e", {down(KEY_E)}, {up(KEY_E)}},
        {"us", "f24", {down(KEY_F24)}, {up(KEY_F24)}},
        {"us",
         "ctrl+shift+s",
         {down(KEY_LEFTCTRL), down(KEY_LEFTSHIFT), down(KEY_S)},
         {up(KEY_S), up(KEY_LEFTSHIFT), up(KEY_LEFTCTRL)}},
        {"us", "@", {down(KEY_LEFTSHIFT), down(KEY_2)}, {up(KEY_2), up(KEY_LEFTSHIFT)}},
        {"de", "@", {down(KEY_RIGHTALT), down(KEY_Q)}, {up(KEY_Q), up(KEY_RIGHTALT)}},
        {"de", "z", {down(KEY_Y)}, {up(KEY_Y)}},
        // Named keys are positions: "right alt" is that key on every layout.
        {"de",
         "right alt+num 5",
         {down(KEY_RIGHTALT), down(KEY_KP5)},
         {up(KEY_KP5), up(KEY_RIGHTALT)}},
    };
    for (const Case& c : cases) {
        recording->events.clear();
        const auto injector = make_injector(c.layout);
        const auto strokes = parse_key_combination(c.name);
        injector->press(strokes);
        EXPECT_EQ(recording->events, c.press) << c.layout << " " << c.name;
        recording->events.clear();
        injector->release(strokes);
        EXPECT_EQ(recording->events, c.release) << c.layout << " " << c.name;
    }
}

TEST_F(UinputInjectorTest, ACharacterTheLayoutLacksIsRefusedAndNothingStaysDown) {
    const auto injector = make_injector("us");
    try {
        injector->press(parse_key_combination("ctrl+shift+\u00df"));
        FAIL() << "a character that no key types was pressed";
    } catch (const KeyboardError& error) {
        EXPECT_STREQ(error.what(), "Cannot press '\u00df': no key of the keyboard layout 'us' "
                                   "types it.");
    }
    EXPECT_EQ(recording->events, (std::vector<KeyEvent>{down(KEY_LEFTCTRL), down(KEY_LEFTSHIFT),
                                                        up(KEY_LEFTSHIFT), up(KEY_LEFTCTRL)}));
}

TEST_F(UinputInjectorTest, AFailedWriteHalfWayReleasesWhatWentDown) {
    struct Case {
        std::size_t failing_write;
        std::vector<KeyEvent> sent;
    };
    // "alt+@" on de: Alt, then AltGr and Q. Each case fails a later write.
    const Case cases[] = {
        {0, {}},
        {1, {down(KEY_LEFTALT), up(KEY_LEFTALT)}},
        // AltGr went down, Q failed: AltGr goes up again, and so does Alt.
        {2, {down(KEY_LEFTALT), down(KEY_RIGHTALT), up(KEY_RIGHTALT), up(KEY_LEFTALT)}},
    };
    for (const Case& c : cases) {
        recording->events.clear();
        recording->failing_write = c.failing_write;
        const auto injector = make_injector("de");
        EXPECT_THROW(injector->press(parse_key_combination("alt+@")), KeyboardError);
        EXPECT_EQ(recording->events, c.sent) << "failing write " << c.failing_write;
    }
}

TEST_F(UinputInjectorTest, TheDeviceIsMadeAtTheFirstPressOnlyAndAFailureIsReported) {
    {
        const auto injector = make_injector("us");
        injector->release(parse_key_combination("e")); // nothing pressed: no device needed
        EXPECT_EQ(recording->devices_made, 0);
        injector->press(parse_key_combination("e"));
        injector->press(parse_key_combination("f"));
        EXPECT_EQ(recording->devices_made, 1);
    }
    UinputInjector refused(
        std::make_shared<const KeyboardLayout>(LayoutNames{}),
        []() -> std::unique_ptr<KeyEventSink> {
            throw KeyboardError("Cannot create the virtual keyboard");
        },
        held);
    EXPECT_THROW(refused.press(parse_key_combination("e")), KeyboardError);
}

TEST_F(UinputInjectorTest, GetReadyMakesTheDeviceAndWaitsForItOnceBeforeAnyPress) {
    struct Case {
        DeviceSetup setup;
        bool warned;
    };
    for (const Case c : {Case{DeviceSetup::confirmed, false}, Case{DeviceSetup::assumed, false},
                         Case{DeviceSetup::timed_out, true}}) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        recording = std::make_shared<Recording>();
        recording->setup = c.setup;
        const auto injector = make_injector("us");
        const auto before = std::chrono::steady_clock::now();

        const std::string warning = injector->get_ready({});
        const auto after = std::chrono::steady_clock::now();
        EXPECT_EQ(recording->devices_made, 1);
        ASSERT_EQ(recording->wait_deadlines.size(), 1u);
        // The bound runs from the start of the wait, when the device was made.
        EXPECT_GE(recording->wait_deadlines[0], before + UinputInjector::READY_TIMEOUT);
        EXPECT_LE(recording->wait_deadlines[0], after + UinputInjector::READY_TIMEOUT);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        if (c.warned) {
            EXPECT_NE(warning.find("the first presses may be lost"), std::string::npos) << warning;
        }

        // Settled: later runs and presses neither wait nor warn again, nor make a device.
        EXPECT_EQ(injector->get_ready({}), "");
        injector->press(parse_key_combination("e"));
        injector->release(parse_key_combination("e"));
        EXPECT_EQ(recording->devices_made, 1);
        EXPECT_EQ(recording->wait_deadlines.size(), 1u);
        EXPECT_EQ(recording->events, (std::vector<KeyEvent>{down(KEY_E), up(KEY_E)}));
    }
}

TEST_F(UinputInjectorTest, APressWithoutGetReadyWaitsForTheNewDeviceBeforeItsFirstEvent) {
    const auto injector = make_injector("de");
    injector->press(parse_key_combination("@"));
    EXPECT_EQ(recording->events_before_wait, (std::vector<std::size_t>{0}));
    EXPECT_EQ(recording->events, (std::vector<KeyEvent>{down(KEY_RIGHTALT), down(KEY_Q)}));
}

TEST_F(UinputInjectorTest, GetReadyReportsADeviceThatCannotBeMade) {
    UinputInjector refused(
        std::make_shared<const KeyboardLayout>(LayoutNames{}),
        []() -> std::unique_ptr<KeyEventSink> {
            throw KeyboardError("Cannot create the virtual keyboard");
        },
        held);
    EXPECT_THROW(refused.get_ready({}), KeyboardError);
}

TEST_F(UinputInjectorTest, AWaitCutShortLeavesTheDeviceToBeWaitedForBeforeTheNextPress) {
    const auto injector = make_injector("us");
    std::stop_source stop;
    stop.request_stop();
    recording->setup = DeviceSetup::cancelled;

    EXPECT_EQ(injector->get_ready(stop.get_token()), "");
    EXPECT_EQ(recording->waits_stopped, (std::vector<bool>{true})) << "the token never got there";

    recording->setup = DeviceSetup::confirmed;
    injector->press(parse_key_combination("e"));
    EXPECT_EQ(recording->devices_made, 1);
    EXPECT_EQ(recording->events_before_wait, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(recording->events, (std::vector<KeyEvent>{down(KEY_E)}));
}

TEST_F(UinputInjectorTest, KeysStillDownGoUpWhenTheInjectorGoes) {
    {
        const auto injector = make_injector("us");
        injector->press(parse_key_combination("ctrl+@"));
        // Released by someone else's name: it was never pressed here, so nothing is sent.
        injector->release(parse_key_combination("x"));
        recording->events.clear();
    }
    // Keys go up in order of their code; each chord's modifiers after its key.
    EXPECT_EQ(recording->events,
              (std::vector<KeyEvent>{up(KEY_LEFTCTRL), up(KEY_2), up(KEY_LEFTSHIFT)}));
}

TEST_F(UinputInjectorTest, HeldStateComesFromTheKeyboards) {
    const auto injector = make_injector("de");
    const auto pressed = [&](const char* name) {
        return injector->is_pressed(parse_key_combination(name));
    };
    EXPECT_FALSE(pressed("f12"));
    held->down = {KEY_F12};
    EXPECT_TRUE(pressed("f12"));
    // The bare modifier name is either side; a side's name only that side.
    held->down = {KEY_RIGHTCTRL, KEY_S};
    EXPECT_TRUE(pressed("ctrl+s"));
    EXPECT_TRUE(pressed("right ctrl+s"));
    EXPECT_FALSE(pressed("left ctrl+s"));
    // A character is held when the key that types it is, whatever the modifiers.
    held->down = {KEY_Q};
    EXPECT_TRUE(pressed("@"));
    EXPECT_TRUE(pressed("q"));
    // A character no key types is never held.
    EXPECT_FALSE(pressed("\u0436"));
}

} // namespace
} // namespace pressiva::keyboard::linux_input
