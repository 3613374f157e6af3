#pragma once

#include <X11/Xlib.h>
#include <memory>

namespace pressiva::keyboard::x11 {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
// A connection to an X server, closed when the pointer goes.
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};
// Memory that Xlib allocated for a reply and that XFree must release.
template <typename T> using XMemoryPtr = std::unique_ptr<T, XFreeDeleter>;

} // namespace pressiva::keyboard::x11
