// The watch for a window destroyed by another program, on the X display of the test run (Xvfb).

#include "app/startup/window_destroyed_watch.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

// Xlib after the test framework, whose names its macros (None) would replace.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

using pressiva::app::startup::WindowDestroyedWatch;

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

class WindowDestroyedWatchTest : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
};

TEST_F(WindowDestroyedWatchTest, ReportsTheWindowDestroyedByAnotherProgram) {
    WindowDestroyedWatch watch(window);
    QSignalSpy reports(&watch, &WindowDestroyedWatch::destroyed_by_another_program);

    const std::unique_ptr<Display, DisplayCloser> other(XOpenDisplay(nullptr));
    ASSERT_TRUE(other);
    XDestroyWindow(other.get(), static_cast<Window>(window.winId()));
    XSync(other.get(), False);

    EXPECT_TRUE(reports.wait(10000));
    EXPECT_EQ(reports.count(), 1);
}

TEST_F(WindowDestroyedWatchTest, NativeWindowsThatTheToolkitReplacesAreNotReported) {
    WindowDestroyedWatch watch(window);
    QSignalSpy reports(&watch, &WindowDestroyedWatch::destroyed_by_another_program);
    const WId first = window.winId();

    window.hide();
    window.windowHandle()->destroy(); // by the toolkit itself
    window.show();                    // on a new native window
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.winId(), first) << "the native window was not replaced";

    QTest::qWait(300); // the server's notice of the old window's end has arrived by now
    EXPECT_EQ(reports.count(), 0);
}

} // namespace
