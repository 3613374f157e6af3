/*
 * Checks which keyboard a Linux session gets, and what that keyboard says when it cannot work.
 * Each test describes a session by a map of environment variables and the error that opening
 * /dev/uinput gives, and hands it to create_session_keyboard. The session's variables and uinput
 * access thus come from the test and not from the machine it runs on. The tests then tell the kind
 * of keyboard by a dynamic_cast and go on through the Keyboard interface.
 */
#include "keyboard/keyboard_notices.h"
#include "keyboard/linux/session_keyboard.h"
#include "keyboard/linux/wayland_keyboard.h"
#include "keyboard/x11/x11_keyboard.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace pressiva::keyboard::linux_input {
namespace {

using Variables = std::map<std::string, std::string>;

// The closure owns the map, so the lookup stays usable after the caller's variables are gone. A
// variable that is set but empty comes back as an empty string and not as nullopt, which the case
// with an empty WAYLAND_DISPLAY relies on.
EnvironmentLookup environment(Variables variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

// A session with the given variables, /dev/uinput opening with `uinput_error`, and no input
// devices at all.
SessionFacts session(Variables variables, int uinput_error) {
    // An `uinput_error` of 0 means that the device opens; other values are errno codes. The third
    // member answers with a keyboard configuration that names the layout "de", which applies
    // unless a test's variables name another.
    return {environment(std::move(variables)), [uinput_error] { return uinput_error; },
            [] { return std::string("XKBLAYOUT=\"de\"\n"); }, "/nonexistent/pressiva-input"};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SessionKeyboard, WaylandSessionsUseUinputAndX11SessionsXtest) {
    // With no variables at all the answer is X11. In the last case WAYLAND_DISPLAY is set but
    // empty, which counts as not set, and "tty" is not "wayland", so that is X11 too.
    const std::pair<Variables, KeyboardBackend> cases[] = {
        {{}, KeyboardBackend::X11},
        {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, KeyboardBackend::X11},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, KeyboardBackend::Uinput},
        // XWayland sets DISPLAY as well: its XTEST would still miss the Wayland windows.
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, KeyboardBackend::Uinput},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, KeyboardBackend::Uinput},
        {{{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "tty"}}, KeyboardBackend::X11},
    };
    for (const auto& [variables, backend] : cases) {
        EXPECT_EQ(backend_for_session(environment(variables)), backend)
            << "with " << variables.size() << " variables";
    }
    // The keyboard is a temporary that is destroyed after the comparison, so the pointer is only
    // compared with null and not kept.
    EXPECT_NE(dynamic_cast<x11::X11Keyboard*>(
                  create_session_keyboard(session({{"DISPLAY", ":0"}}, 0)).get()),
              nullptr);
}

TEST(SessionKeyboard, WithoutUinputAccessStartAndTestGetTheSetupStep) {
    // Refused access, a missing device node and a node without a driver differ only in the error
    // text; the advice has to be there for all three.
    for (const int error : {EACCES, ENOENT, ENODEV}) {
        const auto keyboard =
            create_session_keyboard(session({{"WAYLAND_DISPLAY", "wayland-0"}}, error));
        // Missing access does not make the session fall back to X11: it still gets the Wayland
        // keyboard, which explains itself.
        ASSERT_NE(dynamic_cast<WaylandKeyboard*>(keyboard.get()), nullptr);
        EXPECT_FALSE(keyboard->is_available());
        const std::string reason = keyboard->unavailable_reason();
        // The expected text is built with strerror, so EACCES looks for "/dev/uinput (Permission
        // denied)" where the C library words it that way.
        EXPECT_TRUE(contains(reason, "/dev/uinput (" + std::string(std::strerror(error)) + ")"))
            << reason;
        EXPECT_TRUE(contains(reason, "udev rule")) << reason;
        EXPECT_TRUE(contains(reason, "README")) << reason;
        // Never a silent run that presses nothing.
        EXPECT_THROW(keyboard->press(keyboard->resolve("e")), KeyboardError);
        // Asking for a held key throws as well; an answer of false would look like a stop key that
        // is simply up.
        EXPECT_THROW(keyboard->is_pressed(keyboard->resolve("f12")), KeyboardError);
    }
}

TEST(SessionKeyboard, WithUinputAccessTheWaylandKeyboardIsAvailable) {
    const auto keyboard = create_session_keyboard(session({{"XDG_SESSION_TYPE", "wayland"}}, 0));
    ASSERT_NE(dynamic_cast<WaylandKeyboard*>(keyboard.get()), nullptr);
    EXPECT_TRUE(keyboard->is_available());
    EXPECT_EQ(keyboard->unavailable_reason(), "");
    // No keyboard can be read: never held, and the window is told why once.
    EXPECT_FALSE(keyboard->is_pressed(keyboard->resolve("f12")));
    // The notices are a separate interface, reached by a cast from Keyboard. A null result means
    // that this keyboard offers none, so the test has to end before using it.
    const auto* notices = dynamic_cast<const KeyboardNotices*>(keyboard.get());
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(contains(notices->stop_key_notice(), "stop key cannot be seen"))
        << notices->stop_key_notice();
    EXPECT_TRUE(contains(notices->stop_key_notice(), "'input' group"));
    // Names are still checked before anything is pressed.
    EXPECT_THROW(keyboard->resolve("no such key"), KeyboardError);
}

TEST(SessionKeyboard, ALayoutThatCannotBeLoadedMakesTheKeyboardUnavailable) {
    // The uinput error is 0 here, which leaves the layout as the only reason to be unavailable.
    // The name in the message also shows that XKB_DEFAULT_LAYOUT goes before the "de" of the
    // configuration text.
    const auto keyboard = create_session_keyboard(
        session({{"WAYLAND_DISPLAY", "wayland-0"}, {"XKB_DEFAULT_LAYOUT", "no-such-layout"}}, 0));
    EXPECT_FALSE(keyboard->is_available());
    EXPECT_TRUE(contains(keyboard->unavailable_reason(), "'no-such-layout'"))
        << keyboard->unavailable_reason();
}

} // namespace
} // namespace pressiva::keyboard::linux_input
