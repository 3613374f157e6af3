// The guard around the toolkit's start: what happens to the toolkit's messages while it
// stands by, and how a fatal message ends the process.

#include "app/startup/display_start_guard.h"

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using pressiva::app::startup::DisplayStartGuard;

QStringList& received() {
    static QStringList messages;
    return messages;
}

void record(QtMsgType, const QMessageLogContext& context, const QString& text) {
    received() << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}

TEST(DisplayStartGuard, PassesTheMessagesItHeldToThePreviousHandlerInOrder) {
    received().clear();
    const QtMessageHandler before = qInstallMessageHandler(record);
    {
        DisplayStartGuard guard;
        qWarning("first");
        qInfo("second");
        EXPECT_TRUE(received().isEmpty()) << "held while the toolkit starts";
    }
    qWarning("after");
    qInstallMessageHandler(before);
    EXPECT_EQ(received(),
              (QStringList{QStringLiteral("default: first"), QStringLiteral("default: second"),
                           QStringLiteral("default: after")}));
}

TEST(DisplayStartGuardDeathTest, AToolkitFailureWithoutADisplayEndsWithOneLineAndStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qunsetenv("QT_QPA_PLATFORM");
            qunsetenv("WAYLAND_DISPLAY");
            qputenv("DISPLAY", ":4242");
            DisplayStartGuard guard;
            qWarning("qt.qpa.xcb: could not connect to display :4242");
            qFatal("This application failed to start because no Qt platform plugin could be "
                   "initialized.");
        },
        ::testing::ExitedWithCode(1),
        // The last line (the test program's own start may print before the guard).
        "(^|\n)Pressiva needs a desktop session: no X display at ':4242'\\.\n$");
}

TEST(DisplayStartGuardDeathTest, AWarningMadeFatalStillEndsWithTheOneLineWithoutADisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv("QT_FATAL_WARNINGS", "1");
            qunsetenv("QT_QPA_PLATFORM");
            qunsetenv("WAYLAND_DISPLAY");
            qputenv("DISPLAY", ":4242");
            DisplayStartGuard guard;
            qWarning("qt.qpa.xcb: could not connect to display :4242");
            std::abort(); // where the toolkit would end the process after that warning
        },
        ::testing::ExitedWithCode(1),
        "(^|\n)Pressiva needs a desktop session: no X display at ':4242'\\.\n$");
}

TEST(DisplayStartGuardDeathTest, AnotherToolkitFailureStillShowsTheToolkitsMessagesAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The offscreen platform needs no display: the fault must be another one.
    EXPECT_DEATH(
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            DisplayStartGuard guard;
            qWarning("held before the failure");
            qFatal("the toolkit failed");
        },
        "held before the failure.*the toolkit failed");
}

} // namespace
