/*
 * Builds the Keyboard that suits the session this process runs in. Both create_system_keyboard
 * overloads collect the session's facts and pass them to create_session_keyboard, which picks a
 * backend from the environment. On the Wayland path, a uinput device that cannot be opened or a
 * layout that does not compile raises no exception here: the caller gets a WaylandKeyboard made
 * from the reason's text instead.
 */
#include "keyboard/linux/session_keyboard.h"

#include "keyboard/guardian/guardian_process.h"
#include "keyboard/linux/keyboard_layout.h"
#include "keyboard/linux/keyboard_watcher.h"
#include "keyboard/linux/uinput_device.h"
#include "keyboard/linux/uinput_injector.h"
#include "keyboard/linux/wayland_keyboard.h"
#include "keyboard/x11/x11_keyboard.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pressiva::keyboard {

std::unique_ptr<Keyboard> create_system_keyboard() {
    return create_system_keyboard(guardian::installed_guardian_program());
}

std::unique_ptr<Keyboard> create_system_keyboard(const std::filesystem::path& guardian_program) {
    return linux_input::create_session_keyboard(linux_input::this_session(), guardian_program);
}

namespace linux_input {
namespace {

constexpr const char* SYSTEM_KEYBOARD_FILE = "/etc/default/keyboard";

std::string no_uinput_reason(int error) {
    return "This is a Wayland session, where Pressiva presses keys through a virtual keyboard, "
           "and it cannot open " +
           std::string(UINPUT_PATH) + " (" + std::strerror(error) +
           "). Install Pressiva's udev rule: it comes with the pressiva package (reinstall it, "
           "then log out and in again); for a build from source, run the commands in the "
           "README's \"Wayland\" section.";
}

std::unique_ptr<Keyboard> create_wayland_keyboard(const SessionFacts& facts) {
    // Checked first, so that without uinput access no layout is compiled and no input device is
    // opened.
    if (const int error = facts.uinput_open_error(); error != 0) {
        return std::make_unique<WaylandKeyboard>(no_uinput_reason(error));
    }
    std::shared_ptr<const KeyboardLayout> layout;
    try {
        layout = std::make_shared<const KeyboardLayout>(
            session_layout_names(facts.environment, facts.system_keyboard_file()));
    } catch (const KeyboardError& error) {
        // Only KeyboardError becomes a message; other exceptions pass on to the caller.
        return std::make_unique<WaylandKeyboard>(error.what());
    }
    // The empty callback means that nobody is told of changes; the held keys are looked up through
    // held_keys() instead.
    auto watcher = std::make_unique<KeyboardWatcher>(facts.input_device_directory,
                                                     open_evdev_device, std::function<void()>{});
    // The watcher has to exist before the injector, which shares its held-key state, and is moved
    // away only afterwards. The injector receives a function that makes the uinput device, not a
    // finished device.
    auto injector = std::make_unique<UinputInjector>(
        std::move(layout), [] { return std::make_unique<UinputDevice>(); }, watcher->held_keys());
    return std::make_unique<WaylandKeyboard>(std::move(watcher), std::move(injector));
}

} // namespace

KeyboardBackend backend_for_session(const EnvironmentLookup& environment) {
    // Either sign is enough: WAYLAND_DISPLAY "wayland-0" selects uinput even if XDG_SESSION_TYPE
    // says "x11". With neither, the result is X11.
    const bool wayland = !environment("WAYLAND_DISPLAY").value_or("").empty() ||
                         environment("XDG_SESSION_TYPE").value_or("") == "wayland";
    return wayland ? KeyboardBackend::Uinput : KeyboardBackend::X11;
}

SessionFacts this_session() {
    return {
        [](const char* name) -> std::optional<std::string> {
            const char* value = std::getenv(name);
            // Keeps a variable that is not set (nothing) apart from one set to an empty string.
            return value ? std::optional<std::string>(value) : std::nullopt;
        },
        uinput_open_error,
        [] {
            // Runs when the fact is asked for, not when the facts are collected. If the file
            // cannot be opened, nothing is copied and the text stays empty.
            std::ifstream file(SYSTEM_KEYBOARD_FILE);
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        },
        INPUT_DEVICE_DIRECTORY,
    };
}

std::unique_ptr<Keyboard> create_session_keyboard(const SessionFacts& facts,
                                                  const std::filesystem::path& guardian_program) {
    switch (backend_for_session(facts.environment)) {
    case KeyboardBackend::Uinput:
        return create_wayland_keyboard(facts);
    case KeyboardBackend::X11:
        break;
    }
    return std::make_unique<x11::X11Keyboard>(std::string(), guardian_program);
}

} // namespace linux_input
} // namespace pressiva::keyboard
