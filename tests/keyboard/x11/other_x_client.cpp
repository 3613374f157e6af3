/*
 * Holds a second connection to the X server, through which a test can take a global key grab.
 */
#include "other_x_client.h"

#include "keyboard/x11/x11_handles.h"
#include "keyboard/x11/x_error_trap.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdexcept>

namespace pressiva::test_support {

struct OtherXClient::Connection {
    keyboard::x11::DisplayPtr display{XOpenDisplay(nullptr)};
};

OtherXClient::OtherXClient() : connection_(std::make_unique<Connection>()) {
    if (!connection_->display) {
        throw std::runtime_error("cannot open the X display");
    }
}

// Defaulted here, where Connection is a complete type, as unique_ptr needs to delete it.
OtherXClient::~OtherXClient() = default;

bool OtherXClient::grab_ctrl_f6() {
    Display* display = connection_->display.get();
    // XGrabKey does not return a refusal: it arrives later as an X error, so the trap must be set
    // before the request.
    keyboard::x11::XErrorTrap trap(display);
    XGrabKey(display, XKeysymToKeycode(display, XK_F6), ControlMask, DefaultRootWindow(display),
             False, GrabModeAsync, GrabModeAsync);
    return trap.sync() == Success;
}

} // namespace pressiva::test_support
