#pragma once

#include <QWidget>

class QLineEdit;

namespace pressiva::storage {
struct Profile;
}

namespace pressiva::ui {

// The run options of the profile being edited, under a heading of their own: how long each
// key is held, the two limits that end a run by themselves, and the start/stop hotkey. Shows a
// profile and gives one back by the form's rules; the fields keep the text as typed until a
// profile is shown again.
class RunOptionsForm : public QWidget {
    Q_OBJECT

public:
    explicit RunOptionsForm(QWidget* parent);

    // Shows a profile's hold time, run limits and start/stop hotkey.
    void show_profile(const storage::Profile& profile);
    // The typed text by the form's rules, into `profile`: numbers by their rows of the run
    // settings' table, the hotkey checked against the profile's stop key, which the settings
    // form must have read first. Throws FormError when the hotkey cannot be used; `profile` is
    // then unchanged.
    void read_into(storage::Profile& profile) const;
    // Every input of the section at once; the captions stay as they are.
    void set_inputs_enabled(bool enabled);

private:
    QLineEdit* hold_entry_ = nullptr;
    QLineEdit* max_presses_entry_ = nullptr;
    QLineEdit* max_minutes_entry_ = nullptr;
    QLineEdit* hotkey_entry_ = nullptr;
};

} // namespace pressiva::ui
