#include "app/command_line.h"
// shellapi.h needs what windows.h declares, so the order stays.
// clang-format off
#include "keyboard/windows/win32_api.h"
#include <shellapi.h>
// clang-format on

namespace pressiva::app {

// argv holds the arguments in the ANSI code page, which cannot carry every profile name; the
// wide command line can.
QStringList process_arguments(int /*argc*/, char* /*argv*/[]) {
    QStringList arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            arguments << QString::fromWCharArray(wide[i]);
        }
        LocalFree(wide);
    }
    return arguments;
}

} // namespace pressiva::app
