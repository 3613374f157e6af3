/*
 * Gives a descriptor one owner at a time: a move hands it over and leaves -1 behind, so it is
 * closed once.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace pressiva::keyboard::linux_input {

// A file descriptor that is closed when the object goes; -1 holds nothing.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }

    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Without this check a self-move would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // 0 is a valid descriptor and counts as held.
    explicit operator bool() const { return fd_ >= 0; }

    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Keeps a later reset or the destructor from closing a reused number.
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

} // namespace pressiva::keyboard::linux_input
