// Pressiva: presses keyboard keys automatically. Takes no command-line arguments.

#include "ui/app_ui.h"
#include "ui/display_check.h"

#include <QApplication>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#ifdef Q_OS_WIN
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Asks for system DPI awareness. Called after QApplication, which has already declared the
// finer per-monitor awareness; the system then refuses this call and Qt's choice stays. The
// result is not looked at.
void declare_dpi_awareness() {
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        if (auto set = reinterpret_cast<SetAwareness>(
                reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness"))))
            set(1);
        FreeLibrary(shcore);
    }
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    if (const std::string reason = pressiva::ui::missing_display_reason(); !reason.empty()) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pressiva"));
    // The desktop entry's name: Wayland's app id, so that docks group the window under it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRESSIVA_APP_ID));
#ifdef Q_OS_WIN
    declare_dpi_awareness();
#endif

    std::unique_ptr<pressiva::ui::AppUI> window;
    try {
        window = std::make_unique<pressiva::ui::AppUI>();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Pressiva could not start: %s\n", error.what());
        return 1;
    }
    window->show();
    const int status = QApplication::exec();
    // Closing hid the window and ended the loop; destroying it now stops and joins a worker
    // that is still finishing, so no key stays held when the process ends.
    window.reset();
    return status;
}
