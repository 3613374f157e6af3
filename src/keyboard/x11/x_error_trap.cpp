#include "keyboard/x11/x_error_trap.h"

#include <atomic>
#include <mutex>

namespace pressiva::keyboard::x11 {
namespace {

// Xlib's error handler is per process, so these are too: the turn of the traps, the handler a
// trap replaced, and (per thread) the trap that errors read on this thread belong to.
std::recursive_mutex trap_turn;
std::atomic<XErrorHandler> replaced_handler{nullptr};
thread_local XErrorTrap* active_trap = nullptr;

} // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(active_trap) {
    trap_turn.lock();
    if (!outer_) {
        replaced_handler = XSetErrorHandler(&XErrorTrap::handle_error);
    }
    active_trap = this;
}

XErrorTrap::~XErrorTrap() {
    active_trap = outer_;
    if (!outer_) {
        XSetErrorHandler(replaced_handler.exchange(nullptr));
    }
    trap_turn.unlock();
}

int XErrorTrap::sync() {
    XSync(display_, False);
    return first_error_;
}

int XErrorTrap::handle_error(Display* display, XErrorEvent* event) {
    for (XErrorTrap* trap = active_trap; trap; trap = trap->outer_) {
        if (trap->display_ == display) {
            if (trap->first_error_ == Success) {
                trap->first_error_ = event->error_code;
            }
            return 0;
        }
    }
    const XErrorHandler previous = replaced_handler.load();
    return previous ? previous(display, event) : 0;
}

} // namespace pressiva::keyboard::x11
