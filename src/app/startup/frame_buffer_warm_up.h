#pragma once

#include <thread>

class QWidget;

namespace pressiva::app::startup {

// Maps in the memory of a window's frame buffer on a thread of its own, before the window's
// first paint. The frame buffer of a large window is several megabytes of fresh shared memory,
// and the first paint would otherwise stop at each of its pages (about a thousand of them) for
// the system to supply it. The pages keep their contents; only the X11 platform's frame buffer
// is warmed, on Linux (frame_buffer_warm_up_linux.cpp; elsewhere nothing is done).
class FrameBufferWarmUp {
public:
    // `window`: a top-level widget, at the size it is about to be shown at and not shown yet.
    // Creates its native window and its frame buffer now, as showing it would.
    explicit FrameBufferWarmUp(QWidget& window);
    ~FrameBufferWarmUp(); // waits for the thread
    FrameBufferWarmUp(const FrameBufferWarmUp&) = delete;
    FrameBufferWarmUp& operator=(const FrameBufferWarmUp&) = delete;

    // Returns once the pages are mapped in (at once when nothing was started).
    void wait();

private:
    std::thread mapper_;
};

} // namespace pressiva::app::startup
