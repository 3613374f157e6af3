#include "app/dpi_awareness.h"
#include "keyboard/windows/win32_api.h"

namespace pressiva::app {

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

} // namespace pressiva::app
