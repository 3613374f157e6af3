#include "ui/field_width_combo.h"

#include <QAbstractItemView>

namespace pressiva::ui {

void FieldWidthCombo::showPopup() {
    // QComboBox widens the list to its longest entry; the window that holds the list keeps to
    // its maximum width when it is placed.
    view()->window()->setMaximumWidth(width());
    QComboBox::showPopup();
}

} // namespace pressiva::ui
