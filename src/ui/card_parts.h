#pragma once

// The small building blocks that every card of the main window is made of: labels, entries,
// lists and buttons in their named looks, and the grids that hold them.

#include "ui/theme.h"

#include <QFont>
#include <QString>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pressiva::ui::parts {

inline constexpr int CARD_INNER_PAD_PX = 20;
inline constexpr int BUTTON_GAP_PX = 10;

// Sub-containers without a look of their own: they show their parent's background.
QWidget* plain_box(QWidget* parent);

QLabel* label(QWidget* parent, const QString& text, Variant variant, const QFont& font);

// The caption above or beside a form field.
QLabel* field_caption(QWidget* parent, const QString& text);

// An entry of the settings form, in the form's look.
QLineEdit* form_entry(QWidget* parent);

// A drop-down list that only offers its entries, in an opened list no wider than itself.
QComboBox* read_only_combo(QWidget* parent);

// A button that takes the focus from Tab only (see the definition).
QPushButton* button(QWidget* parent, const QString& text, Variant variant, const QFont& font);

QPushButton* subtle_button(QWidget* parent, const QString& text);

// The grid of a card: one column of content, padded inside the card.
QGridLayout* card_grid(QFrame* card);

// Gives a card's spare room to an empty cell beyond its last row and column, so that the
// content keeps its natural size at the card's upper left corner while the card stretches.
void keep_content_top_left(QGridLayout* grid);

// A grid without margins or spacing that fills `box`.
QGridLayout* plain_grid(QWidget* box);

} // namespace pressiva::ui::parts
