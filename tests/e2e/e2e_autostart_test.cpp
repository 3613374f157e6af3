// The whole program under X: a profile marked for auto-start runs by itself, its key events
// reach another X client in order and about a second apart, the stop key ends the run, and a
// close request ends the process with no key left held down.

#include "child_process.h"
#include "support/temp_dir.h"
#include "support/x_key_recorder.h"
#include "x_test_display.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pressiva::e2e {

using test_support::TempDir;
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto WINDOW_TIMEOUT = milliseconds(10000);
constexpr auto FOCUS_SETTLE = milliseconds(300);
constexpr auto PRESSES_TIMEOUT = milliseconds(15000);
constexpr auto STOP_SEEN_TIMEOUT = milliseconds(3000);
constexpr auto QUIET_AFTER_STOP = milliseconds(3000);
constexpr auto EXIT_TIMEOUT = milliseconds(1000);
constexpr auto PIXEL_POLL_INTERVAL = milliseconds(5);
constexpr double MIN_SANE_GAP_S = 0.5;
constexpr double MAX_SANE_GAP_S = 5.0;
constexpr std::size_t PRESSES_TO_RECORD = 4;

// The header band holds the status pill, whose background is this green during a run.
constexpr int HEADER_HEIGHT_PX = 82;
constexpr std::uint32_t RUNNING_GREEN_RGB = 0x1f8b4c;

const char* const AUTOSTART_PROFILES = R"({
  "active": "E2E",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "E2E": {
      "name": "E2E",
      "keys": ["e", "space"],
      "stop_key": "f12",
      "interval_mode": "fixed",
      "interval_fixed": 1,
      "interval_min": 10,
      "interval_max": 18,
      "smart_base": 13,
      "smart_jitter_pct": 12,
      "auto_start": true,
      "note": "only a save replaces the object and drops this member"
    }
  }
})";

using test_support::RecordedKeyEvent;
using test_support::XKeyRecorder;

bool is_sequence_key(const RecordedKeyEvent& event) {
    return event.keysym_name == "e" || event.keysym_name == "space";
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class AutostartRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto profile_dir = appdata_.path() / "Pressiva";
        std::filesystem::create_directories(profile_dir);
        std::ofstream(profile_dir / "profiles.json") << AUTOSTART_PROFILES;
    }

    std::filesystem::path profiles_file() const {
        return appdata_.path() / "Pressiva" / "profiles.json";
    }

    ChildProcess::Options program_options() const {
        ChildProcess::Options options;
        options.argv = {PRESSIVA_EXE};
        options.env = {{"APPDATA", appdata_.path().string()}, {"QT_QPA_PLATFORM", "xcb"}};
        options.working_dir = workdir_.path().string();
        return options;
    }

    WindowId wait_for_window(XTestDisplay& x, const ChildProcess& program) {
        const auto deadline = Clock::now() + WINDOW_TIMEOUT;
        while (Clock::now() < deadline) {
            if (const auto window = x.find_window_of(program.pid())) {
                return *window;
            }
            std::this_thread::sleep_for(PIXEL_POLL_INTERVAL);
        }
        throw std::runtime_error("The Pressiva window did not appear");
    }

    // The next press or release of e or space that the recorder saw before `deadline`.
    static std::optional<RecordedKeyEvent> next_sequence_event(XKeyRecorder& recorder,
                                                               Clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            const auto event = recorder.next_event(left);
            if (!event) {
                return std::nullopt;
            }
            if (is_sequence_key(*event)) {
                return event;
            }
        }
    }

    TempDir appdata_;
    TempDir workdir_;
};

TEST_F(AutostartRun, PressesInTurnStopsOnTheStopKeyAndClosesCleanly) {
    XTestDisplay x;
    ChildProcess program(program_options());
    const WindowId window = wait_for_window(x, program);

    // Made after the window is up, so the recorder's window ends up with the focus.
    std::this_thread::sleep_for(FOCUS_SETTLE);
    XKeyRecorder recorder;

    // The presses: e and space in turn, each released again.
    std::vector<RecordedKeyEvent> downs;
    const auto presses_deadline = Clock::now() + PRESSES_TIMEOUT;
    std::optional<RecordedKeyEvent> last;
    while (downs.size() < PRESSES_TO_RECORD) {
        const auto event = next_sequence_event(recorder, presses_deadline);
        ASSERT_TRUE(event) << "only " << downs.size() << " presses arrived";
        if (event->down) {
            ASSERT_TRUE(!last || !last->down) << "two key-downs without a key-up between";
            downs.push_back(*event);
        } else if (last) {
            ASSERT_TRUE(last->down && last->keysym_name == event->keysym_name)
                << "key-up of " << event->keysym_name << " without its key-down";
        }
        last = event;
    }
    const auto up = next_sequence_event(recorder, Clock::now() + milliseconds(1000));
    ASSERT_TRUE(up && !up->down && up->keysym_name == downs.back().keysym_name);

    for (std::size_t i = 1; i < downs.size(); ++i) {
        EXPECT_NE(downs[i].keysym_name, downs[i - 1].keysym_name)
            << "press " << i << " repeats its key";
        const double gap_s =
            static_cast<double>(downs[i].received_ms - downs[i - 1].received_ms) / 1000.0;
        std::printf("press gap %s -> %s: %.3f s\n", downs[i - 1].keysym_name.c_str(),
                    downs[i].keysym_name.c_str(), gap_s);
        EXPECT_GT(gap_s, MIN_SANE_GAP_S);
        EXPECT_LT(gap_s, MAX_SANE_GAP_S);
    }
    ASSERT_GT(x.count_pixels(window, HEADER_HEIGHT_PX, RUNNING_GREEN_RGB), 0U)
        << "the status pill does not show a run";

    // Holding the stop key ends the run: the pill turns grey and no press follows.
    const auto stop_down = Clock::now();
    x.fake_key("F12", true);
    std::optional<double> stop_latency_s;
    while (Clock::now() < stop_down + STOP_SEEN_TIMEOUT) {
        if (x.count_pixels(window, HEADER_HEIGHT_PX, RUNNING_GREEN_RGB) == 0) {
            stop_latency_s = seconds_between(stop_down, Clock::now());
            break;
        }
        std::this_thread::sleep_for(PIXEL_POLL_INTERVAL);
    }
    const auto late_press = [&]() -> std::optional<RecordedKeyEvent> {
        for (;;) {
            const auto event = next_sequence_event(recorder, stop_down + QUIET_AFTER_STOP);
            if (!event || event->down) {
                return event;
            }
        }
    }();
    x.fake_key("F12", false);
    ASSERT_TRUE(stop_latency_s) << "the run did not end while the stop key was held";
    std::printf("stop key to stopped look: %.3f s\n", *stop_latency_s);
    EXPECT_FALSE(late_press) << "a press of " << late_press->keysym_name
                             << " came after the stop key";

    // A close request ends the process promptly and leaves no key held down.
    const auto close_sent = Clock::now();
    x.send_close_request(window);
    const auto status = program.wait_for_exit(EXIT_TIMEOUT);
    ASSERT_TRUE(status) << "the program still runs a second after the close request";
    std::printf("close request to process end: %.3f s\n",
                seconds_between(close_sent, Clock::now()));
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(x.any_key_down());

    // Start saved the form over the stored object, which drops the member a save does not write.
    const auto document = nlohmann::ordered_json::parse(std::ifstream(profiles_file()));
    EXPECT_EQ(document.at("active"), "E2E");
    const auto& saved = document.at("profiles").at("E2E");
    EXPECT_FALSE(saved.contains("note"));
    EXPECT_EQ(saved.at("keys"), nlohmann::ordered_json::array({"e", "space"}));
    EXPECT_EQ(saved.at("interval_fixed"), 1);
    EXPECT_EQ(saved.at("auto_start"), true);
}

} // namespace
} // namespace pressiva::e2e
