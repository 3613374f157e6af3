// The tracker of the program's own presses: when the window must take key events for its own.

#include "keyboard/fake/fake_keyboard.h"
#include "ui/own_key_presses.h"

#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

using namespace std::chrono_literals;
using Clock = OwnPressTracker::Clock;

TEST(OwnPressTracker, CoversAPressFromItsStartUntilShortlyAfterItsRelease) {
    OwnPressTracker tracker;
    EXPECT_FALSE(tracker.in_flight()) << "nothing pressed yet";

    tracker.pressed();
    EXPECT_TRUE(tracker.in_flight(Clock::now() + 1h)) << "held, however long";
    tracker.released();
    const Clock::time_point released = Clock::now();
    EXPECT_TRUE(tracker.in_flight(released + OwnPressTracker::SETTLE_AFTER_RELEASE / 2));
    EXPECT_FALSE(tracker.in_flight(released + OwnPressTracker::SETTLE_AFTER_RELEASE + 1ms));

    // A release without its press (a key let go at the end of a run) leaves nothing held.
    tracker.released();
    EXPECT_FALSE(tracker.in_flight(Clock::now() + OwnPressTracker::SETTLE_AFTER_RELEASE + 1ms));
}

TEST(TrackedKeyboard, ReportsEachPressAndReleaseAlsoWhenTheKeyIsRefused) {
    auto fake = std::make_shared<keyboard::FakeKeyboard>();
    auto tracker = std::make_shared<OwnPressTracker>();
    TrackedKeyboard keys(fake, tracker);

    const keyboard::KeyCombination e = keys.resolve("e");
    keys.press(e);
    EXPECT_TRUE(tracker->in_flight(Clock::now() + 1h));
    keys.release(e);
    EXPECT_FALSE(tracker->in_flight(Clock::now() + OwnPressTracker::SETTLE_AFTER_RELEASE + 1ms));
    EXPECT_EQ(fake->pressed_keys(), std::vector<std::string>({"e"}));

    // The guard against keys left held by a crash is the real keyboard's: asked for through it.
    fake->set_protection_notice("Pressiva's guardian is not running");
    EXPECT_EQ(keys.protect_held_keys(), "Pressiva's guardian is not running");
    EXPECT_EQ(fake->protect_calls(), 1u);

    fake->set_unavailable("The keyboard went away");
    EXPECT_THROW(keys.press(e), keyboard::KeyboardError);
    EXPECT_FALSE(tracker->in_flight(Clock::now() + OwnPressTracker::SETTLE_AFTER_RELEASE + 1ms))
        << "a refused press is not left held";
}

} // namespace
} // namespace pressiva::ui::testing
