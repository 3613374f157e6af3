/*
 * Tests the set of keyboards that answers whether a key is held, using libevdev devices made in
 * memory, so no real hardware is needed. Devices are handed over with add under a path, kept only
 * if they carry keyboard keys, and asked together through any_down until remove drops them.
 */
#include "keyboard/linux/evdev_keyboards.h"
#include "memory_devices.h"

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

namespace pressiva::keyboard::linux_input {
namespace {

TEST(EvdevKeyboards, KeepsOnlyDevicesWithKeyboardKeys) {
    struct Case {
        const char* what;
        EvdevPtr device;
        bool kept;
    };
    Case cases[] = {
        {"keyboard", memory_device({KEY_ESC, KEY_A, KEY_F12}), true},
        {"media keys of a headset", memory_device({KEY_VOLUMEUP, KEY_PLAYPAUSE}), true},
        {"mouse", memory_device({BTN_LEFT, BTN_RIGHT}), false},
        {"game pad", memory_device({BTN_SOUTH, BTN_START}), false},
        {"no keys at all", memory_device({}), false},
    };
    for (Case& c : cases) {
        EvdevKeyboards keyboards;
        EXPECT_EQ(keyboards.add("/dev/input/event0", {}, std::move(c.device)), c.kept) << c.what;
        EXPECT_EQ(keyboards.size(), c.kept ? 1U : 0U) << c.what;
    }
}

TEST(EvdevKeyboards, AKeyIsDownWhenItIsDownOnAnyKeyboard) {
    EvdevKeyboards keyboards;
    EvdevPtr laptop = memory_device({KEY_A, KEY_F12, KEY_LEFTCTRL});
    EvdevPtr usb = memory_device({KEY_A, KEY_F12, KEY_RIGHTCTRL}, {KEY_RIGHTCTRL});
    // Taken before the move: the set owns the device from then on, and the pointer may be used
    // only until remove("laptop").
    libevdev* laptop_state = laptop.get();
    ASSERT_TRUE(keyboards.add("laptop", {}, std::move(laptop)));
    ASSERT_TRUE(keyboards.add("usb", {}, std::move(usb)));

    EXPECT_FALSE(keyboards.any_down({KEY_F12}));
    EXPECT_TRUE(keyboards.any_down({KEY_LEFTCTRL, KEY_RIGHTCTRL}));
    EXPECT_FALSE(keyboards.any_down({KEY_LEFTCTRL}));
    // With no keys to ask about, nothing is down, though the right Ctrl is held.
    EXPECT_FALSE(keyboards.any_down({}));

    // Changes the state inside the device the set now holds, as a key press read from it would.
    libevdev_set_event_value(laptop_state, EV_KEY, KEY_F12, 1);
    EXPECT_TRUE(keyboards.any_down({KEY_F12}));
    // A key a device does not have is never down on it.
    EXPECT_FALSE(keyboards.any_down({KEY_F24}));

    // Unplugged with the key down: no longer held.
    keyboards.remove("laptop");
    EXPECT_FALSE(keyboards.any_down({KEY_F12}));
    EXPECT_TRUE(keyboards.any_down({KEY_RIGHTCTRL}));
    EXPECT_FALSE(keyboards.contains("laptop"));
    EXPECT_TRUE(keyboards.contains("usb"));
}

TEST(EvdevKeyboards, ADeviceThatCannotBeReadIsReportedGone) {
    EvdevKeyboards keyboards;
    ASSERT_TRUE(keyboards.add("memory", {}, memory_device({KEY_A})));
    // A device in memory has no input node behind it, so reading fails and counts as unplugged; a
    // path that was not added is not reported gone.
    EXPECT_TRUE(keyboards.read_events("memory").device_gone);
    EXPECT_FALSE(keyboards.read_events("not there").device_gone);
}

} // namespace
} // namespace pressiva::keyboard::linux_input
