// The window on a 1000x700 screen: smaller than the 1040 px width it opens at and than the
// height its content needs.
#include "ui_test_support.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

TEST(SmallScreen, WindowOpensWithinTheScreenAndTheCardsScrollUpAndDown) {
    WindowHarness harness;
    AppUI& window = harness.window();
    run_posted_events();

    const QRect available = window.screen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1000, 700));
    EXPECT_LT(window.width(), available.width());
    EXPECT_GE(window.width(), window.minimumWidth());
    EXPECT_LT(window.height(), available.height());
    EXPECT_GE(window.height(), window.minimumHeight());

    window.show();
    auto* scroller = window.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(wait_until([&] { return scroller->verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
}

} // namespace
} // namespace pressiva::ui::testing
