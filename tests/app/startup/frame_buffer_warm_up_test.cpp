// The frame buffer warm-up on the X display of the test run (Xvfb): the buffer's pages are in
// memory before the window's first paint, and that paint draws into the same buffer instead of
// making one of its own.

#include "app/startup/frame_buffer_warm_up.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using pressiva::app::startup::FrameBufferWarmUp;

namespace {

struct FrameBuffer {
    const uchar* bits = nullptr;
    qsizetype size = 0;
};

FrameBuffer frame_buffer_of(QWidget& window) {
    QBackingStore* store = window.backingStore();
    const QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    const auto& image = static_cast<const QImage&>(*device);
    return {image.constBits(), image.sizeInBytes()};
}

struct Residency {
    long resident = 0;
    long pages = 0;
};

// How many of the buffer's pages the process has in memory.
Residency residency_of(const FrameBuffer& buffer) {
    const auto page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.bits) & ~(page_size - 1);
    const auto end =
        reinterpret_cast<std::uintptr_t>(buffer.bits) + static_cast<std::uintptr_t>(buffer.size);
    std::vector<unsigned char> in_memory((end - begin + page_size - 1) / page_size);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in_memory.data()) != 0)
        return {};
    return {static_cast<long>(std::count_if(in_memory.begin(), in_memory.end(),
                                            [](unsigned char flags) { return flags & 1; })),
            static_cast<long>(in_memory.size())};
}

// Notes the buffer that its first paint draws into.
class PaintedWindow : public QWidget {
public:
    const uchar* first_painted_into = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!first_painted_into)
            first_painted_into = frame_buffer_of(*this).bits;
    }
};

TEST(FrameBufferWarmUp, TheFirstPaintDrawsIntoPagesAlreadyInMemory) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    PaintedWindow window;
    window.resize(1040, 900);
    FrameBufferWarmUp warm_up(window);
    warm_up.wait();

    const FrameBuffer warmed = frame_buffer_of(window);
    ASSERT_NE(warmed.bits, nullptr) << "no frame buffer before the window is shown";
    const Residency residency = residency_of(warmed);
    EXPECT_GT(residency.pages, 0);
    EXPECT_EQ(residency.resident, residency.pages);

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.first_painted_into != nullptr; }, 10000))
        << "the window was not painted";
    EXPECT_EQ(window.first_painted_into, warmed.bits) << "the first paint made a buffer of its own";
}

} // namespace
