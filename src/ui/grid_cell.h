#pragma once

#include <Qt>

class QGridLayout;
class QLayout;
class QWidget;

namespace pressiva::ui {

// A cell of a grid layout, counted from 0.
struct Cell {
    int row = 0;
    int column = 0;
    int row_span = 1;
    int column_span = 1;
};

// Outer padding around a widget in its cell, in pixels.
struct Pad {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// How a widget sits in its cell: flush left at its natural width, or stretched over the cell.
enum class Sticky { West, Fill };

// Places `widget` in `cell` of `grid` with `pad` around it. The padding lives in a small box
// layout around the widget (a grid has no per-cell margins); that box is returned so that the
// placement can be taken out of the grid again.
QLayout* place(QGridLayout* grid, QWidget* widget, Cell cell, Sticky sticky, Pad pad = {});

// Takes every placement out of `grid`; the widgets stay alive.
void clear_grid(QGridLayout* grid);

} // namespace pressiva::ui
