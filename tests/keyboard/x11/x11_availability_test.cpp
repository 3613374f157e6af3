/*
 * Checks how a keyboard reports that it cannot work: with no display to open, with DISPLAY unset,
 * and on a server without XTEST. The failing cases share one helper, which compares the stated
 * reason with what the operations throw; a last case shows a working server being accepted.
 */
#include "keyboard/x11/x11_keyboard.h"
#include "scratch_x_server.h"
#include "support/scoped_env.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace pressiva::keyboard::x11 {
namespace {

using test_support::ScopedEnv;

// Takes only the start of the reason, so a test need not repeat the full text. Each operation must
// then throw a KeyboardError carrying exactly that reason.
void expect_unavailable(Keyboard& keyboard, const std::string& reason_start) {
    ASSERT_FALSE(keyboard.is_available());
    const std::string reason = keyboard.unavailable_reason();
    // Searching backwards from position 0 can match only at the start, so 0 means the reason
    // begins with the given text.
    EXPECT_EQ(reason.rfind(reason_start, 0), 0u) << reason;
    for (const auto& operation :
         {std::function<void()>([&] { keyboard.press(keyboard.resolve("a")); }),
          std::function<void()>([&] { keyboard.release(keyboard.resolve("a")); }),
          std::function<void()>([&] { keyboard.is_pressed(keyboard.resolve("a")); })}) {
        try {
            operation();
            ADD_FAILURE() << "an unavailable keyboard did not refuse";
        } catch (const KeyboardError& error) {
            EXPECT_EQ(error.what(), reason);
        }
    }
}

TEST(X11Availability, SystemKeyboardOnAMissingDisplayNamesIt) {
    // Set before the keyboard is created, so that it meets this value.
    const ScopedEnv display("DISPLAY", ":3999");
    const std::unique_ptr<Keyboard> keyboard = create_system_keyboard();
    expect_unavailable(*keyboard, "No X display: cannot open display ':3999'. Pressiva needs a "
                                  "running X11 session");
}

TEST(X11Availability, SystemKeyboardWithoutDisplaySaysToSetIt) {
    const ScopedEnv display("DISPLAY", std::nullopt);
    const std::unique_ptr<Keyboard> keyboard = create_system_keyboard();
    expect_unavailable(*keyboard, "No X display: DISPLAY is not set.");
}

TEST(X11Availability, ServerWithoutXtestIsReportedWithTheRemedy) {
    // The -tst option turns XTEST off. The server is declared before the keyboard, so it outlives
    // it.
    const test_support::ScratchXServer server({"-tst"});
    X11Keyboard keyboard(server.display_name());
    expect_unavailable(keyboard,
                       "The X server on '" + server.display_name() + "' lacks the XTEST extension");
}

TEST(X11Availability, ServerWithXtestIsAvailable) {
    const test_support::ScratchXServer server({});
    X11Keyboard keyboard(server.display_name());
    EXPECT_TRUE(keyboard.is_available());
    EXPECT_EQ(keyboard.unavailable_reason(), "");
    EXPECT_FALSE(keyboard.is_pressed(keyboard.resolve("a")));
}

} // namespace
} // namespace pressiva::keyboard::x11
