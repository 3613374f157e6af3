#pragma once

#include <QFont>
#include <QString>

class QLabel;

namespace pressiva::ui {

// Shows texts in a label that changes often, such as a counter of the current run. The label
// keeps a fixed size that only ever grows: a text that fits the width it already has is shown
// without laying out the cards around it again, which a label whose size follows its text
// would make the window do on every change. One per label.
class CounterText {
public:
    void show(QLabel& label, const QString& text);

private:
    // The text last measured with its digits as '0', where the font's digits are all as wide
    // (as in most interface fonts): a later text of the same shape is as wide, so it is shown
    // without measuring it again. Empty when nothing can be reused.
    QString measured_shape_;
    QFont measured_font_;
    qreal measured_pixel_ratio_ = 0;
};

} // namespace pressiva::ui
