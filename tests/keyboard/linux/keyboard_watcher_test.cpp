/*
 * Runs a KeyboardWatcher on a scratch folder and checks which keyboards it reads, which keys it
 * sees held and when it reports a change. A test plans a device with prepare or deny and creates
 * its node; the watcher then calls open, which builds the device from the plan. Changes come back
 * through a counter that the test waits on. The test and the watcher's callbacks share the plans,
 * the counter and the pipe ends, all under one mutex.
 */
#include "keyboard/linux/keyboard_watcher.h"
#include "memory_devices.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

// Generous: a watcher reacts within microseconds; the bound only keeps a broken one from
// hanging the suite.
constexpr auto CHANGE_TIMEOUT = std::chrono::seconds(10);

// A scratch folder standing in for /dev/input. Its "event" files are plain files: the opener
// below makes a device in memory for each, with one end of a pipe as the file to wait on, so
// that closing the other end unplugs it.
class KeyboardWatcherTest : public ::testing::Test {
protected:
    // Ends the watcher while the members its callbacks use still exist. The mutex, plans and
    // counter are declared after it and would otherwise be destroyed first.
    void TearDown() override { watcher.reset(); }

    // What the device at `name` will be once the watcher opens it.
    void prepare(const std::string& name, std::initializer_list<EvdevCode> keys,
                 std::initializer_list<EvdevCode> down) {
        const std::lock_guard lock(mutex);
        plans[directory + "/" + name] = {keys, down, 0};
    }
    void deny(const std::string& name) {
        const std::lock_guard lock(mutex);
        plans[directory + "/" + name] = {{}, {}, EACCES};
    }
    // Call prepare or deny first: the new file makes a running watcher open it, and without a plan
    // open answers ENOENT.
    void create_node(const std::string& name) { std::ofstream(directory + "/" + name).put('\n'); }

    void start() {
        watcher = std::make_unique<KeyboardWatcher>(
            directory, [this](const std::string& path) { return open(path); },
            [this] {
                const std::lock_guard lock(mutex);
                ++changes;
                changed.notify_all();
            });
    }

    // Waits until the watcher reported a change after `seen` earlier ones.
    bool wait_for_change(int seen) {
        // Waiting on the count, not on the signal, catches a change that came before the wait:
        // with seen 0 and changes already 1 it returns true at once. False means the timeout ran
        // out.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, CHANGE_TIMEOUT, [&] { return changes > seen; });
    }
    int change_count() {
        const std::lock_guard lock(mutex);
        return changes;
    }

    void unplug(const std::string& name) {
        const std::lock_guard lock(mutex);
        write_ends.erase(directory + "/" + name);
    }

    // Needs start() first; until then watcher is null.
    bool held(EvdevCode code) const { return watcher->held_keys()->any_down({code}); }

    test_support::TempDir folder{"pressiva-input"};
    std::string directory = folder.str();
    std::unique_ptr<KeyboardWatcher> watcher;

private:
    struct Plan {
        std::vector<EvdevCode> keys;
        std::vector<EvdevCode> down;
        // An errno value; any but 0 makes open fail with it and ignore the keys.
        int error = 0;
    };

    OpenedDevice open(const std::string& path) {
        const std::lock_guard lock(mutex);
        const auto plan = plans.find(path);
        OpenedDevice opened;
        if (plan == plans.end()) {
            opened.error = ENOENT;
            return opened;
        }
        if (plan->second.error != 0) {
            opened.error = plan->second.error;
            return opened;
        }
        int ends[2] = {-1, -1};
        // EXPECT, because a fatal ASSERT can only be used in a function returning void, and this
        // one returns a device.
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        opened.fd = FileDescriptor(ends[0]);
        write_ends[path] = FileDescriptor(ends[1]);
        opened.device = memory_device({});
        for (const EvdevCode code : plan->second.keys) {
            libevdev_enable_event_code(opened.device.get(), EV_KEY, code, nullptr);
        }
        // Comes after the keys are enabled, because libevdev keeps no value for a key the device
        // lacks.
        for (const EvdevCode code : plan->second.down) {
            set_key(opened.device, code, true);
        }
        return opened;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    std::map<std::string, Plan> plans;
    std::map<std::string, FileDescriptor> write_ends;
};

TEST_F(KeyboardWatcherTest, ReadsTheKeyboardsPresentAtTheStart) {
    prepare("event0", {KEY_A, KEY_F12}, {KEY_F12});
    prepare("event1", {BTN_LEFT}, {}); // a mouse: not read
    create_node("event0");
    create_node("event1");
    create_node("mouse0"); // not an event node
    // Nothing is waited for afterwards, so the constructor must already have read the nodes that
    // are there.
    start();
    EXPECT_TRUE(watcher->reads_a_keyboard());
    EXPECT_FALSE(watcher->was_denied());
    EXPECT_TRUE(held(KEY_F12));
    EXPECT_FALSE(held(KEY_A));
}

TEST_F(KeyboardWatcherTest, FollowsKeyboardsPluggedInAndOutLater) {
    start();
    EXPECT_FALSE(watcher->reads_a_keyboard());

    prepare("event4", {KEY_F12}, {KEY_F12});
    // Taken before the node exists. Read later, it might already include the change, and the wait
    // would run into its timeout.
    int seen = change_count();
    create_node("event4");
    ASSERT_TRUE(wait_for_change(seen));
    EXPECT_TRUE(watcher->reads_a_keyboard());
    EXPECT_TRUE(held(KEY_F12));

    seen = change_count();
    unplug("event4");
    ASSERT_TRUE(wait_for_change(seen));
    EXPECT_FALSE(watcher->reads_a_keyboard());
    EXPECT_FALSE(held(KEY_F12));
}

TEST_F(KeyboardWatcherTest, TellsWhenANodeMayNotBeRead) {
    deny("event0");
    create_node("event0");
    start();
    EXPECT_FALSE(watcher->reads_a_keyboard());
    EXPECT_TRUE(watcher->was_denied());
}

TEST(OpenEvdevDevice, GivesTheReasonWhenAFileIsNoInputDevice) {
    const OpenedDevice missing = open_evdev_device("/nonexistent/event0");
    EXPECT_EQ(missing.error, ENOENT);
    // /dev/null exists but is no evdev device; whatever the error, neither the device nor the
    // descriptor may be left set.
    const OpenedDevice not_evdev = open_evdev_device("/dev/null");
    EXPECT_NE(not_evdev.error, 0);
    EXPECT_FALSE(not_evdev.device);
    EXPECT_FALSE(not_evdev.fd);
}

TEST(KeyboardWatcher, AMissingFolderMeansNoKeyboards) {
    // A missing folder must neither throw nor look like a lack of permission.
    const KeyboardWatcher watcher("/nonexistent/pressiva-input", open_evdev_device, {});
    EXPECT_FALSE(watcher.reads_a_keyboard());
    EXPECT_FALSE(watcher.was_denied());
}

} // namespace
} // namespace pressiva::keyboard::linux_input
