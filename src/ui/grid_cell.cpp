#include "ui/grid_cell.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace pressiva::ui {

QLayout* place(QGridLayout* grid, QWidget* widget, Cell cell, Sticky sticky, Pad pad) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    box->setSpacing(0);
    box->addWidget(widget, 0, sticky == Sticky::West ? Qt::AlignLeft : Qt::Alignment());
    grid->addLayout(box, cell.row, cell.column, cell.row_span, cell.column_span);
    return box;
}

void clear_grid(QGridLayout* grid) {
    while (QLayoutItem* item = grid->takeAt(0))
        delete item; // a padding box or a widget item; neither owns the widget
}

} // namespace pressiva::ui
