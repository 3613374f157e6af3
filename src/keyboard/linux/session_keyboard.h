#pragma once

#include "keyboard/keyboard.h"
#include "keyboard/linux/layout_names.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pressiva::keyboard::linux_input {

// How keys get to the windows of the session this program runs in.
enum class KeyboardBackend {
    X11,    // XTEST on the X display
    Uinput, // a virtual keyboard that the Wayland compositor reads like a real one
};

// Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says "wayland": there, XTEST reaches
// only the windows of X11 programs (XWayland) and sees keys only while one has the focus.
KeyboardBackend backend_for_session(const EnvironmentLookup& environment);

// What the system keyboard is built from; tests give their own.
struct SessionFacts {
    EnvironmentLookup environment;
    // Zero when /dev/uinput can be opened, otherwise the errno.
    std::function<int()> uinput_open_error;
    // The text of /etc/default/keyboard, empty when it is missing.
    std::function<std::string()> system_keyboard_file;
    // The folder of the input device nodes whose keyboards give the held keys.
    std::string input_device_directory;
};

// The facts of this process's own session.
SessionFacts this_session();

// The keyboard for the session `facts` describe. In a Wayland session that may not open
// /dev/uinput, a keyboard that reports itself unavailable with the one step that fixes it.
// An X11 keyboard's held keys are guarded by `guardian_program` (none when empty); a Wayland
// compositor lets go of the keys of a virtual keyboard whose process has died by itself.
std::unique_ptr<Keyboard>
create_session_keyboard(const SessionFacts& facts,
                        const std::filesystem::path& guardian_program = {});

} // namespace pressiva::keyboard::linux_input
