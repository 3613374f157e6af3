#include "keyboard/x11/raw_key_watcher.h"

#include "keyboard/x11/keysyms.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <array>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pressiva::keyboard::x11 {
namespace {

// A client that announces XInput 2.1 or later gets raw events even while another program
// grabs the keyboard (a full-screen game, an open menu); 2.0 servers deliver them unless a
// grab is active, which is still better than polling.
constexpr int XI_MAJOR = 2;
constexpr int XI_MINOR = 2;

int xinput_opcode_of(Display* display, const std::string& display_name) {
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base)) {
        throw KeyboardError("the X server on '" + display_name +
                            "' lacks the XInput extension that reports key events as they come");
    }
    int major = XI_MAJOR;
    int minor = XI_MINOR;
    if (XIQueryVersion(display, &major, &minor) != Success) {
        throw KeyboardError("the X server on '" + display_name + "' has XInput " +
                            std::to_string(major) + "." + std::to_string(minor) +
                            ", and XInput 2 is needed for key events as they come");
    }
    return opcode;
}

void select_raw_key_events(Display* display) {
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask_bits{};
    XISetMask(mask_bits.data(), XI_RawKeyPress);
    XISetMask(mask_bits.data(), XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(mask_bits.size()), mask_bits.data()};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
}

} // namespace

RawKeyWatcher::WakeFd::WakeFd() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) {
        throw KeyboardError("cannot watch keys: " + std::system_category().message(errno));
    }
}

RawKeyWatcher::WakeFd::~WakeFd() {
    close(fd_);
}

void RawKeyWatcher::WakeFd::signal() const {
    const std::uint64_t one = 1;
    // Cannot fail short of a counter overflow, which one signal per watcher never reaches.
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

RawKeyWatcher::RawKeyWatcher(const std::string& display_name, KeyCombination keys,
                             std::function<void(bool held)> on_change)
    : display_(XOpenDisplay(display_name.c_str())), keys_(std::move(keys)),
      on_change_(std::move(on_change)) {
    if (!display_) {
        throw KeyboardError("cannot open the X display '" + display_name + "' to watch keys");
    }
    Display* display = display_.get();
    xinput_opcode_ = xinput_opcode_of(display, display_name);
    xkb_event_type_ = select_keymap_changes(display);
    if (!xkb_event_type_) {
        throw KeyboardError("the X server on '" + display_name +
                            "' lacks the XKEYBOARD extension that reports keymap changes");
    }
    // Selected before the keys down are read, so that no change falls between the two: the
    // events queued meanwhile are applied on top and agree with what was read.
    select_raw_key_events(display);
    look_up_keycodes();
    down_ = query_keys_down(display);
    handle_queued_events();
    held_ = combination_down();
    reporting_ = true;
    thread_ = std::thread(&RawKeyWatcher::watch_events, this);
}

RawKeyWatcher::~RawKeyWatcher() {
    wake_.signal();
    thread_.join();
}

void RawKeyWatcher::watch_events() {
    Display* display = display_.get();
    std::array<pollfd, 2> waits{pollfd{ConnectionNumber(display), POLLIN, 0},
                                pollfd{wake_.fd(), POLLIN, 0}};
    while (true) {
        handle_queued_events();
        // XPending read everything the connection had, so the socket turns readable only
        // with new events.
        for (pollfd& wait : waits) {
            wait.revents = 0;
        }
        if (poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        if (waits[1].revents != 0) {
            return;
        }
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) {
            return; // the server went away; is_held keeps its last state
        }
    }
}

void RawKeyWatcher::handle_queued_events() {
    Display* display = display_.get();
    // One read of what the connection has brought, then its events one by one: XPending before
    // each event would try the socket again every time, a system call that finds nothing.
    XPending(display);
    while (QLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (is_keymap_change(event, xkb_event_type_)) {
            look_up_keycodes();
        } else if (event.type == GenericEvent && event.xcookie.extension == xinput_opcode_ &&
                   XGetEventData(display, &event.xcookie)) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const auto keycode = static_cast<std::size_t>(raw->detail);
            if (keycode < down_.size()) {
                down_[keycode] = event.xcookie.evtype == XI_RawKeyPress;
            }
            XFreeEventData(display, &event.xcookie);
        }
        const bool held = combination_down();
        if (held != held_.load()) {
            held_ = held;
            if (reporting_) {
                on_change_(held);
            }
        }
    }
}

void RawKeyWatcher::look_up_keycodes() {
    const KeyboardMap map = fetch_keyboard_map(display_.get());
    keycodes_.clear();
    for (const KeyStroke& stroke : keys_) {
        std::vector<Keycode> keycodes;
        for (const KeySym keysym : keysyms_held_as(stroke)) {
            const std::vector<Keycode> carrying = map.keycodes_with(keysym);
            keycodes.insert(keycodes.end(), carrying.begin(), carrying.end());
        }
        keycodes_.push_back(std::move(keycodes));
    }
}

bool RawKeyWatcher::combination_down() const {
    if (keycodes_.empty()) {
        return false;
    }
    for (const std::vector<Keycode>& keycodes : keycodes_) {
        bool any_down = false;
        for (const Keycode keycode : keycodes) {
            any_down = any_down || (keycode < down_.size() && down_[keycode]);
        }
        if (!any_down) {
            return false;
        }
    }
    return true;
}

} // namespace pressiva::keyboard::x11
