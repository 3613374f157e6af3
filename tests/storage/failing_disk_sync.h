#pragma once

// While a FailingDiskSync lives, every fdatasync() of this test program fails with EIO, as a
// disk that cannot store the data reports it. The program's own fdatasync stands in for the C
// library's (failing_disk_sync.cpp).
namespace pressiva::storage::testing {

class FailingDiskSync {
public:
    FailingDiskSync();
    ~FailingDiskSync();
    FailingDiskSync(const FailingDiskSync&) = delete;
    FailingDiskSync& operator=(const FailingDiskSync&) = delete;
};

} // namespace pressiva::storage::testing
