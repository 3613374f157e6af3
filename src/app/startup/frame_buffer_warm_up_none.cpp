#include "app/startup/frame_buffer_warm_up.h"

namespace pressiva::app::startup {

// Where the window has no frame buffer before its first paint (Windows), or the system cannot
// map a range's pages in ahead (no MADV_POPULATE_WRITE), the first paint maps them in.
FrameBufferWarmUp::FrameBufferWarmUp(QWidget&) {}

} // namespace pressiva::app::startup
