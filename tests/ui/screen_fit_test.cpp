// The window on the screens of common laptops and desktops, and at 200 % (each test program
// runs on one of them, tests/ui/CMakeLists.txt): it fits the screen, down to its minimum size,
// and the run buttons, the status and the newest lines of the log are in view together
// without scrolling; the cards scroll above the log.
#include "ui_test_support.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

constexpr int LOG_LINES_IN_VIEW = 5;

// Whether the whole of `widget` is seen: shown, and inside every widget it lies in (a scroll
// area's viewport cuts off what is scrolled away, the window what lies beyond its edge).
bool wholly_in_view(const QWidget* widget) {
    if (!widget->isVisible())
        return false;
    for (const QWidget* outer = widget->parentWidget(); outer != nullptr;
         outer = outer->parentWidget()) {
        const QRect placed(widget->mapTo(outer, QPoint(0, 0)), widget->size());
        if (!outer->rect().contains(placed))
            return false;
    }
    return true;
}

// The lines of text that the log shows whole, scrolled to its newest line as it is after each
// new line (the empty line after the last line break does not count).
int log_lines_in_view(QPlainTextEdit* log) {
    const QRect view = log->viewport()->rect();
    const int newest = log->document()->blockCount() - 2;
    const QFontMetrics font(log->font());
    int seen = 0;
    for (int block = 0; block <= newest; ++block) {
        QTextCursor at(log->document()->findBlockByNumber(block));
        const QRect line = log->cursorRect(at);
        if (view.top() <= line.top() && line.top() + font.height() <= view.bottom() + 1)
            ++seen;
    }
    return seen;
}

TEST(ScreenFit, TheWindowFitsAndShowsTheRunButtonsTheStatusAndFiveLinesOfTheLog) {
    WindowHarness harness;
    AppUI& window = harness.window();
    ASSERT_TRUE(wait_until([&] { return window.isVisible(); }));
    for (int i = 0; i < 40; ++i)
        window.controller().append_log(QStringLiteral("line %1").arg(i));
    run_posted_events();

    const QRect available = window.screen()->availableGeometry();
    SCOPED_TRACE(QStringLiteral("screen %1x%2 (logical) at %3x")
                     .arg(available.width())
                     .arg(available.height())
                     .arg(window.screen()->devicePixelRatio())
                     .toStdString());
    EXPECT_LE(window.minimumWidth(), available.width());
    EXPECT_LE(window.minimumHeight(), available.height());
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());

    const auto expect_run_controls_and_log_in_view = [&window] {
        for (const QWidget* seen : {static_cast<const QWidget*>(widgets(window).start_btn),
                                    static_cast<const QWidget*>(widgets(window).stop_btn),
                                    static_cast<const QWidget*>(widgets(window).status_pill),
                                    static_cast<const QWidget*>(widgets(window).log_text)})
            EXPECT_TRUE(wholly_in_view(seen)) << seen->metaObject()->className();
        EXPECT_GE(log_lines_in_view(widgets(window).log_text), LOG_LINES_IN_VIEW);
    };
    expect_run_controls_and_log_in_view();

    // The same at the smallest size the window can be given.
    window.resize(window.minimumSize());
    ASSERT_TRUE(wait_until([&] { return window.size() == window.minimumSize(); }));
    run_posted_events();
    expect_run_controls_and_log_in_view();
}

} // namespace
} // namespace pressiva::ui::testing
