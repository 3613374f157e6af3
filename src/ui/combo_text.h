#pragma once

#include <QString>

class QComboBox;

namespace pressiva::ui {

// The text a non-editable combo box shows. set_combo_text selects the entry of that text; a
// text that is none of the entries is shown as the placeholder with no entry selected, so a
// stored value outside the list (a hand-edited "Random") still appears unchanged.
QString combo_text(const QComboBox* combo);
void set_combo_text(QComboBox* combo, const QString& text);

} // namespace pressiva::ui
