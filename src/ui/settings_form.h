#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace pressiva::storage {
struct Profile;
}

namespace pressiva::ui {

// The automation settings of the profile being edited: keys, stop key, interval mode with the
// fields of that mode, and auto-start. Shows a profile and gives one back by the form's rules;
// the fields keep the text as typed until a profile is shown again.
class SettingsForm : public QWidget {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent);

    // Shows a profile's keys, stop key, interval mode with its numbers, and auto-start flag. An
    // empty key list, stop key or mode text shows as its default; a stored mode text that names
    // no mode shows as it is.
    void show_profile(const storage::Profile& profile);
    // The typed text by the form's rules, into `profile`: its keys, stop key, interval mode and
    // numbers, and its auto-start flag. Throws FormError when the key list is empty, then when
    // the stop key is; `profile` is then unchanged.
    void read_into(storage::Profile& profile) const;
    // Every input of the form at once; the captions stay as they are.
    void set_inputs_enabled(bool enabled);

    // Shows the fields of the mode the list shows: "fixed" and "random" their own, any other
    // text (a loaded "Random", an empty one) the smart pair, as a run treats it. Hidden fields
    // keep their text.
    void refresh_mode_fields();

private:
    QLineEdit* keys_entry_ = nullptr;
    QLineEdit* stop_entry_ = nullptr;
    QComboBox* mode_combo_ = nullptr;
    QFrame* mode_fields_ = nullptr; // under the list: the fields of the chosen mode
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
