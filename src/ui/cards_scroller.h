#pragma once

#include <QScrollArea>

namespace pressiva::ui {

// A scroll area that asks for the whole natural size of its widget. QScrollArea caps its size
// hint at a few dozen lines of text, which would make the layout scroll cards that fit.
class CardsScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override;
};

} // namespace pressiva::ui
