// The main of every window test program: one QApplication for all tests. The tests run on the
// offscreen platform; set here too, so that the test list can be read without a display.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Without an X display, the tests that want one skip instead of aborting in Qt.
    const bool no_x_display =
        qgetenv("QT_QPA_PLATFORM").startsWith("xcb") && qEnvironmentVariableIsEmpty("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || no_x_display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
