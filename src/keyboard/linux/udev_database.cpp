#include "keyboard/linux/udev_database.h"

#include <array>
#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace pressiva::keyboard::linux_input {
namespace {

// Enough for many inotify events at once; each is a header and a short name.
constexpr std::size_t INOTIFY_BUFFER_BYTES = 4096;

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Reads the pending notifications, so that the descriptor is readable again only for new ones.
void drain(int inotify) {
    alignas(inotify_event) std::array<char, INOTIFY_BUFFER_BYTES> buffer{};
    while (::read(inotify, buffer.data(), buffer.size()) > 0) {
    }
}

} // namespace

std::string udev_entry_name(dev_t device) {
    return "c" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

UdevEntryWatch::UdevEntryWatch(const std::string& directory, std::string name)
    : name_(std::move(name)), path_(directory + "/" + name_),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Watch first, then look: an entry written in between is seen by one or the other. udev
    // writes it under another name and renames it into place.
    if (inotify_ &&
        inotify_add_watch(inotify_.get(), directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        inotify_.reset();
    }
    found_ = !name_.empty() && exists(path_);
}

bool UdevEntryWatch::found() {
    if (inotify_) {
        drain(inotify_.get());
    }
    found_ = found_ || (!name_.empty() && exists(path_));
    return found_;
}

} // namespace pressiva::keyboard::linux_input
