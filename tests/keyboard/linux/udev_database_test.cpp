/*
 * Checks how a device number becomes the name of its udev entry, and how a watch notices that
 * entry appearing. The tests write entries into a scratch folder, see whether the watch's
 * descriptor has become readable, and then call found(), which also reads the waiting
 * notifications.
 */
#include "keyboard/linux/udev_database.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/sysmacros.h>

namespace pressiva::keyboard::linux_input {
namespace {

TEST(UdevEntryName, IsTheCharacterDevicesNumber) {
    EXPECT_EQ(udev_entry_name(makedev(13, 68)), "c13:68");
    EXPECT_EQ(udev_entry_name(makedev(10, 223)), "c10:223");
}

// A scratch folder standing in for udev's database.
class UdevEntryWatchTest : public ::testing::Test {
protected:
    // Writes `name` as udev does: under a temporary name, then renamed into place.
    void write_entry(const std::string& name) const {
        const std::filesystem::path temporary = directory + "/.#" + name + "XXXX";
        // The stream is a temporary, closed at the end of this statement, so the text is complete
        // before the rename shows it.
        std::ofstream(temporary) << "I:1234\nG:seat\n";
        std::filesystem::rename(temporary, directory + "/" + name);
    }

    static bool readable(int fd) {
        // A timeout of 0 makes poll report only what is already waiting, so a quiet descriptor
        // gives false at once.
        pollfd wait{fd, POLLIN, 0};
        return ::poll(&wait, 1, 0) == 1;
    }

    // Must stay declared before `directory`, which is initialized from it.
    test_support::TempDir folder{"pressiva-udev"};
    std::string directory = folder.str();
};

TEST_F(UdevEntryWatchTest, FindsTheEntryWrittenBeforeOrAfterItBeganAndNoOther) {
    write_entry("c13:60");
    UdevEntryWatch earlier(directory, "c13:60");
    UdevEntryWatch later(directory, "c13:68");
    EXPECT_TRUE(earlier.found());
    EXPECT_FALSE(later.found());

    // Another device's entry wakes the descriptor too, so being readable does not mean found.
    write_entry("c13:67");
    ASSERT_TRUE(readable(later.fd()));
    EXPECT_FALSE(later.found());
    EXPECT_FALSE(readable(later.fd())) << "the notifications were not read";

    write_entry("c13:68");
    ASSERT_TRUE(readable(later.fd()));
    EXPECT_TRUE(later.found());
}

TEST_F(UdevEntryWatchTest, WithoutTheFolderThereIsNothingToWatchOrFind) {
    UdevEntryWatch watch(directory + "/missing", "c13:68");
    // poll skips a negative descriptor, so -1 can be put in a poll set without harm.
    EXPECT_EQ(watch.fd(), -1);
    EXPECT_FALSE(watch.found());
}

} // namespace
} // namespace pressiva::keyboard::linux_input
