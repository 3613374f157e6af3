// Signals that ask the program to end (a logout sends them) end it as a close request does,
// even in the middle of a press: no key is left held down, a keycode borrowed for a character
// that the keymap lacks is given back, the profiles file stays as it was, and the exit status
// is 0. Signals that end it at once (SIGKILL, a crash) leave the same to its guardian.

#include "pressiva_launch.h"
#include "support/x_key_recorder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace pressiva::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto FOCUS_SETTLE = milliseconds(300);
constexpr auto PRESS_TIMEOUT = milliseconds(15000);
constexpr auto EXIT_TIMEOUT = milliseconds(3000);
// The guardian's clean-up follows the end of the program; waited for, not timed.
constexpr auto CLEAN_UP_TIMEOUT = milliseconds(10000);
constexpr auto CLEAN_UP_POLL = milliseconds(5);
// Long enough for a close request to have ended the program, had it been one.
constexpr auto IGNORED_SIGNAL_WAIT = milliseconds(1500);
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

// Launches the program on the "Umlaut" profile and sends the case's signal while one of its
// presses holds the borrowed key down.
class SignalDuringAPress : public ::testing::TestWithParam<SignalCase> {
protected:
    void launch_and_signal() {
        ASSERT_FALSE(x.keymap_has(BORROWED_KEYSYM)) << "the test needs a keymap without the key";
        launches.write_profiles(PROFILES);
        program.emplace(launches.options({"--start"}));
        PressivaLaunches::wait_for_window(x, *program);
        std::this_thread::sleep_for(FOCUS_SETTLE);
        test_support::XKeyRecorder recorder;

        // Wait for a press whose key is still down when looked at, then signal at once.
        const auto deadline = Clock::now() + PRESS_TIMEOUT;
        bool signalled = false;
        while (!signalled && Clock::now() < deadline) {
            const auto event = recorder.next_event(
                std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
            ASSERT_TRUE(event) << "no press arrived";
            if (!event->down || event->keysym_name != BORROWED_KEYSYM) {
                continue;
            }
            file_before = launches.read_profiles();
            if (x.any_key_down() && x.keymap_has(BORROWED_KEYSYM)) {
                ASSERT_EQ(kill(program->pid(), GetParam().number), 0);
                signalled = true;
            }
        }
        ASSERT_TRUE(signalled) << "no press was caught while its key was down";
    }

    XTestDisplay x;
    PressivaLaunches launches;
    std::optional<ChildProcess> program;
    std::string file_before;
};

class EndingSignal : public SignalDuringAPress {};

TEST_P(EndingSignal, DuringAPressReleasesTheKeyAndExitsWithZero) {
    launch_and_signal();
    if (HasFatalFailure()) {
        return;
    }
    const auto status = program->wait_for_exit(EXIT_TIMEOUT);
    ASSERT_TRUE(status) << "the program still runs after " << GetParam().name;
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(x.any_key_down()) << "a key stays held after " << GetParam().name;
    EXPECT_FALSE(x.keymap_has(BORROWED_KEYSYM)) << "the borrowed keycode was not given back";
    EXPECT_EQ(launches.read_profiles(), file_before);
}

// Signals whose default is to end the process and that come from outside are close requests
// too; SIGRTMIN stands for the real-time signals.
INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignal,
    ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"},
                      SignalCase{SIGHUP, "SIGHUP"}, SignalCase{SIGQUIT, "SIGQUIT"},
                      SignalCase{SIGUSR1, "SIGUSR1"}, SignalCase{SIGUSR2, "SIGUSR2"},
                      SignalCase{SIGALRM, "SIGALRM"}, SignalCase{SIGPIPE, "SIGPIPE"},
                      SignalCase{SIGXCPU, "SIGXCPU"}, SignalCase{SIGRTMIN, "SIGRTMIN"}),
    [](const auto& info) { return std::string(info.param.name); });

// SIGKILL cannot be caught, and after a fault nothing in the process can be trusted: the
// program dies at once, and its guardian lets go of the key and gives the keycode back.
class DyingSignal : public SignalDuringAPress {};

TEST_P(DyingSignal, DuringAPressTheGuardianReleasesTheKeyAndGivesBackTheKeycode) {
    launch_and_signal();
    if (HasFatalFailure()) {
        return;
    }
    const auto status = program->wait_for_exit(EXIT_TIMEOUT);
    ASSERT_TRUE(status) << "the program still runs after " << GetParam().name;
    EXPECT_EQ(*status, 128 + GetParam().number);
    const auto deadline = Clock::now() + CLEAN_UP_TIMEOUT;
    while ((x.any_key_down() || x.keymap_has(BORROWED_KEYSYM)) && Clock::now() < deadline) {
        std::this_thread::sleep_for(CLEAN_UP_POLL);
    }
    EXPECT_FALSE(x.any_key_down()) << "a key stays held after " << GetParam().name;
    EXPECT_FALSE(x.keymap_has(BORROWED_KEYSYM)) << "the borrowed keycode was not given back";
    EXPECT_EQ(launches.read_profiles(), file_before);
}

INSTANTIATE_TEST_SUITE_P(Signals, DyingSignal,
                         ::testing::Values(SignalCase{SIGKILL, "SIGKILL"},
                                           SignalCase{SIGSEGV, "SIGSEGV"},
                                           SignalCase{SIGABRT, "SIGABRT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal that the program was started with ignored (nohup, a shell's trap '') stays so.
TEST(IgnoredSignal, StaysIgnored) {
    XTestDisplay x;
    PressivaLaunches launches;
    ChildProcess::Options options = launches.options({});
    options.argv.insert(options.argv.begin(),
                        {"/bin/sh", "-c", "trap '' USR1; exec \"$0\" \"$@\""});
    ChildProcess program(options);
    PressivaLaunches::wait_for_window(x, program);

    ASSERT_EQ(kill(program.pid(), SIGUSR1), 0);
    EXPECT_FALSE(program.wait_for_exit(IGNORED_SIGNAL_WAIT)) << "ended by an ignored SIGUSR1";
    ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.wait_for_exit(EXIT_TIMEOUT), 0);
}

} // namespace
} // namespace pressiva::e2e
