// The main of every window test program: one QApplication for all tests. The tests run on the
// offscreen platform, or where Qt has none on the system's own (PRESSIVA_TEST_PLATFORM, from
// tests/ui/CMakeLists.txt); set here too, so that the test list can be read without the
// platform that ctest names.

#include "app/process_setup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // As in the program: on Windows a test whose thread used a regular expression would
    // otherwise crash when the thread ends.
    pressiva::app::set_up_process();
    // Without an X display, the tests that want one skip instead of aborting in Qt.
    const bool no_x_display =
        qgetenv("QT_QPA_PLATFORM").startsWith("xcb") && qEnvironmentVariableIsEmpty("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || no_x_display)
        qputenv("QT_QPA_PLATFORM", PRESSIVA_TEST_PLATFORM);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
