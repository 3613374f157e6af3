#include "engine/precise_wakeups.h"

#include <future>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <thread>

namespace {

int timer_slack_ns() {
    return prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
}

// The slack is per thread: the scope lowers it for the thread that made it and leaves a thread
// that was already running alone, and its thread gets its own value back when the scope ends.
TEST(PreciseWakeups, LowersTheTimerSlackOfItsThreadOnlyAndPutsItBack) {
    constexpr int CUSTOM_SLACK_NS = 200000;
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(CUSTOM_SLACK_NS), 0, 0, 0), 0);
    std::promise<void> scope_made;
    std::promise<int> other_slack;
    std::thread other([&] {
        scope_made.get_future().wait();
        other_slack.set_value(timer_slack_ns());
    });
    {
        const pressiva::PreciseWakeups precise;
        EXPECT_EQ(timer_slack_ns(), 1);
        scope_made.set_value();
        EXPECT_EQ(other_slack.get_future().get(), CUSTOM_SLACK_NS);
    }
    other.join();
    EXPECT_EQ(timer_slack_ns(), CUSTOM_SLACK_NS);
}

} // namespace
