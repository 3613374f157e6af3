// Signals that ask the program to end (a logout sends them) end it as a close request does,
// even in the middle of a press: no key is left held down, a keycode borrowed for a character
// that the keymap lacks is given back, the profiles file stays as it was, and the exit status
// is 0.

#include "pressiva_launch.h"
#include "support/x_key_recorder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace pressiva::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto FOCUS_SETTLE = milliseconds(300);
constexpr auto PRESS_TIMEOUT = milliseconds(15000);
constexpr auto EXIT_TIMEOUT = milliseconds(3000);
// The Xvfb keymap has no key for this character, so each press borrows a spare keycode.
const char* const BORROWED_KEYSYM = "udiaeresis";

const char* const PROFILES = R"({
  "active": "Umlaut",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "Umlaut": {"name": "Umlaut", "keys": ["ü"], "stop_key": "f12", "interval_mode": "fixed",
               "interval_fixed": 1}
  }
})";

struct SignalCase {
    int number;
    const char* name;
};

void PrintTo(const SignalCase& signal_case, std::ostream* out) {
    *out << signal_case.name;
}

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, DuringAPressReleasesTheKeyAndExitsWithZero) {
    XTestDisplay x;
    ASSERT_FALSE(x.keymap_has(BORROWED_KEYSYM)) << "the test needs a keymap without the key";
    PressivaLaunches launches;
    launches.write_profiles(PROFILES);
    ChildProcess program(launches.options({"--start"}));
    PressivaLaunches::wait_for_window(x, program);
    std::this_thread::sleep_for(FOCUS_SETTLE);
    test_support::XKeyRecorder recorder;

    // Wait for a press whose key is still down when looked at, then signal at once.
    const auto deadline = Clock::now() + PRESS_TIMEOUT;
    bool signalled = false;
    std::string file_before;
    while (!signalled && Clock::now() < deadline) {
        const auto event =
            recorder.next_event(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
        ASSERT_TRUE(event) << "no press arrived";
        if (!event->down || event->keysym_name != BORROWED_KEYSYM) {
            continue;
        }
        file_before = launches.read_profiles();
        if (x.any_key_down() && x.keymap_has(BORROWED_KEYSYM)) {
            ASSERT_EQ(kill(program.pid(), GetParam().number), 0);
            signalled = true;
        }
    }
    ASSERT_TRUE(signalled) << "no press was caught while its key was down";

    const auto status = program.wait_for_exit(EXIT_TIMEOUT);
    ASSERT_TRUE(status) << "the program still runs after " << GetParam().name;
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(x.any_key_down()) << "a key stays held after " << GetParam().name;
    EXPECT_FALSE(x.keymap_has(BORROWED_KEYSYM)) << "the borrowed keycode was not given back";
    EXPECT_EQ(launches.read_profiles(), file_before);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGQUIT, "SIGQUIT"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pressiva::e2e
