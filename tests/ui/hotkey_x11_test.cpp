// The start/stop hotkey of the real window on a real X server: Qt on xcb, the system hotkey
// registrar grabbing the key on the root window, and another X client holding the keyboard
// focus while XTEST presses the combination.

#include "app/startup/after_first_frame.h"
#include "keyboard/x11/x11_keyboard.h"
#include "support/x_key_recorder.h"
#include "ui/hotkey_binding.h"
#include "ui_test_support.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

using namespace std::chrono_literals;

const QByteArray HOTKEY_PROFILE =
    R"({"active": "Work", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
          "Work": {"name": "Work", "keys": ["e"], "toggle_key": "ctrl+f7"}}})";

class HotkeyOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under scripts/with-xvfb.sh)";
        ASSERT_TRUE(injector_.is_available()) << injector_.unavailable_reason();
        app_data_.write_profiles(HOTKEY_PROFILE);
        AppUIDeps deps;
        deps.dialogs = std::make_unique<ScriptedDialogs>();
        EngineTiming idle; // no press falls due: the run only starts and stops
        idle.second = 1h;
        deps.controller.engine_timing = idle;
        window_ = std::make_unique<AppUI>(std::move(deps));
        app::startup::finish_after_first_frame(*window_);
        window_->show();
        run_posted_events();
        ASSERT_EQ(window_->controller().hotkey_binding().bound_key(), QStringLiteral("ctrl+f7"))
            << log_lines(*window_).join(QLatin1Char('\n')).toStdString();
    }

    void tap(const std::string& name) {
        const keyboard::KeyCombination keys = injector_.resolve(name);
        injector_.press(keys);
        injector_.release(keys);
    }

    bool status_becomes(const QString& status) {
        return wait_until([&] { return shown_status(*window_) == status; }, 10s);
    }

    TempAppData app_data_;
    keyboard::x11::X11Keyboard injector_;
    std::unique_ptr<AppUI> window_;
};

TEST_F(HotkeyOnX11, PressesStartAndStopARunWhileAnotherClientHasTheFocus) {
    test_support::XKeyRecorder other_client; // takes the keyboard focus from the window

    tap("ctrl+f7");
    ASSERT_TRUE(status_becomes(QStringLiteral("RUNNING")));

    // Start saved the form over the profile; the form carries the hotkey, so it stays.
    tap("ctrl+f7");
    ASSERT_TRUE(status_becomes(QStringLiteral("STOPPED")));
    EXPECT_TRUE(wait_until([&] { return !window_->controller().engine().is_running(); }, 10s));

    // The grab kept F7 from the focused client; only Ctrl reached it.
    for (const auto& event : other_client.collect(8, 300ms))
        EXPECT_NE(event.keysym_name, "F7");
}

} // namespace
} // namespace pressiva::ui::testing
