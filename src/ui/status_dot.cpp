/*
 * Paints a disc on a square of fixed size; each colour setter asks for a repaint, which happens
 * later in paintEvent.
 */
#include "ui/status_dot.h"

#include <QPainter>

namespace pressiva::ui {

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(SIZE_PX, SIZE_PX);
}

void StatusDot::set_background(const QColor& colour) {
    background_ = colour;
    update();
}

void StatusDot::set_fill(const QColor& colour) {
    fill_ = colour;
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    // (12 - 8) / 2 = 2, so the disc spans 2 to 10 on both axes.
    const qreal inset = (SIZE_PX - DISC_DIAMETER_PX) / 2.0;
    painter.drawEllipse(QRectF(inset, inset, DISC_DIAMETER_PX, DISC_DIAMETER_PX));
}

} // namespace pressiva::ui
