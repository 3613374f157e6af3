/*
 * Opens the event nodes of a folder, feeds their key events into a shared EvdevKeyboards and
 * reports changes through a callback. The constructor opens the nodes that already exist and then
 * starts the thread; from then on only that thread opens, reads and removes devices. Its loop
 * sleeps in poll on a wake descriptor, the folder's inotify descriptor and one descriptor for each
 * keyboard. The destructor writes to the wake descriptor and joins the thread before the members
 * it uses go away.
 */
#include "keyboard/linux/keyboard_watcher.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <vector>

namespace pressiva::keyboard::linux_input {
namespace {

constexpr std::string_view EVENT_NODE_PREFIX = "event";
// Enough for many inotify events at once; each is a header and a short name.
constexpr std::size_t INOTIFY_BUFFER_BYTES = 4096;
constexpr int WAIT_FOREVER = -1;

bool is_event_node(std::string_view name) {
    return name.starts_with(EVENT_NODE_PREFIX);
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// A folder that cannot be opened gives an empty list. readdir promises no order, so the names are
// sorted as text: "event10" comes before "event2".
std::vector<std::string> event_nodes_in(const std::string& directory) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
    if (!dir) {
        return names;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (is_event_node(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

OpenedDevice open_evdev_device(const std::string& path) {
    OpenedDevice opened;
    opened.fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.fd) {
        opened.error = errno;
        return opened;
    }
    libevdev* device = nullptr;
    if (const int result = libevdev_new_from_fd(opened.fd.get(), &device); result < 0) {
        // libevdev returns a negated errno; flipping the sign lets callers compare it with EACCES
        // just like the error from open.
        opened.error = -result;
        opened.fd.reset();
        return opened;
    }
    opened.device.reset(device);
    return opened;
}

KeyboardWatcher::KeyboardWatcher(std::string directory, DeviceOpener open,
                                 std::function<void()> on_change)
    : directory_(std::move(directory)), open_(std::move(open)), on_change_(std::move(on_change)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Watch first, then list: a device that appears in between is seen by one or the other.
    // Without the folder (no input devices at all) there is nothing to follow.
    if (inotify_ && inotify_add_watch(inotify_.get(), directory_.c_str(),
                                      IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        inotify_.reset();
    }
    for (const std::string& name : event_nodes_in(directory_)) {
        try_open(name);
    }
    // Started last, so the loop above and the thread never run try_open at the same time. Without
    // the eventfd nothing could end the thread's endless poll, so none is started.
    if (wake_) {
        thread_ = std::thread(&KeyboardWatcher::run, this);
    }
}

KeyboardWatcher::~KeyboardWatcher() {
    if (thread_.joinable()) {
        // An eventfd takes writes of eight bytes; a nonzero value makes it readable, which ends
        // the poll in run().
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
}

bool KeyboardWatcher::try_open(const std::string& name) {
    const std::string path = directory_ + "/" + name;
    // One node can be reported several times, for example created and then given new permissions,
    // so a path already being read is skipped.
    if (!is_event_node(name) || keyboards_->contains(path)) {
        return false;
    }
    OpenedDevice opened = open_(path);
    if (opened.error == EACCES || opened.error == EPERM) {
        denied_ = true;
    }
    if (opened.error != 0) {
        return false;
    }
    return keyboards_->add(path, std::move(opened.fd), std::move(opened.device));
}

bool KeyboardWatcher::read_folder_changes() {
    // The bytes are read in place as inotify_event records, hence the alignment.
    alignas(inotify_event) std::array<char, INOTIFY_BUFFER_BYTES> buffer{};
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(inotify_.get(), buffer.data(), buffer.size());
        // The descriptor does not block, so an emptied queue ends the loop with -1.
        if (length <= 0) {
            return changed;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // Events about the folder itself carry no name.
            if (event->len > 0) {
                // try_open stands first so that it runs even when an earlier event has already set
                // `changed`.
                changed = try_open(event->name) || changed;
            }
            // Records vary in length: `len` counts the name with its padding. A 16-byte header
            // with a `len` of 16 puts the next record at offset 32.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void KeyboardWatcher::run() {
    for (;;) {
        std::vector<pollfd> waits{{wake_.get(), POLLIN, 0}};
        if (inotify_) {
            waits.push_back({inotify_.get(), POLLIN, 0});
        }
        const std::size_t first_device = waits.size();
        // This list matches `waits` from first_device on, index by index. Keyboards added further
        // down are not in it and are polled from the next pass.
        const auto devices = keyboards_->files();
        for (const auto& [path, fd] : devices) {
            waits.push_back({fd, POLLIN, 0});
        }
        if (::poll(waits.data(), waits.size(), WAIT_FOREVER) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (waits[0].revents != 0) {
            return; // asked to stop
        }
        // Slot 1 belongs to inotify only when there is a watch; otherwise it may be a keyboard's,
        // so `inotify_` is tested first.
        bool changed = inotify_ && waits[1].revents != 0 && read_folder_changes();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const short events = waits[first_device + i].revents;
            if (events == 0) {
                continue;
            }
            const std::string& path = devices[i].first;
            EvdevKeyboards::ReadResult result;
            if ((events & POLLIN) != 0) {
                result = keyboards_->read_events(path);
            }
            // An unplugged device reports an error or a hang-up; so does a test's closed pipe.
            if (result.device_gone || (events & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                keyboards_->remove(path);
                result.keys_changed = true;
            }
            changed = changed || result.keys_changed;
        }
        // One call covers the whole pass, however many keyboards changed, and an empty callback is
        // allowed.
        if (changed && on_change_) {
            on_change_();
        }
    }
}

} // namespace pressiva::keyboard::linux_input
