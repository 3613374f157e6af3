// A process that dies of a fault ends its guardian's channel at once, not only once its core
// dump is written.

#include "keyboard/guardian/fault_shutdown_unix.h"
#include "support/temp_dir.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace pressiva::keyboard::guardian {
namespace {

// Big enough that writing its core takes far longer than a signal handler and a look at the
// folder it is written to.
constexpr std::size_t DUMPED_BYTES = std::size_t{64} * 1024 * 1024;
// An upper bound only: poll returns as soon as the channel ends, so a passing run does not wait
// this long.
constexpr int END_TIMEOUT_MS = 20000;

// A connected socket pair that owns both descriptors. An end closed early must be set to -1, or
// the destructor would close that number a second time, when it may belong to something else.
struct Channel {
    Channel() {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
            throw std::runtime_error("socketpair failed");
        }
    }
    ~Channel() {
        for (const int end : ends) {
            if (end >= 0) {
                close(end);
            }
        }
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Whether the far end has ended, waiting up to `timeout_ms` for it.
    bool ended(int timeout_ms) {
        pollfd far{ends[1], POLLIN | POLLRDHUP, 0};
        std::array<char, 16> bytes{};
        // Poll also wakes for data, so a read of 0 bytes is what tells the end of the stream. On a
        // timeout the read is skipped, since it would block.
        return poll(&far, 1, timeout_ms) == 1 && read(ends[1], bytes.data(), bytes.size()) == 0;
    }

    std::array<int, 2> ends{-1, -1}; // [0] the process's, [1] the guardian's
};

std::uintmax_t bytes_in(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        total += entry.file_size();
    }
    return total;
}

int terminating_signal(pid_t pid) {
    int status = 0;
    // Returns only once the process is gone, with any core dump finished. A normal exit gives 0,
    // so the children's _exit codes fail a comparison with SIGABRT.
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(FaultShutdown, EndsTheChannelBeforeTheCoreIsWritten) {
    std::ifstream pattern_file("/proc/sys/kernel/core_pattern");
    std::string pattern;
    std::getline(pattern_file, pattern);
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    // A pattern starting with '|' pipes the dump to a program instead of a file, and a hard limit
    // below the dump size would cut the file short.
    if (pattern.starts_with('|') || core.rlim_max < DUMPED_BYTES) {
        GTEST_SKIP() << "core dumps go to a program here, or are limited";
    }
    const test_support::TempDir scratch("pressiva-fault");
    const std::filesystem::path& folder = scratch.path();

    Channel channel;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A process may raise its soft limit up to the hard one without privileges. The change of
        // folder makes a relative core pattern write into the scratch folder.
        core.rlim_cur = core.rlim_max;
        if (chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_CORE, &core) != 0) {
            _exit(2);
        }
        std::vector<char> memory(DUMPED_BYTES);
        std::memset(memory.data(), 1, memory.size());
        const FaultShutdown guard(channel.ends[0]);
        raise(SIGABRT);
        // Reached only if the signal did not end the child; _exit keeps it from running on through
        // the parent's half of the test.
        _exit(3);
    }
    // After the fork both processes hold this end. The parent drops its copy so that the child's
    // is the only one left.
    close(channel.ends[0]);
    channel.ends[0] = -1;

    const bool ended = channel.ended(END_TIMEOUT_MS);
    // Measured before waitpid, which lets the dump finish. With 64 MiB of memory to write, a size
    // under 32 MiB here shows that the channel ended while the dump was still under way.
    const std::uintmax_t written_at_the_end = bytes_in(folder);
    EXPECT_EQ(terminating_signal(pid), SIGABRT);
    const std::uintmax_t written = bytes_in(folder);
    if (written < DUMPED_BYTES) {
        GTEST_SKIP() << "no core was written to the working folder";
    }
    EXPECT_TRUE(ended);
    EXPECT_LT(written_at_the_end, DUMPED_BYTES / 2) << "the channel ended only after the dump";
}

TEST(FaultShutdown, LeavesTheChannelOfTheParentOfAForkedChildAlone) {
    Channel channel;
    // The guard is made before the fork, so the child inherits its signal handling along with the
    // socket. A shutdown done by the child would act on the shared socket and end the parent's
    // channel too.
    const FaultShutdown guard(channel.ends[0]);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        raise(SIGABRT);
        _exit(3);
    }
    EXPECT_EQ(terminating_signal(pid), SIGABRT);
    EXPECT_FALSE(channel.ended(0));
}

} // namespace
} // namespace pressiva::keyboard::guardian
