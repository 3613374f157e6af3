#include "keyboard/linux/udev_database.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <thread>

namespace pressiva::keyboard::linux_input {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that an entry written meanwhile is never missed on a busy machine; a wait that
// finds its entry returns long before.
constexpr auto GENEROUS = 20s;
// For the waits that are meant to give up.
constexpr auto SHORT = 50ms;

// A scratch folder standing in for udev's database.
class UdevDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pressiva-udev-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        if (writer.joinable()) {
            writer.join();
        }
        std::filesystem::remove_all(directory);
    }

    // Writes `name` as udev does: under a temporary name, then renamed into place.
    void write_entry(const std::string& name) const {
        const std::filesystem::path temporary = directory + "/.#" + name + "XXXX";
        std::ofstream(temporary) << "I:1234\nG:seat\n";
        std::filesystem::rename(temporary, directory + "/" + name);
    }

    std::string directory;
    std::thread writer;
};

TEST_F(UdevDatabaseTest, AnEntryAlreadyWrittenIsFoundAtOnce) {
    write_entry("c13:68");
    EXPECT_TRUE(wait_for_udev_entry(directory, "c13:68", Clock::now() + GENEROUS));
}

TEST_F(UdevDatabaseTest, AnEntryWrittenDuringTheWaitEndsIt) {
    // The writer goes after other devices' entries, as udev handles several devices at once.
    writer = std::thread([this] {
        std::this_thread::sleep_for(SHORT);
        write_entry("c13:67");
        write_entry("c13:68");
    });
    EXPECT_TRUE(wait_for_udev_entry(directory, "c13:68", Clock::now() + GENEROUS));
}

TEST_F(UdevDatabaseTest, WithoutTheEntryTheWaitGivesUpAtTheDeadline) {
    write_entry("c13:67");
    const auto deadline = Clock::now() + SHORT;
    EXPECT_FALSE(wait_for_udev_entry(directory, "c13:68", deadline));
    EXPECT_GE(Clock::now(), deadline);
    // No udev database at all: nothing can tell, so the wait takes all its time too.
    const auto no_folder_deadline = Clock::now() + SHORT;
    EXPECT_FALSE(wait_for_udev_entry(directory + "/missing", "c13:68", no_folder_deadline));
    EXPECT_GE(Clock::now(), no_folder_deadline);
}

TEST(UdevEntryName, IsTheCharacterDevicesNumber) {
    EXPECT_EQ(udev_entry_name(makedev(13, 68)), "c13:68");
    EXPECT_EQ(udev_entry_name(makedev(10, 223)), "c10:223");
}

} // namespace
} // namespace pressiva::keyboard::linux_input
