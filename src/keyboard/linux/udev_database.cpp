#include "keyboard/linux/udev_database.h"

#include "keyboard/linux/file_descriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

// Enough for many inotify events at once; each is a header and a short name.
constexpr std::size_t INOTIFY_BUFFER_BYTES = 4096;

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(deadline - steady_clock::now());
    return static_cast<int>(std::clamp<milliseconds::rep>(left.count(), 0, 60'000));
}

// Drains the pending events; true when one of them is about `name`.
bool names_entry(int inotify, const std::string& name) {
    alignas(inotify_event) std::array<char, INOTIFY_BUFFER_BYTES> buffer{};
    bool seen = false;
    for (;;) {
        const ssize_t length = ::read(inotify, buffer.data(), buffer.size());
        if (length <= 0) {
            return seen;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            seen = seen || (event->len > 0 && name == event->name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

std::string udev_entry_name(dev_t device) {
    return "c" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

bool wait_for_udev_entry(const std::string& directory, const std::string& name,
                         std::chrono::steady_clock::time_point deadline) {
    const std::string path = directory + "/" + name;
    const FileDescriptor inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // Watch first, then look: an entry written in between is seen by one or the other. udev
    // writes it under another name and renames it into place.
    if (!inotify ||
        inotify_add_watch(inotify.get(), directory.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        std::this_thread::sleep_until(deadline);
        return exists(path);
    }
    while (!exists(path)) {
        pollfd wait{inotify.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, milliseconds_until(deadline));
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_until(deadline);
            return exists(path);
        }
        if (ready > 0 && names_entry(inotify.get(), name)) {
            return true;
        }
        if (ready == 0 && std::chrono::steady_clock::now() >= deadline) {
            return exists(path);
        }
    }
    return true;
}

} // namespace pressiva::keyboard::linux_input
