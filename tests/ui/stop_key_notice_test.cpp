// A keyboard that cannot see held keys on this desktop: Start says so once, as a warning.

#include "app/startup/after_first_frame.h"
#include "command_test_support.h"
#include "keyboard/keyboard_notices.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

const QString NOTICE = QStringLiteral("The stop key cannot be seen on this desktop.");

// One object plays both roles. The window is handed only the keyboard pointer, so it has to find
// the notice through that same object.
class KeyboardWithNotice final : public keyboard::FakeKeyboard, public keyboard::KeyboardNotices {
public:
    std::string notice;
    std::string stop_key_notice() const override { return notice; }
};

// The members are destroyed in reverse order, so the window goes first, while the keyboard and the
// temporary APPDATA are still there.
struct NoticeWindow {
    explicit NoticeWindow(std::string notice) {
        // Set before the window is built, so the text is there whenever the window asks for it.
        keyboard->notice = std::move(notice);
        AppUIDeps deps;
        deps.controller.keyboard = keyboard;
        deps.dialogs = std::make_unique<ScriptedDialogs>();
        deps.controller.engine_timing = fast_timing();
        window = std::make_unique<AppUI>(std::move(deps));
        app::startup::finish_after_first_frame(*window);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Runs one full cycle and returns with the engine idle, so it can be called again at once. A
    // failed ASSERT ends only this helper, not the test that called it.
    void start_and_stop() {
        click(widgets(*window).start_btn);
        // Stop is enabled once the window has taken in the run's status.
        ASSERT_TRUE(wait_until([&] { return widgets(*window).stop_btn->isEnabled(); }));
        click(widgets(*window).stop_btn);
        ASSERT_TRUE(wait_until([&] { return !window->controller().engine().is_running(); }));
        // Lets log lines still queued at the end of the run reach the window before the test reads
        // them.
        run_posted_events();
    }

    TempAppData app_data;
    std::shared_ptr<KeyboardWithNotice> keyboard = std::make_shared<KeyboardWithNotice>();
    std::unique_ptr<AppUI> window;
};

TEST(StopKeyNotice, IsLoggedOnceAsAWarningAtTheFirstStart) {
    NoticeWindow ui(NOTICE.toStdString());
    ui.start_and_stop();
    // The second run is what shows that the notice is not repeated.
    ui.start_and_stop();

    const std::vector<LogEntry> entries = log_entries(*ui.window);
    std::vector<LogEntry> notices;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(notices),
                 [](const LogEntry& entry) { return entry.text == NOTICE; });
    ASSERT_EQ(notices.size(), 1U);
    // The colour is optional, so it is checked before it is dereferenced below.
    ASSERT_TRUE(notices[0].colour);
    EXPECT_EQ(*notices[0].colour, WARNING_COLOUR);
    // Told after the settings, before the run's own lines.
    EXPECT_TRUE(in_order(log_lines(*ui.window), {QStringLiteral("Settings applied:"), NOTICE}));
}

TEST(StopKeyNotice, AnEmptyNoticeLogsNothing) {
    NoticeWindow ui("");
    ui.start_and_stop();
    const QStringList lines = log_lines(*ui.window);
    // An empty notice passed on without a check would show up as a blank line.
    EXPECT_FALSE(lines.contains(QString()));
    EXPECT_FALSE(lines.filter(QStringLiteral("stop key cannot")).size() > 0);
}

} // namespace
} // namespace pressiva::ui::testing
