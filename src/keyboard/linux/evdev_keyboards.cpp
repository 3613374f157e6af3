/*
 * Keeps a table of open keyboards by device path and answers whether given keys are down on any of
 * them. A device enters the table only if it has keyboard keys; reading its events then updates
 * the key state inside its libevdev handle, and queries look at that state without touching the
 * device. One mutex guards the table and the handles, so a query is only as fresh as the last
 * read.
 */
#include "keyboard/linux/evdev_keyboards.h"

#include <cerrno>
#include <libevdev/libevdev.h>

namespace pressiva::keyboard::linux_input {

void EvdevFree::operator()(libevdev* device) const {
    libevdev_free(device);
}

bool has_keyboard_keys(const libevdev* device) {
    if (!libevdev_has_event_type(device, EV_KEY)) {
        return false;
    }
    // Codes from BTN_MISC up are buttons; KEY_ESC (1) is the first code after KEY_RESERVED.
    for (EvdevCode code = KEY_ESC; code < BTN_MISC; ++code) {
        if (libevdev_has_event_code(device, EV_KEY, code)) {
            return true;
        }
    }
    return false;
}

// The check runs before the lock because the device still belongs to this call alone. On refusal,
// the by-value arguments free the handle and close the file; a path already present has its old
// entry replaced.
bool EvdevKeyboards::add(const std::string& path, FileDescriptor fd, EvdevPtr device) {
    if (!device || !has_keyboard_keys(device.get())) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    keyboards_[path] = Keyboard{std::move(fd), std::move(device)};
    return true;
}

void EvdevKeyboards::remove(const std::string& path) {
    const std::lock_guard lock(mutex_);
    keyboards_.erase(path);
}

bool EvdevKeyboards::contains(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    return keyboards_.contains(path);
}

std::size_t EvdevKeyboards::size() const {
    const std::lock_guard lock(mutex_);
    return keyboards_.size();
}

// The descriptors are borrowed: they stay owned by the table, and removing or replacing a keyboard
// closes its file, so a copy of this list must not outlive that.
std::vector<std::pair<std::string, int>> EvdevKeyboards::files() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, int>> files;
    for (const auto& [path, keyboard] : keyboards_) {
        files.emplace_back(path, keyboard.fd.get());
    }
    return files;
}

// An unknown path gives a result with both flags false. The file must be non-blocking, since the
// loop ends on -EAGAIN and holds the mutex until then.
EvdevKeyboards::ReadResult EvdevKeyboards::read_events(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto found = keyboards_.find(path);
    if (found == keyboards_.end()) {
        return {};
    }
    libevdev* device = found->second.device.get();
    ReadResult result;
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        input_event event{};
        const int status = libevdev_next_event(device, flags, &event);
        if (status == -EAGAIN) {
            // Drained; after a resync, back to the normal events.
            if (flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            return result;
        }
        if (status < 0) {
            // Key changes seen before the failure stay reported in the same result.
            result.device_gone = true;
            return result;
        }
        if (status == LIBEVDEV_READ_STATUS_SYNC) {
            // The kernel's buffer overflowed: libevdev hands out the difference between what it
            // knew and the device's real state, which may include keys going up.
            flags = LIBEVDEV_READ_FLAG_SYNC;
        }
        // Auto-repeat also arrives as EV_KEY, so the flag means that the held state should be
        // looked at again, not that it differs.
        if (event.type == EV_KEY) {
            result.keys_changed = true;
        }
    }
}

bool EvdevKeyboards::any_down(const std::vector<EvdevCode>& codes) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [path, keyboard] : keyboards_) {
        for (const EvdevCode code : codes) {
            // libevdev gives 0 for a code the device does not have, so no separate check is
            // needed.
            if (libevdev_get_event_value(keyboard.device.get(), EV_KEY, code) != 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace pressiva::keyboard::linux_input
