// The window used with the keyboard alone: Tab reaches every control and leaves the log, Enter
// clicks the focused button, the run buttons hand the focus on, and the control that has the
// focus is marked once the keyboard has moved it.

#include "ui_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

// No press falls due while a test looks: a run only starts and stops.
WindowOptions idle_window() {
    EngineTiming timing;
    timing.second = std::chrono::hours(1);
    return WindowOptions{}.with_engine_timing(timing);
}

// The window in front, as when the user works in it.
void bring_to_front(AppUI& window) {
    window.activateWindow();
    ASSERT_TRUE(wait_until([&] { return window.isActiveWindow(); }));
    run_posted_events();
}

struct EnterKey {
    const char* name;
    Qt::Key key;
};

class EnterOnAButton : public ::testing::TestWithParam<EnterKey> {};

TEST_P(EnterOnAButton, StartsAndStopsARunAndTheFocusFollowsTheOfferedButton) {
    WindowHarness harness(idle_window());
    AppUI& window = harness.window();
    bring_to_front(window);

    widgets(window).start_btn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widgets(window).start_btn, GetParam().key);
    ASSERT_TRUE(wait_until([&] { return widgets(window).stop_btn->isEnabled(); }));
    EXPECT_TRUE(window.controller().engine().is_running());
    EXPECT_EQ(QApplication::focusWidget(), widgets(window).stop_btn);

    QTest::keyClick(widgets(window).stop_btn, GetParam().key);
    ASSERT_TRUE(wait_until([&] { return widgets(window).start_btn->isEnabled(); }));
    EXPECT_FALSE(window.controller().engine().is_running());
    EXPECT_EQ(QApplication::focusWidget(), widgets(window).start_btn);
}

TEST_P(EnterOnAButton, ClearsTheLog) {
    WindowHarness harness(idle_window());
    AppUI& window = harness.window();
    bring_to_front(window);
    ASSERT_FALSE(log_lines(window).isEmpty());

    widgets(window).clear_btn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widgets(window).clear_btn, GetParam().key);
    run_posted_events();
    const QStringList lines = log_lines(window);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.front().endsWith(QStringLiteral("Log cleared")))
        << lines.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterOnAButton,
                         ::testing::Values(EnterKey{"Return", Qt::Key_Return},
                                           EnterKey{"keypad_Enter", Qt::Key_Enter}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardUse, AClickedStartLeavesTheFocusWhereItWas) {
    WindowHarness harness(idle_window());
    AppUI& window = harness.window();
    bring_to_front(window);
    widgets(window).test_btn->setFocus(Qt::TabFocusReason); // Test stays usable during a run

    QTest::mouseClick(widgets(window).start_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return widgets(window).stop_btn->isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), widgets(window).test_btn);
    window.controller().on_stop();
}

TEST(KeyboardUse, AFieldLockedByTheRunHandsTheFocusToStopAndTheCardsStayWhereTheyWere) {
    WindowHarness harness(idle_window());
    AppUI& window = harness.window();
    // Short enough that the cards scroll.
    window.resize(window.minimumSize());
    bring_to_front(window);
    auto* cards = window.findChild<QScrollArea*>();
    ASSERT_NE(cards, nullptr);
    widgets(window).keys_entry->setFocus(Qt::MouseFocusReason);
    cards->verticalScrollBar()->setValue(0);
    run_posted_events();

    QTest::mouseClick(widgets(window).start_btn, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return widgets(window).stop_btn->isEnabled(); }));
    run_posted_events();
    EXPECT_EQ(QApplication::focusWidget(), widgets(window).stop_btn);
    EXPECT_EQ(cards->verticalScrollBar()->value(), 0);
    window.controller().on_stop();
}

TEST(KeyboardUse, TabLeavesTheLogAndTypesNothingIntoIt) {
    WindowHarness harness(idle_window());
    AppUI& window = harness.window();
    bring_to_front(window);
    const QString before = widgets(window).log_text->toPlainText();

    widgets(window).log_text->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widgets(window).log_text, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), widgets(window).log_text);
    widgets(window).log_text->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widgets(window).log_text, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), widgets(window).log_text);
    EXPECT_EQ(widgets(window).log_text->toPlainText(), before);
}

struct FocusMark {
    const char* what;
    QWidget* (*widget)(AppUI&);
    const char* ring; // the colour of the mark
};

class FocusMarkTest : public ::testing::TestWithParam<FocusMark> {};

TEST_P(FocusMarkTest, ShowsOnceTheKeyboardHasMovedTheFocus) {
    WindowHarness harness(idle_window());
    AppUI& window = harness.window();
    bring_to_front(window);
    QWidget* widget = GetParam().widget(window);
    // The ring is two pixels wide: its inner pixel, and a pixel of the padding beside it whose
    // colour the ring's would be without it (which changes under the pointer).
    const int row = widget->height() / 2;
    const auto ring_pixel = [&] { return pixel_at(widget, QPoint(1, row)).name(); };
    const auto padding_pixel = [&] { return pixel_at(widget, QPoint(5, row)).name(); };

    // Focus given without the keyboard (a click in a field, the window's first focus): as drawn
    // in the design.
    widget->setFocus(Qt::MouseFocusReason);
    run_posted_events();
    EXPECT_EQ(ring_pixel(), padding_pixel());

    // Tab away and Shift+Tab back.
    QTest::keyClick(widget, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), widget);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), widget);
    run_posted_events();
    EXPECT_EQ(ring_pixel(), QLatin1String(GetParam().ring));
    EXPECT_NE(padding_pixel(), QLatin1String(GetParam().ring));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusMarkTest,
    ::testing::Values(
        FocusMark{"keys_field", [](AppUI& w) -> QWidget* { return widgets(w).keys_entry; },
                  "#d51920"},
        FocusMark{"primary_Start", [](AppUI& w) -> QWidget* { return widgets(w).start_btn; },
                  "#f4f4f5"},
        FocusMark{"subtle_Save", [](AppUI& w) -> QWidget* { return widgets(w).save_profile_btn; },
                  "#d51920"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace pressiva::ui::testing
