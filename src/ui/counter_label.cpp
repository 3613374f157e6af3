#include "ui/counter_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSize>
#include <algorithm>

namespace pressiva::ui {

namespace {

// `text` with every digit as '0'.
QString digit_shape(const QString& text) {
    QString shape = text;
    std::replace_if(
        shape.begin(), shape.end(), [](QChar c) { return c.isDigit(); }, u'0');
    return shape;
}

bool digits_equally_wide(const QFontMetrics& metrics) {
    const int zero = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(digit) != zero)
            return false;
    }
    return true;
}

} // namespace

void CounterText::show(QLabel& label, const QString& text) {
    if (label.text() == text)
        return;
    label.setText(text);
    // Measuring a text lays it out anew, which costs as much as drawing it: a text of the shape
    // measured last, in the same font on a screen of the same density, has that width.
    const bool fixed = label.minimumSize() == label.maximumSize();
    const QString shape = digit_shape(text);
    if (fixed && !measured_shape_.isEmpty() && shape == measured_shape_ &&
        label.font() == measured_font_ && label.devicePixelRatioF() == measured_pixel_ratio_)
        return;
    const QSize wanted = label.sizeHint(); // measured for the new text
    measured_font_ = label.font();
    measured_pixel_ratio_ = label.devicePixelRatioF();
    measured_shape_ = digits_equally_wide(label.fontMetrics()) ? shape : QString();
    // A label of fixed size asks for no layout when its text changes.
    if (fixed && wanted.width() <= label.minimumWidth() && wanted.height() == label.minimumHeight())
        return;
    // Wider than before, or the first text: the label grows once, and its cards are laid out.
    label.setFixedSize(std::max(wanted.width(), fixed ? label.minimumWidth() : 0), wanted.height());
}

} // namespace pressiva::ui
