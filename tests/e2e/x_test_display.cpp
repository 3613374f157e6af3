/*
 * Looks at and acts on an X display through a connection of its own, apart from the program under
 * test. A window is found by process id first, and its id is then passed to the calls that read
 * its pixels or class or ask it to close. Keys and the keymap are queried for the whole server, so
 * they need no window. Calls that send something end with XSync, so the server has handled the
 * request before they return.
 */
#include "x_test_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <stdexcept>

namespace pressiva::e2e {

namespace {

// Frees what Xlib hands out with XFree.
struct XFreer {
    void operator()(void* data) const {
        if (data != nullptr) {
            XFree(data);
        }
    }
};

// An image needs its own deleter, since XDestroyImage frees the pixel data along with the
// structure.
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

std::optional<unsigned long> cardinal_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &raw) != Success) {
        return std::nullopt;
    }
    // Owned before the checks, so the buffer is freed on the early return too.
    std::unique_ptr<unsigned char, XFreer> data(raw);
    if (type != XA_CARDINAL || format != 32 || count != 1) {
        return std::nullopt;
    }
    // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast to
    // unsigned long.
    return *reinterpret_cast<unsigned long*>(data.get());
}

} // namespace

void XTestDisplay::Closer::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

XTestDisplay::XTestDisplay() : display_(XOpenDisplay(nullptr)) {
    if (!display_) {
        throw std::runtime_error("Cannot open the X display; run under scripts/with-xvfb.sh");
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_.get(), &event_base, &error_base, &major, &minor)) {
        // `display_` is already constructed here, so the connection is closed when this throws.
        throw std::runtime_error("The X display has no XTEST extension");
    }
}

std::optional<WindowId> XTestDisplay::find_window_of(pid_t pid) {
    Display* display = display_.get();
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window root_return = 0;
    Window parent_return = 0;
    Window* raw_children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent_return,
                    &raw_children, &count)) {
        return std::nullopt;
    }
    std::unique_ptr<Window, XFreer> children(raw_children);
    // Only direct children of the root are looked at, so a window that a window manager has put
    // inside a frame is not found.
    for (unsigned int i = 0; i < count; ++i) {
        const Window candidate = children.get()[i];
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, candidate, &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        // A window without the property gives an empty optional, which equals no pid.
        if (cardinal_property(display, candidate, pid_atom) == static_cast<unsigned long>(pid)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::size_t XTestDisplay::count_pixels(WindowId window, int height_px, std::uint32_t rgb) {
    Display* display = display_.get();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return 0;
    }
    // XGetImage fails with BadMatch for a rectangle that reaches outside the window, so a request
    // for 82 rows of a window 60 high reads 60.
    const int height = std::min(height_px, attributes.height);
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap));
    if (!image) {
        return 0;
    }
    std::size_t matches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            // The mask drops what lies above the 24 colour bits: 0xff1f8b4c counts as 0x1f8b4c.
            if ((XGetPixel(image.get(), x, y) & 0xffffffUL) == rgb) {
                ++matches;
            }
        }
    }
    return matches;
}

std::optional<std::string> XTestDisplay::window_class(WindowId window) {
    XClassHint hint{};
    if (!XGetClassHint(display_.get(), window, &hint)) {
        return std::nullopt;
    }
    // Xlib allocates both strings, so the name is held here only to be freed.
    std::unique_ptr<char, XFreer> name(hint.res_name);
    std::unique_ptr<char, XFreer> class_name(hint.res_class);
    if (!class_name) {
        return std::nullopt;
    }
    return std::string(class_name.get());
}

void XTestDisplay::send_close_request(WindowId window) {
    Display* display = display_.get();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void XTestDisplay::fake_key(const std::string& keysym_name, bool down) {
    Display* display = display_.get();
    const KeySym keysym = XStringToKeysym(keysym_name.c_str());
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    // 0 is no valid keycode, so it stands for an unknown name as well as for a keysym that the
    // keymap lacks.
    if (keycode == 0) {
        throw std::runtime_error("The X keymap has no key " + keysym_name);
    }
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
}

bool XTestDisplay::any_key_down() {
    // One bit for each of the 256 keycodes: keycode 38 is bit 6 of byte 4.
    char keys[32] = {};
    XQueryKeymap(display_.get(), keys);
    for (const char byte : keys) {
        if (byte != 0) {
            return true;
        }
    }
    return false;
}

bool XTestDisplay::keymap_has(const std::string& keysym_name) {
    Display* display = display_.get();
    const KeySym wanted = XStringToKeysym(keysym_name.c_str());
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    int per_keycode = 0;
    std::unique_ptr<KeySym, XFreer> map(XGetKeyboardMapping(
        display, static_cast<KeyCode>(min_keycode), max_keycode - min_keycode + 1, &per_keycode));
    // Unused places in the map hold NoSymbol, so an unknown name would match them if it were
    // searched for.
    if (!map || wanted == NoSymbol) {
        return false;
    }
    // Both ends of the range count: keycodes 8 to 255 with 7 keysyms each make 248 * 7 = 1736
    // entries.
    const int count = (max_keycode - min_keycode + 1) * per_keycode;
    return std::find(map.get(), map.get() + count, wanted) != map.get() + count;
}

} // namespace pressiva::e2e
