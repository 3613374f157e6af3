#include "failing_disk_sync.h"

#include <atomic>
#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace pressiva::storage::testing {
namespace {

std::atomic<bool> sync_fails{false};

} // namespace

FailingDiskSync::FailingDiskSync() {
    sync_fails = true;
}

FailingDiskSync::~FailingDiskSync() {
    sync_fails = false;
}

} // namespace pressiva::storage::testing

// Linked into the test program, this definition comes before the C library's.
extern "C" int fdatasync(int fd) {
    if (pressiva::storage::testing::sync_fails) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}
