#pragma once

#include <functional>

class QWidget;

namespace pressiva::ui {

// Runs `action` once, on the event loop, right after `window` has painted for the first time:
// for start-up work that the first frame does not need (the window icon), so that the window
// shows sooner. Nothing runs when the window is destroyed before it first paints.
void run_after_first_frame(QWidget* window, std::function<void()> action);

} // namespace pressiva::ui
