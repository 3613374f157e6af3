#pragma once

#include <QWidget>

class QLineEdit;

namespace pressiva::ui {

// The run options of the profile being edited, under a heading of their own: how long each
// key is held, the two limits that end a run by themselves, and the start/stop hotkey. Holds
// the typed text as it is; the window's collectors apply the rules of run_option_rules.h.
class RunOptionsForm : public QWidget {
    Q_OBJECT

public:
    explicit RunOptionsForm(QWidget* parent);

    QLineEdit* hold_entry() const { return hold_entry_; }
    QLineEdit* max_presses_entry() const { return max_presses_entry_; }
    QLineEdit* max_minutes_entry() const { return max_minutes_entry_; }
    QLineEdit* hotkey_entry() const { return hotkey_entry_; }

private:
    QLineEdit* hold_entry_ = nullptr;
    QLineEdit* max_presses_entry_ = nullptr;
    QLineEdit* max_minutes_entry_ = nullptr;
    QLineEdit* hotkey_entry_ = nullptr;
};

} // namespace pressiva::ui
