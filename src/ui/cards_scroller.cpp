/*
 * Sizes the scroll area from its widget's hint, raised to the widget's minimum hint, plus the
 * frame on both sides.
 */
#include "ui/cards_scroller.h"

namespace pressiva::ui {

QSize CardsScroller::sizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return content->sizeHint().expandedTo(content->minimumSizeHint()) + QSize(frame, frame);
}

} // namespace pressiva::ui
