#include "app/startup/frame_buffer_warm_up.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace pressiva::app::startup {

FrameBufferWarmUp::FrameBufferWarmUp(QWidget& window) {
    // Other platforms allocate their buffers when painting begins (Wayland) or own them in
    // another way: only X11's frame buffer exists before the first paint.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow())
        return;
    window.winId(); // its native window, which showing it would create
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    store->resize(window.size()); // the size that the first paint finds: the buffer is kept
    // An empty paint: with a scale factor, the buffer's image is set up at the start of a paint.
    store->beginPaint(QRegion());
    const QPaintDevice* device = store->paintDevice();
    const uchar* bits = nullptr;
    std::uintptr_t size = 0;
    if (device && device->devType() == QInternal::Image) {
        const auto& image = static_cast<const QImage&>(*device);
        bits = image.constBits();
        size = static_cast<std::uintptr_t>(image.sizeInBytes());
    }
    store->endPaint();
    if (!bits)
        return;
    const auto page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto end = reinterpret_cast<std::uintptr_t>(bits) + size;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(bits) & ~(page_size - 1);
    // The kernel supplies the pages as if they were written, without writing to them, so the
    // window's thread may paint meanwhile. Should the buffer be replaced meanwhile (the window
    // resized), the call meets an unmapped range and fails, or maps in pages that are in use
    // anyway. Kernels before 5.14 refuse the call: the first paint then maps them in as before.
    mapper_ = std::thread([begin, end] {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    });
}

} // namespace pressiva::app::startup
