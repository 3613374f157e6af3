#pragma once

#include <functional>

class QWidget;

namespace pressiva::ui {
class AppUI;
}

namespace pressiva::app::startup {

// Runs `action` once, on the event loop, right after `window` has painted for the first time
// (or has been shown minimized): for start-up work that the first frame does not need (the
// window icon), so that the window shows sooner. Nothing runs when the window is destroyed
// before then.
void run_after_first_frame(QWidget* window, std::function<void()> action);

// The main window's start-up steps that wait for its first frame: its icon and the tray icon
// (AppUI::finish_start_up), then the heap's free pages handed back, which the first frame and
// the icon's conversions left. Call before the window is shown; the program and the window
// tests build their windows with it.
void finish_after_first_frame(ui::AppUI& window);

} // namespace pressiva::app::startup
