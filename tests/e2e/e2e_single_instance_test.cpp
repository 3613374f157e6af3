// One copy per user and data folder: a second launch hands its command line to the running
// copy, which acts on it, and exits with the copy's answer; no second window opens. A copy
// that was killed leaves nothing that blocks the next start.

#include "pressiva_launch.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace pressiva::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto EXIT_TIMEOUT = milliseconds(10000);
// How long a test waits for the running copy to show the effect of a launch; the launch's exit
// status alone does not tell that the effect can be seen yet.
constexpr auto CHANGE_TIMEOUT = milliseconds(5000);
constexpr auto POLL_INTERVAL = milliseconds(10);
// The header band holds the status pill, whose background is this green during a run.
constexpr int HEADER_HEIGHT_PX = 82;
constexpr std::uint32_t RUNNING_GREEN_RGB = 0x1f8b4c;

const char* const PROFILES = R"({
  "active": "Default",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "Work": {"name": "Work", "keys": ["w"], "stop_key": "f12", "interval_fixed": 30}
  }
})";

// The condition is tested before the clock, so it runs at least once, and once more after the last
// sleep: a change that arrives during that sleep still counts.
bool wait_until(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + CHANGE_TIMEOUT;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}

class SingleInstance : public ::testing::Test {
protected:
    SingleInstance() { launches_.write_profiles(PROFILES); }

    // Runs a launch to its end; its exit status.
    int run(const std::vector<std::string>& arguments, const std::string& stderr_name = {}) {
        // Every launch of a test gets its options from the one `launches_`, so it finds the same
        // data and runtime folders as the first copy.
        ChildProcess launch(launches_.options(arguments, stderr_name));
        const auto status = launch.wait_for_exit(EXIT_TIMEOUT);
        EXPECT_TRUE(status) << "the launch did not end";
        // -1 equals none of the statuses that the tests expect (0, 1 and 2), so a launch that
        // hangs fails the caller's comparison as well, without an empty optional being read.
        return status.value_or(-1);
    }

    // Reads the file rather than the window, so it sees a selection only once the copy has saved
    // it. Text that is not JSON, or has no "active", throws.
    std::string active_profile() const {
        return nlohmann::json::parse(launches_.read_profiles()).at("active");
    }

    PressivaLaunches launches_;
};

TEST_F(SingleInstance, LaterLaunchesActInTheRunningCopy) {
    XTestDisplay x;
    ChildProcess first(launches_.options({}));
    const WindowId window = PressivaLaunches::wait_for_window(x, first);
    // One matching pixel in the header band is enough.
    const auto running = [&] {
        return x.count_pixels(window, HEADER_HEIGHT_PX, RUNNING_GREEN_RGB) > 0;
    };

    EXPECT_EQ(run({"--profile", "Work"}), 0);
    EXPECT_TRUE(wait_until([&] { return active_profile() == "Work"; }))
        << "the first copy did not select the profile";

    EXPECT_EQ(run({"--profile", "Nope"}, "unknown"), 2);
    EXPECT_EQ(PressivaLaunches::read_text(launches_.stderr_file("unknown")),
              "pressiva: No profile named 'Nope'.\n");
    // A refused name must leave the earlier selection in place.
    EXPECT_EQ(active_profile(), "Work");

    EXPECT_EQ(run({"--toggle"}), 0);
    // The run has to be visible before the next launch, whose refusal depends on a run being
    // active.
    EXPECT_TRUE(wait_until(running)) << "--toggle did not start a run";
    EXPECT_EQ(run({"--profile", "Default"}, "busy"), 1);
    EXPECT_EQ(PressivaLaunches::read_text(launches_.stderr_file("busy")),
              "pressiva: A run is active; stop it before choosing the profile 'Default'.\n");
    EXPECT_EQ(run({"--stop"}), 0);
    EXPECT_TRUE(wait_until([&] { return !running(); })) << "--stop did not stop the run";

    // A zero timeout asks only whether the copy has ended by now; it stands last so that it covers
    // all the launches above.
    EXPECT_FALSE(first.wait_for_exit(milliseconds(0))) << "the first copy ended";
}

TEST_F(SingleInstance, StopWithNoCopyRunningDoesNothing) {
    // The fixture has already written the profiles; without this removal the last check could not
    // tell whether --stop creates the folder.
    std::filesystem::remove_all(launches_.data_folder());
    EXPECT_EQ(run({"--stop"}, "stop"), 0);
    EXPECT_EQ(PressivaLaunches::read_text(launches_.stderr_file("stop")), "");
    EXPECT_FALSE(std::filesystem::exists(launches_.data_folder()));
}

TEST_F(SingleInstance, CommandLineRefusalIsOneLineAndExitTwo) {
    EXPECT_EQ(run({"--start", "--toggle"}, "usage"), 2);
    EXPECT_EQ(PressivaLaunches::read_text(launches_.stderr_file("usage")),
              "pressiva: Choose only one of --start, --stop and --toggle. See pressiva --help.\n");
}

TEST_F(SingleInstance, KilledCopyLeavesNothingThatBlocksTheNext) {
    XTestDisplay x;
    {
        ChildProcess killed(launches_.options({}));
        // The copy is killed only once its window is up, and its end is awaited below, so the next
        // start meets what a dead copy left and not a live one.
        PressivaLaunches::wait_for_window(x, killed);
        kill(killed.pid(), SIGKILL);
        ASSERT_TRUE(killed.wait_for_exit(EXIT_TIMEOUT));
    }
    // What an interrupted save leaves beside the file, and files that only look alike.
    const auto folder = launches_.data_folder();
    // Only the first name has the form that is cleared: "profiles.json." and six letters or
    // digits. "keep" has four, "abcdefg" has seven, and the last belongs to another file.
    for (const char* name : {"profiles.json.aB3xY9", "profiles.json.keep", "profiles.json.abcdefg",
                             "notes.json.aB3xY9"}) {
        std::ofstream(folder / name) << "x";
    }

    ChildProcess next(launches_.options({}));
    PressivaLaunches::wait_for_window(x, next);
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles.json.aB3xY9"));
    for (const char* kept : {"profiles.json.keep", "profiles.json.abcdefg", "notes.json.aB3xY9"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    }
}

} // namespace
} // namespace pressiva::e2e
