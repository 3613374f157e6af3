#include "ui/counter_label.h"

#include <QLabel>
#include <QSize>
#include <QString>
#include <algorithm>

namespace pressiva::ui {

void show_counter_text(QLabel& label, const QString& text) {
    if (label.text() == text)
        return;
    // A label of fixed size asks for no layout when its text changes.
    label.setText(text);
    const QSize wanted = label.sizeHint(); // measured for the new text
    const bool fixed = label.minimumSize() == label.maximumSize();
    if (fixed && wanted.width() <= label.minimumWidth() && wanted.height() == label.minimumHeight())
        return;
    // Wider than before, or the first text: the label grows once, and its cards are laid out.
    label.setFixedSize(std::max(wanted.width(), fixed ? label.minimumWidth() : 0), wanted.height());
}

} // namespace pressiva::ui
