/*
 * Reads and sets the shown text, with the placeholder standing in at index -1, which findText
 * returns when no entry matches exactly.
 */
#include "ui/combo_text.h"

#include <QComboBox>

namespace pressiva::ui {

QString combo_text(const QComboBox* combo) {
    return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
}

void set_combo_text(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setPlaceholderText(index >= 0 ? QString() : text);
    combo->setCurrentIndex(index);
}

} // namespace pressiva::ui
