// Start-up work deferred until the window has painted: it runs once, also for a window that
// starts minimized (which a window manager keeps unmapped, so it does not paint until it is
// restored), and never for a window that goes before it is shown.

#include "app/startup/after_first_frame.h"
#include "ui_test_support.h"

#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace pressiva::app::startup {
namespace {

using ui::testing::run_posted_events;
using ui::testing::wait_until;

TEST(AfterFirstFrame, RunsOnceAfterTheFirstPaint) {
    QWidget window;
    int runs = 0;
    run_after_first_frame(&window, [&runs] { ++runs; });
    run_posted_events();
    EXPECT_EQ(runs, 0); // not before the window is shown

    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(wait_until([&runs] { return runs > 0; }));
    window.repaint();
    run_posted_events();
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, RunsForAWindowShownMinimizedWithoutPainting) {
    QWidget window;
    bool painted = false;
    // Stands in for the window manager: a minimized window gets no paint event.
    struct PaintBlocker : QObject {
        bool* painted;
        explicit PaintBlocker(bool* flag) : painted(flag) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                *painted = true;
                return true;
            }
            return false;
        }
    };
    int runs = 0;
    run_after_first_frame(&window, [&runs] { ++runs; });
    PaintBlocker blocker(&painted); // installed last, so it sees the events first
    window.installEventFilter(&blocker);

    window.showMinimized();
    EXPECT_TRUE(wait_until([&runs] { return runs > 0; }));
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, NothingRunsForAWindowDestroyedBeforeItPaints) {
    int runs = 0;
    {
        QWidget window;
        run_after_first_frame(&window, [&runs] { ++runs; });
    }
    run_posted_events();
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace pressiva::app::startup
