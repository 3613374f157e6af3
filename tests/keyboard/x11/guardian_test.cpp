// The guardian against a real X server: keys held by a process that dies go up, its spare
// keycodes are emptied, and a guardian that is missing or goes away never stops a key press.

#include "holding_process.h"
#include "keyboard/x11/x11_keyboard.h"
#include "keymap_tools.h"
#include "scratch_x_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/x_key_recorder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace pressiva::keyboard::x11 {
namespace {

using namespace std::chrono_literals;
using test_support::HoldingProcess;
using test_support::KeymapSnapshot;
using test_support::RecordedKeyEvent;
using test_support::XKeyRecorder;

constexpr std::chrono::seconds EVENT_TIMEOUT{10};
constexpr std::chrono::seconds END_TIMEOUT{10};
// Long enough for a stray event (a press by the guardian, a second release) to show.
constexpr std::chrono::milliseconds QUIET_PERIOD_MS{300};

// Key events by keycode, as "down up ": a keycode that was bound only for a press has no name
// left by the time the recorder reads its release.
std::map<unsigned, std::string> by_keycode(const std::vector<RecordedKeyEvent>& events) {
    std::map<unsigned, std::string> keycodes;
    for (const RecordedKeyEvent& event : events) {
        keycodes[event.keycode] += event.down ? "down " : "up ";
    }
    return keycodes;
}

struct EndCase {
    const char* name;
    int signal; // 0: the process ends by itself, through exit()
    const char* ending;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldKeysOfAnEndingProcess : public testing::TestWithParam<EndCase> {};

// "ß" is not on Xvfb's keymap: it is held on a spare keycode, bound for the press.
TEST_P(HeldKeysOfAnEndingProcess, GoUpAndTheKeymapIsLeftAsItWas) {
    const EndCase& c = GetParam();
    const KeymapSnapshot before = KeymapSnapshot::read();
    XKeyRecorder recorder; // another X client, with the focus
    HoldingProcess holder(PRESSIVA_GUARDIAN_EXE, {"a", "ß"});
    std::vector<RecordedKeyEvent> events = recorder.collect(2, EVENT_TIMEOUT);
    ASSERT_EQ(events.size(), 2u);
    ASSERT_NE(KeymapSnapshot::read(), before) << "ß was not bound to a spare keycode";

    if (c.signal != 0) {
        ASSERT_EQ(kill(holder.pid(), c.signal), 0);
    } else {
        holder.ask_to_exit();
    }
    EXPECT_EQ(holder.wait_for_end(END_TIMEOUT), c.ending);
    // The guardian ends once its clean-up is done, and never later than that. Told goodbye, it
    // ends at once, and its parent may have waited for it.
    const std::optional<std::string> guardian = HoldingProcess::wait_for_orphan(END_TIMEOUT);
    ASSERT_TRUE(guardian) << "the guardian still runs";
    if (c.signal != 0) {
        EXPECT_EQ(*guardian, "exit 0") << "the guardian";
    }

    const std::vector<RecordedKeyEvent> ups = recorder.collect(2, EVENT_TIMEOUT);
    events.insert(events.end(), ups.begin(), ups.end());
    const std::map<unsigned, std::string> keycodes = by_keycode(events);
    EXPECT_EQ(keycodes.size(), 2u);
    for (const auto& [keycode, sequence] : keycodes) {
        EXPECT_EQ(sequence, "down up ") << "keycode " << keycode;
    }
    const std::optional<RecordedKeyEvent> stray = recorder.next_event(QUIET_PERIOD_MS);
    EXPECT_FALSE(stray) << "unexpected " << test_support::format_event_line(*stray);
    EXPECT_FALSE(test_support::any_key_down());
    EXPECT_EQ(KeymapSnapshot::read(), before);
}

INSTANTIATE_TEST_SUITE_P(Endings, HeldKeysOfAnEndingProcess,
                         testing::Values(EndCase{"SIGKILL", SIGKILL, "signal 9"},
                                         EndCase{"SIGSEGV", SIGSEGV, "signal 11"},
                                         EndCase{"SIGABRT", SIGABRT, "signal 6"},
                                         EndCase{"exit", 0, "exit 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The X server goes away (the session ends, the server crashes) while the process is inside a
// call on its connection: Xlib then ends the process with exit() from within that call, and
// the process must end there, not wait in its exit handler for the connection it is using.
TEST(HeldKeysOfAProcessWhoseXServerGoesAway, DoNotKeepItFromEnding) {
    auto server = std::make_unique<test_support::ScratchXServer>(std::vector<std::string>{});
    std::unique_ptr<HoldingProcess> holder;
    {
        const test_support::ScopedEnv display("DISPLAY", server->display_name());
        holder = std::make_unique<HoldingProcess>(PRESSIVA_GUARDIAN_EXE,
                                                  std::vector<std::string>{"a"}, true);
    }
    server.reset();
    // Xlib's own ending for a broken connection.
    EXPECT_EQ(holder->wait_for_end(END_TIMEOUT), "exit 1");
    // Its guardian finds the server gone as well and ends.
    EXPECT_TRUE(HoldingProcess::wait_for_orphan(END_TIMEOUT)) << "the guardian still runs";
}

// A folder of the test's own that holds executable shell scripts.
class ScriptFolder {
public:
    const std::filesystem::path& path() const { return folder_.path(); }

    // An executable shell script `name` with `body`.
    std::filesystem::path script(const std::string& name, const std::string& body) const {
        const std::filesystem::path file = folder_.path() / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }

private:
    test_support::TempDir folder_{"pressiva-guardian"};
};

class X11GuardianTest : public testing::Test {
protected:
    // Presses and releases "a" and checks that another client received both.
    void expect_tap_arrives(Keyboard& keyboard) {
        keyboard.press(keyboard.resolve("a"));
        keyboard.release(keyboard.resolve("a"));
        const std::vector<RecordedKeyEvent> events = recorder.collect(2, EVENT_TIMEOUT);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_TRUE(events[0].down);
        EXPECT_FALSE(events[1].down);
    }

    XKeyRecorder recorder;
    ScriptFolder folder;
};

const std::string NOTICE_START = "Pressiva's guardian, which lets go of held keys if Pressiva is "
                                 "killed or crashes, is not running (";
const std::string NOTICE_END =
    "). Keys are pressed as usual, but one held down at such a moment may stay down.";

TEST_F(X11GuardianTest, OneThatCannotStartIsReportedOnceAndKeysStillPress) {
    struct Case {
        std::filesystem::path program;
        std::string why;
    };
    const Case cases[] = {
        {"/nonexistent/pressiva-guardian",
         "/nonexistent/pressiva-guardian: No such file or directory"},
        {folder.script("quits", "exit 1\n"), "it ended as soon as it started"},
        {folder.script("refuses", "echo 'error it cannot open the X display' >&3\n"),
         "it cannot open the X display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        X11Keyboard keyboard({}, c.program);
        expect_tap_arrives(keyboard); // before the run: the first key-down starts it
        EXPECT_EQ(keyboard.protect_held_keys(), NOTICE_START + c.why + NOTICE_END);
        expect_tap_arrives(keyboard);
        EXPECT_EQ(keyboard.protect_held_keys(), "") << "reported twice";
        expect_tap_arrives(keyboard);
    }
}

// A guardian that says it is ready and leaves at once, noting each start.
TEST_F(X11GuardianTest, OneThatEndsIsReplacedByTheNextRunAndKeysPressMeanwhile) {
    const std::filesystem::path starts = folder.path() / "starts";
    const std::filesystem::path program =
        folder.script("leaves", "echo start >> '" + starts.string() + "'\necho ready >&3\n");
    const auto started = [&] {
        std::ifstream file(starts);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    X11Keyboard keyboard({}, program);
    EXPECT_EQ(keyboard.protect_held_keys(), "");
    expect_tap_arrives(keyboard);
    // Each run's protection looks whether the guardian is still there; once it has ended, it
    // starts another, without a notice.
    for (int run = 0; started() != "start\nstart\n" && run < 1000; ++run) {
        EXPECT_EQ(keyboard.protect_held_keys(), "");
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(started(), "start\nstart\n");
    expect_tap_arrives(keyboard);
}

} // namespace
} // namespace pressiva::keyboard::x11
