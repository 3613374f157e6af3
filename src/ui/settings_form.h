#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace pressiva::ui {

// The automation settings of the profile being edited: keys, stop key, interval mode with the
// fields of that mode, and auto-start. Holds the typed text as it is; the window's collectors
// apply the form's rules to it.
class SettingsForm : public QWidget {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent);

    QLineEdit* keys_entry() const { return keys_entry_; }
    QLineEdit* stop_entry() const { return stop_entry_; }
    QComboBox* mode_combo() const { return mode_combo_; }
    // The area under the mode list that shows the fields of the chosen mode.
    QFrame* mode_fields() const { return mode_fields_; }
    QLabel* fixed_label() const { return fixed_label_; }
    QLabel* rmin_label() const { return rmin_label_; }
    QLabel* rmax_label() const { return rmax_label_; }
    QLabel* smart_base_label() const { return smart_base_label_; }
    QLabel* smart_jit_label() const { return smart_jit_label_; }
    QLineEdit* fixed_entry() const { return fixed_entry_; }
    QLineEdit* rmin_entry() const { return rmin_entry_; }
    QLineEdit* rmax_entry() const { return rmax_entry_; }
    QLineEdit* smart_base_entry() const { return smart_base_entry_; }
    QLineEdit* smart_jit_entry() const { return smart_jit_entry_; }
    QCheckBox* autostart_check() const { return autostart_chk_; }

    // Shows the fields of the mode the list shows: "fixed" and "random" their own, any other
    // text (a loaded "Random", an empty one) the smart pair. Hidden fields keep their text.
    void refresh_mode_fields();

private:
    QLineEdit* keys_entry_ = nullptr;
    QLineEdit* stop_entry_ = nullptr;
    QComboBox* mode_combo_ = nullptr;
    QFrame* mode_fields_ = nullptr;
    QLabel* fixed_label_ = nullptr;
    QLabel* rmin_label_ = nullptr;
    QLabel* rmax_label_ = nullptr;
    QLabel* smart_base_label_ = nullptr;
    QLabel* smart_jit_label_ = nullptr;
    QLineEdit* fixed_entry_ = nullptr;
    QLineEdit* rmin_entry_ = nullptr;
    QLineEdit* rmax_entry_ = nullptr;
    QLineEdit* smart_base_entry_ = nullptr;
    QLineEdit* smart_jit_entry_ = nullptr;
    QCheckBox* autostart_chk_ = nullptr;
};

} // namespace pressiva::ui
