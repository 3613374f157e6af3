#pragma once

#include <functional>

class QWidget;

namespace pressiva::ui {

// Runs `action` once, on the event loop, right after `window` has painted for the first time
// (or has been shown minimized): for start-up work that the first frame does not need (the
// window icon), so that the window shows sooner. Nothing runs when the window is destroyed
// before then.
void run_after_first_frame(QWidget* window, std::function<void()> action);

// Hands the heap's free pages back to the system (glibc; elsewhere nothing): start-up frees
// several hundred kilobytes of decoded images and converted copies that would otherwise stay
// resident for the whole life of the process.
void release_free_heap();

} // namespace pressiva::ui
