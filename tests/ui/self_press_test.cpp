// The program's own key presses against its own window, on a real X server: Qt on xcb, the
// real X11 keyboard injecting through XTEST, and the window holding the keyboard focus, as
// when a user clicks Test or Start and leaves Pressiva in front.

#include "app/startup/after_first_frame.h"
#include "ui_test_support.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

using namespace std::chrono_literals;

// Counts the key events that the X server delivers to the application. Installed after the
// window's own filter, so it sees them before that filter can drop them.
class DeliveredKeys : public QObject {
public:
    DeliveredKeys() { qApp->installEventFilter(this); }
    int presses(Qt::Key key) const { return presses_.value(key); }
    int releases(Qt::Key key) const { return releases_.value(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Each event reaches the window object first and then its widget: count it once.
        if (!watched->isWindowType() || !event->spontaneous())
            return false;
        if (event->type() == QEvent::KeyPress)
            ++presses_[static_cast<QKeyEvent*>(event)->key()];
        else if (event->type() == QEvent::KeyRelease)
            ++releases_[static_cast<QKeyEvent*>(event)->key()];
        return false;
    }

private:
    QHash<int, int> presses_;
    QHash<int, int> releases_;
};

// The real window with the system keyboard, shown and active.
class SelfPress : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under scripts/with-xvfb.sh)";
        AppUIDeps deps;
        deps.dialogs = std::make_unique<ScriptedDialogs>();
        EngineTiming quick;
        quick.second = 100ms;
        deps.controller.engine_timing = quick;
        window_ = std::make_unique<AppUI>(std::move(deps));
        app::startup::finish_after_first_frame(*window_);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        run_posted_events();
        ASSERT_TRUE(window_->controller().engine().keyboard().is_available());
    }

    AppUI& window() { return *window_; }

    int log_lines_starting(const QString& start) {
        int count = 0;
        for (const QString& line : log_lines(window()))
            if (line.startsWith(start) || line.contains(QStringLiteral("] ") + start))
                ++count;
        return count;
    }

    // Gives time to anything that the delivered keys set off (there must be nothing).
    void let_echoes_run() {
        wait_until([] { return false; }, 300ms);
    }

private:
    TempAppData app_data_;
    std::unique_ptr<AppUI> window_;
};

TEST_F(SelfPress, TestOnTheFocusedTestButtonPressesOnce) {
    widgets(window()).keys_entry->setText(QStringLiteral("space, e"));
    widgets(window()).test_btn->setFocus(Qt::TabFocusReason); // reached with Tab, then clicked
    DeliveredKeys delivered;

    QTest::mouseClick(widgets(window()).test_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return delivered.releases(Qt::Key_Space) >= 1; }))
        << "the injected key never reached the window";
    let_echoes_run();

    EXPECT_EQ(log_lines_starting(QStringLiteral("Test pressed 'space'")), 1);
    EXPECT_EQ(delivered.presses(Qt::Key_Space), 1);
}

TEST_F(SelfPress, ClickingAButtonLeavesTheFocusInTheFieldAndTheKeyTypesNothing) {
    widgets(window()).keys_entry->setText(QStringLiteral("e"));
    widgets(window()).keys_entry->setFocus(Qt::MouseFocusReason);
    widgets(window()).keys_entry->setCursorPosition(
        static_cast<int>(widgets(window()).keys_entry->text().size()));
    DeliveredKeys delivered;

    QTest::mouseClick(widgets(window()).test_btn, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), widgets(window()).keys_entry);
    ASSERT_TRUE(wait_until([&] { return delivered.releases(Qt::Key_E) >= 1; }));
    let_echoes_run();

    EXPECT_EQ(widgets(window()).keys_entry->text(), QStringLiteral("e"));
    EXPECT_EQ(log_lines_starting(QStringLiteral("Test pressed 'e'")), 1);

    // Keys that the user types still arrive.
    QTest::keyClicks(widgets(window()).keys_entry, QStringLiteral(", f"));
    EXPECT_EQ(widgets(window()).keys_entry->text(), QStringLiteral("e, f"));
}

TEST_F(SelfPress, ARunWithSpaceAndReturnNeverPressesTheFocusedButton) {
    widgets(window()).keys_entry->setText(QStringLiteral("space, return"));
    set_combo_text(widgets(window()).mode_combo, QStringLiteral("fixed"));
    widgets(window()).fixed_entry->setText(QStringLiteral("1"));
    widgets(window()).test_btn->setFocus(Qt::TabFocusReason);
    DeliveredKeys delivered;

    QTest::mouseClick(widgets(window()).start_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return delivered.releases(Qt::Key_Return) >= 2; }, 10s));
    window().controller().on_stop();
    ASSERT_TRUE(wait_for_log_line(window(), QStringLiteral("=== Automation Stopped ===")));
    let_echoes_run();

    EXPECT_EQ(log_lines_starting(QStringLiteral("Test pressed")), 0);
    EXPECT_EQ(log_lines_starting(QStringLiteral("=== Automation Started ===")), 1);
    // One press of each key per press line of the run: nothing pressed twice.
    EXPECT_EQ(delivered.presses(Qt::Key_Space),
              log_lines_starting(QStringLiteral("Pressed 'space'")));
    EXPECT_EQ(delivered.presses(Qt::Key_Return),
              log_lines_starting(QStringLiteral("Pressed 'return'")));
}

} // namespace
} // namespace pressiva::ui::testing
