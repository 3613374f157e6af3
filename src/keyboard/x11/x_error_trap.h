#pragma once

#include <X11/Xlib.h>

namespace pressiva::keyboard::x11 {

// Catches the errors that the X server reports for the requests of one connection, so that a
// refused request (a key another client has grabbed) becomes a result instead of Xlib's
// default handler, which ends the process.
//
// Xlib has one error handler per process, called on the thread that reads the error. A trap
// installs its handler for its lifetime and restores the previous one afterwards; traps on
// different threads take turns, so that each restores what it found. Errors of other
// connections, or read on other threads, go on to the previous handler.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();

    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has answered every request sent so far and returns the error
    // code of the first one it refused since the trap was set (BadAccess, BadValue, ...), or
    // Success (0) when it refused none.
    int sync();

private:
    static int handle_error(Display* display, XErrorEvent* event);

    Display* display_;
    int first_error_ = Success;
    XErrorTrap* outer_ = nullptr; // a trap of this thread set before this one
};

} // namespace pressiva::keyboard::x11
