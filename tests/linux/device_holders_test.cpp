#include "keyboard/linux/device_holders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

constexpr pid_t SELF = 200;
const std::string NODE = "/dev/input/event7";

// A scratch folder standing in for /proc: process folders whose "fd" folders hold links to the
// files the process has open, as the kernel shows them.
class DeviceHoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pressiva-proc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        proc = pattern;
        std::filesystem::create_directories(proc + "/self/fd"); // not a process folder
        std::filesystem::create_symlink(NODE, proc + "/self/fd/3");
    }
    void TearDown() override { std::filesystem::remove_all(proc); }

    void open_in(pid_t pid, int fd, const std::string& file) const {
        const std::string folder = proc + "/" + std::to_string(pid) + "/fd";
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(file, folder + "/" + std::to_string(fd));
    }

    bool held(uid_t user = ::getuid()) const {
        return held_open_by_another_process(proc, NODE, SELF, user);
    }

    std::string proc;
};

TEST_F(DeviceHoldersTest, OnlyAnotherProcessOfTheUserHoldingTheNodeCounts) {
    open_in(SELF, 5, NODE); // this process's own reader of the keyboards
    open_in(300, 0, "/dev/null");
    open_in(300, 9, "/dev/input/event70");
    EXPECT_FALSE(held());

    open_in(400, 12, NODE); // the compositor
    EXPECT_TRUE(held());
    // A process of another user, which this one may not look into anyway, is not its desktop.
    EXPECT_FALSE(held(::getuid() + 1));
}

TEST(DeviceHolders, NoProcessFolderMeansNoHolder) {
    EXPECT_FALSE(held_open_by_another_process("/nonexistent/proc", NODE, SELF, ::getuid()));
}

} // namespace
} // namespace pressiva::keyboard::linux_input
