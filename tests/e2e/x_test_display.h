#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// Xlib's display type, declared here so that Xlib's macros (None, Bool, Status, ...) stay out
// of the test code.
struct _XDisplay;

namespace pressiva::e2e {

// An X window id (Xlib's Window).
using WindowId = unsigned long;

// The test's own connection to the X display ($DISPLAY): finds the program's window, looks at
// its pixels, sends it a close request and injects keys through XTEST, as a user would.
class XTestDisplay {
public:
    // Throws std::runtime_error when $DISPLAY cannot be opened or lacks XTEST.
    XTestDisplay();

    // The viewable top-level window whose _NET_WM_PID is `pid`, if there is one yet.
    std::optional<WindowId> find_window_of(pid_t pid);

    // How many pixels of the rectangle (0, 0, window width, `height_px`) of `window` have
    // exactly the colour `rgb` (0xRRGGBB).
    std::size_t count_pixels(WindowId window, int height_px, std::uint32_t rgb);

    // The class part of the window's WM_CLASS, by which docks and desktop entries
    // (StartupWMClass) recognise the program, if the window has one.
    std::optional<std::string> window_class(WindowId window);

    // What a window manager sends when the user clicks the close button.
    void send_close_request(WindowId window);

    // Key-down or key-up of the key with the keysym called `keysym_name` ("F12").
    void fake_key(const std::string& keysym_name, bool down);

    // True when the server reports any key as held down.
    bool any_key_down();

    // True when some keycode of the server's current keyboard map yields the keysym called
    // `keysym_name` (read afresh, not from this connection's cache).
    bool keymap_has(const std::string& keysym_name);

private:
    struct Closer {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, Closer> display_;
};

} // namespace pressiva::e2e
