#include "keyboard/x11/x11_global_hotkey.h"

#include "keyboard/hotkey_combination.h"
#include "keyboard/x11/keyboard_map.h"
#include "keyboard/x11/keysyms.h"
#include "keyboard/x11/server_keymap.h"
#include "keyboard/x11/x11_handles.h"
#include "keyboard/x11/x_error_trap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace pressiva::keyboard {

std::unique_ptr<HotkeyRegistrar> create_system_hotkey_registrar() {
    return std::make_unique<x11::X11HotkeyRegistrar>();
}

namespace x11 {
namespace {

using Reason = HotkeyError::Reason;

// The modifier bit (Mod1Mask ... Mod5Mask) of the first of `keysyms` that the server's
// modifier map holds; Alt, Windows and Num Lock sit on different bits on different servers.
std::optional<unsigned> modifier_mask_of(Display* display, std::initializer_list<KeySym> keysyms) {
    struct ModifierMapDeleter {
        void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
    };
    const std::unique_ptr<XModifierKeymap, ModifierMapDeleter> map(XGetModifierMapping(display));
    if (!map) {
        return std::nullopt;
    }
    constexpr int MODIFIER_COUNT = 8; // Shift, Lock, Control, Mod1 .. Mod5
    for (const KeySym wanted : keysyms) {
        for (int modifier = 0; modifier < MODIFIER_COUNT; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
                if (keycode != 0 && XkbKeycodeToKeysym(display, keycode, 0, 0) == wanted) {
                    return 1U << modifier;
                }
            }
        }
    }
    return std::nullopt;
}

std::string no_display_message(const std::string& display_name) {
    if (display_name.empty()) {
        return "No X display: DISPLAY is not set. A system-wide hotkey needs an X11 session.";
    }
    return "No X display: cannot open display '" + display_name +
           "'. A system-wide hotkey needs a running X11 session.";
}

// A hotkey on an X server: passive grabs of its key on the root window, so the server sends
// the key to this client whichever window has the focus. Caps Lock and Num Lock are part of
// the state a grab matches, so the key is grabbed four times: without them, with either, and
// with both.
//
// The grabs live on a connection of their own, read by a thread of their own that runs the
// callback; the connection is used by one thread at a time (the constructor's, then the
// watcher's, then the destructor's after the watcher has ended).
class X11GlobalHotkey final : public GlobalHotkey {
public:
    // Connects to `display_name`, or to $DISPLAY when it is empty, and grabs the combination.
    // Throws HotkeyError.
    X11GlobalHotkey(const std::vector<KeyStroke>& combination, HotkeyCallback on_press,
                    const std::string& display_name = {});
    // Ends the watcher and releases the grabs.
    ~X11GlobalHotkey() override;

private:
    void grab();
    void ungrab();
    void watch();

    DisplayPtr display_;
    unsigned keycode_ = 0;
    unsigned modifiers_ = 0;
    std::vector<unsigned> lock_variants_; // the Caps Lock / Num Lock states grabbed as well
    HotkeyCallback on_press_;

    // A pipe whose write end wakes the watcher to end it; both ends closed with the object.
    struct WakePipe {
        WakePipe();
        ~WakePipe();
        WakePipe(const WakePipe&) = delete;
        WakePipe& operator=(const WakePipe&) = delete;
        int read_fd = -1;
        int write_fd = -1;
    };
    WakePipe wake_;
    std::thread watcher_;
};

} // namespace

X11GlobalHotkey::WakePipe::WakePipe() {
    std::array<int, 2> fds{-1, -1};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        throw HotkeyError(Reason::Unavailable, "Cannot create a pipe for the hotkey watcher");
    }
    read_fd = fds[0];
    write_fd = fds[1];
}

X11GlobalHotkey::WakePipe::~WakePipe() {
    close(read_fd);
    close(write_fd);
}

X11GlobalHotkey::X11GlobalHotkey(const std::vector<KeyStroke>& combination, HotkeyCallback on_press,
                                 const std::string& display_name)
    : on_press_(std::move(on_press)) {
    HotkeyCombination hotkey;
    try {
        hotkey = to_hotkey_combination(combination);
    } catch (const KeyboardError& error) {
        throw HotkeyError(Reason::Unsupported, error.what());
    }
    const char* requested = display_name.empty() ? nullptr : display_name.c_str();
    display_.reset(XOpenDisplay(requested));
    if (!display_) {
        throw HotkeyError(Reason::Unavailable, no_display_message(XDisplayName(requested)));
    }
    Display* display = display_.get();

    // A character that only Shift reaches ("!" on the 1 key) is grabbed with Shift held.
    const KeyboardMap map = fetch_keyboard_map(display);
    std::optional<KeyPosition> position;
    for (const KeySym keysym : keysyms_to_press(hotkey.key)) {
        if ((position = map.find(keysym))) {
            break;
        }
    }
    if (!position) {
        throw HotkeyError(Reason::Unsupported, "The key '" + combination_name({hotkey.key}) +
                                                   "' is not on the current keyboard layout");
    }
    keycode_ = position->keycode;
    modifiers_ =
        (hotkey.shift || position->shifted ? ShiftMask : 0U) | (hotkey.ctrl ? ControlMask : 0U) |
        (hotkey.alt ? modifier_mask_of(display, {XK_Alt_L, XK_Alt_R, XK_Meta_L}).value_or(Mod1Mask)
                    : 0U) |
        (hotkey.windows ? modifier_mask_of(display, {XK_Super_L, XK_Super_R}).value_or(Mod4Mask)
                        : 0U);
    lock_variants_ = {0U, LockMask};
    if (const std::optional<unsigned> num_lock = modifier_mask_of(display, {XK_Num_Lock})) {
        lock_variants_.push_back(*num_lock);
        lock_variants_.push_back(*num_lock | LockMask);
    }

    // Without this the server turns a held key into a stream of release and press pairs, and
    // a held hotkey would start and stop a run over and over.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    grab();
    watcher_ = std::thread([this] { watch(); });
}

X11GlobalHotkey::~X11GlobalHotkey() {
    const char wake = 1;
    while (write(wake_.write_fd, &wake, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    ungrab();
}

void X11GlobalHotkey::grab() {
    Display* display = display_.get();
    const Window root = DefaultRootWindow(display);
    XErrorTrap trap(display);
    for (const unsigned lock_state : lock_variants_) {
        XGrabKey(display, static_cast<int>(keycode_), modifiers_ | lock_state, root, False,
                 GrabModeAsync, GrabModeAsync);
    }
    const int error = trap.sync();
    if (error == Success) {
        return;
    }
    // Grabs that went through before the refused one are this client's: give them back.
    ungrab();
    if (error == BadAccess) {
        throw HotkeyError(Reason::InUse, "Another program holds this key combination");
    }
    throw HotkeyError(Reason::Unavailable,
                      "The X server refused the key grab (error " + std::to_string(error) + ")");
}

void X11GlobalHotkey::ungrab() {
    Display* display = display_.get();
    const Window root = DefaultRootWindow(display);
    XErrorTrap trap(display);
    for (const unsigned lock_state : lock_variants_) {
        XUngrabKey(display, static_cast<int>(keycode_), modifiers_ | lock_state, root);
    }
    trap.sync();
}

void X11GlobalHotkey::watch() {
    Display* display = display_.get();
    std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0},
                              pollfd{wake_.read_fd, POLLIN, 0}};
    bool held = false; // a press seen and its release not yet: later presses are repeats
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if ((event.type != KeyPress && event.type != KeyRelease) ||
                event.xkey.keycode != keycode_) {
                continue;
            }
            if (event.type == KeyRelease) {
                held = false;
            } else if (!held) {
                held = true;
                on_press_();
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
            return;
        }
    }
}

std::unique_ptr<GlobalHotkey>
X11HotkeyRegistrar::register_hotkey(const std::vector<KeyStroke>& combination,
                                    HotkeyCallback on_press) {
    return std::make_unique<X11GlobalHotkey>(combination, std::move(on_press), display_name_);
}

} // namespace x11
} // namespace pressiva::keyboard
