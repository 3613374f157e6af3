#pragma once

#include <QComboBox>

namespace pressiva::ui {

// A drop-down list whose opened list is as wide as the field, never wider: an entry too long
// for it is shortened with "…" instead of stretching the list across the screen.
class FieldWidthCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override;
};

} // namespace pressiva::ui
