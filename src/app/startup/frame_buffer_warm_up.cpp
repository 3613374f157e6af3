#include "app/startup/frame_buffer_warm_up.h"

namespace pressiva::app::startup {

// The constructor, which starts the thread where there is one, is the platform's
// (frame_buffer_warm_up_linux.cpp, frame_buffer_warm_up_none.cpp).

FrameBufferWarmUp::~FrameBufferWarmUp() {
    wait();
}

void FrameBufferWarmUp::wait() {
    if (mapper_.joinable())
        mapper_.join();
}

} // namespace pressiva::app::startup
