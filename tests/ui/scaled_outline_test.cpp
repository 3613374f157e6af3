// Outlines on a screen at 200 %: a pixel of the design is two device pixels, and an outline
// fills both, flush with the edges, all the way round (a stroked line lost its outer half at
// the top and left and left a gap at the bottom and right).

#include "ui_test_support.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

const QString OUTLINE = QStringLiteral("#2a2b31");

// The widget as drawn, in device pixels.
QImage device_pixels(QWidget* widget) {
    const QPixmap grabbed = widget->grab();
    EXPECT_DOUBLE_EQ(grabbed.devicePixelRatio(), 2.0);
    return grabbed.toImage();
}

TEST(ScaledOutline, FillsTwoDevicePixelsAtEveryEdge) {
    WindowHarness ui;
    for (QWidget* widget : {static_cast<QWidget*>(widgets(ui.window()).status_pill),
                            static_cast<QWidget*>(widgets(ui.window()).keys_entry)}) {
        const QImage image = device_pixels(widget);
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        const int middle_x = image.width() / 2;
        const int middle_y = image.height() / 2;
        const QString name = widget->metaObject()->className();
        for (const QPoint outline :
             {QPoint(0, middle_y), QPoint(1, middle_y), QPoint(right, middle_y),
              QPoint(right - 1, middle_y), QPoint(middle_x, 0), QPoint(middle_x, 1),
              QPoint(middle_x, bottom), QPoint(middle_x, bottom - 1)})
            EXPECT_EQ(QColor(image.pixel(outline)).name(), OUTLINE)
                << name.toStdString() << " at " << outline.x() << "," << outline.y();
        for (const QPoint inside : {QPoint(2, 2), QPoint(right - 2, bottom - 2)})
            EXPECT_NE(QColor(image.pixel(inside)).name(), OUTLINE)
                << name.toStdString() << " at " << inside.x() << "," << inside.y();
    }
}

} // namespace
} // namespace pressiva::ui::testing
