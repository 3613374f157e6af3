/*
 * Opens one X connection, checks it for XTEST and hands it to a KeyInjector, which carries out
 * presses, releases and state queries. A failed step does not throw from the constructor: it
 * stores a reason and leaves injector_ null, and press, release, is_pressed and watch then throw
 * that reason as a KeyboardError. Watching goes past the injector and uses only the display's
 * name.
 */
#include "keyboard/x11/x11_keyboard.h"

#include "keyboard/key_names.h"
#include "keyboard/x11/key_injector.h"
#include "keyboard/x11/raw_key_watcher.h"
#include "keyboard/x11/x11_handles.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <utility>

namespace pressiva::keyboard::x11 {
namespace {

// Takes the resolved name, so it is empty only when neither the caller nor DISPLAY named a
// display.
std::string no_display_reason(const std::string& display_name) {
    if (display_name.empty()) {
        return "No X display: DISPLAY is not set. Pressiva needs an X11 session: start it from "
               "an X11 desktop, or set DISPLAY (for example DISPLAY=:0).";
    }
    return "No X display: cannot open display '" + display_name +
           "'. Pressiva needs a running X11 session: start it from an X11 desktop, or set "
           "DISPLAY to a display you may connect to.";
}

std::string no_xtest_reason(const std::string& display_name) {
    return "The X server on '" + display_name +
           "' lacks the XTEST extension that Pressiva uses to press keys. Enable XTEST in the "
           "X server (Xorg loads it by default; Xvfb and Xvnc must be started without '-tst' "
           "or '-extension XTEST'), and keep its client library installed (on Debian: "
           "libxtst6).";
}

// The query writes through all four pointers, so each needs a variable although only the yes or no
// counts.
bool has_xtest(Display* display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    return XTestQueryExtension(display, &event_base, &error_base, &major, &minor) != False;
}

} // namespace

X11Keyboard::X11Keyboard(const std::string& display_name,
                         const std::filesystem::path& guardian_program) {
    // Null makes Xlib read DISPLAY. XDisplayName and XOpenDisplay get the same value, so the name
    // kept is that of the display opened.
    const char* requested = display_name.empty() ? nullptr : display_name.c_str();
    const std::string resolved_name = XDisplayName(requested);
    display_name_ = resolved_name;
    // Owned from here on, so the early return for a missing XTEST also closes the connection.
    DisplayPtr display(XOpenDisplay(requested));
    if (!display) {
        unavailable_reason_ = no_display_reason(resolved_name);
        return;
    }
    if (!has_xtest(display.get())) {
        unavailable_reason_ = no_xtest_reason(resolved_name);
        return;
    }
    guardian::GuardianLaunch guardian;
    if (!guardian_program.empty()) {
        // The guardian gets the resolved name: with an empty display_name and DISPLAY=:1 it is
        // passed "--display :1".
        guardian = {guardian_program, {"--display", resolved_name}};
    }
    // Set last, after both checks, because a non-null injector_ is what is_available() reports.
    injector_ = std::make_unique<KeyInjector>(std::move(display), std::move(guardian));
}

// Defined here because the header only declares KeyInjector, and unique_ptr needs the complete
// type to delete it.
X11Keyboard::~X11Keyboard() = default;

bool X11Keyboard::is_available() const {
    return injector_ != nullptr;
}

std::string X11Keyboard::unavailable_reason() const {
    return unavailable_reason_;
}

void X11Keyboard::press(const KeyCombination& keys) {
    if (!injector_) {
        throw KeyboardError(unavailable_reason_);
    }
    injector_->press(keys);
}

void X11Keyboard::release(const KeyCombination& keys) {
    if (!injector_) {
        throw KeyboardError(unavailable_reason_);
    }
    injector_->release(keys);
}

bool X11Keyboard::is_pressed(const KeyCombination& keys) {
    if (!injector_) {
        throw KeyboardError(unavailable_reason_);
    }
    return injector_->is_pressed(keys);
}

std::string X11Keyboard::protect_held_keys() {
    // Without an injector no key can be held through this object, so this returns an empty string
    // instead of throwing.
    return injector_ ? injector_->protect_held_keys() : std::string();
}

std::unique_ptr<KeyWatcher> X11Keyboard::watch(const KeyCombination& keys,
                                               std::function<void(bool held)> on_change) {
    if (!injector_) {
        throw KeyboardError(unavailable_reason_);
    }
    return std::make_unique<RawKeyWatcher>(display_name_, keys, std::move(on_change));
}

} // namespace pressiva::keyboard::x11
