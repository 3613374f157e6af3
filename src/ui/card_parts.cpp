#include "ui/card_parts.h"

#include "ui/field_width_combo.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace pressiva::ui::parts {

QWidget* plain_box(QWidget* parent) {
    return new QWidget(parent);
}

QLabel* label(QWidget* parent, const QString& text, Variant variant, const QFont& font) {
    auto* widget = new QLabel(text, parent);
    set_variant(widget, variant);
    widget->setFont(font);
    return widget;
}

QLabel* field_caption(QWidget* parent, const QString& text) {
    return label(parent, text, Variant::FieldCaption, ui_font(10, true));
}

QLineEdit* form_entry(QWidget* parent) {
    auto* entry = new QLineEdit(parent);
    set_variant(entry, Variant::Modern);
    entry->setFont(ui_font(11));
    return entry;
}

QComboBox* read_only_combo(QWidget* parent) {
    auto* combo = new FieldWidthCombo(parent);
    combo->setEditable(false);
    set_variant(combo, Variant::Modern);
    combo->setFont(ui_font(9)); // the style names no font: the theme's default size
    return combo;
}

QPushButton* button(QWidget* parent, const QString& text, Variant variant, const QFont& font) {
    auto* widget = new QPushButton(text, parent);
    set_variant(widget, variant);
    widget->setFont(font);
    // A click leaves the keyboard focus where it was, so a key that the program injects never
    // lands on the button that was just clicked (Tab still reaches it).
    widget->setFocusPolicy(Qt::TabFocus);
    // Enter and Return click the focused button, as Space does (outside a dialog, a push button
    // takes them only when told to).
    widget->setAutoDefault(true);
    return widget;
}

QPushButton* subtle_button(QWidget* parent, const QString& text) {
    return button(parent, text, Variant::Subtle, ui_font(10));
}

QGridLayout* card_grid(QFrame* card) {
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(CARD_INNER_PAD_PX, CARD_INNER_PAD_PX, CARD_INNER_PAD_PX,
                             CARD_INNER_PAD_PX);
    grid->setSpacing(0);
    return grid;
}

void keep_content_top_left(QGridLayout* grid) {
    const int spare_row = grid->rowCount();
    const int spare_column = grid->columnCount();
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), spare_row,
                  spare_column);
    grid->setRowStretch(spare_row, 1);
    grid->setColumnStretch(spare_column, 1);
}

QGridLayout* plain_grid(QWidget* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

} // namespace pressiva::ui::parts
