// The form and display values: each lives in the widget that shows and edits it.

#include "ui/app_ui.h"
#include "ui/combo_text.h"
#include "ui/status_pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace pressiva::ui {

// The name the list shows now, which may differ for a moment from the store's active one;
// on_save_profile and on_delete_profile take their target from here.
QString AppUI::active_profile_name() const {
    return combo_text(profile_combo);
}
// Does not touch the store: on_save_as calls store->set_active itself, and _activate_profile uses
// this to put the old name back when the store refuses a pick.
void AppUI::set_active_profile_name(const QString& name) {
    profiles_card->set_active_name(name);
}

QString AppUI::keys_var() const {
    return keys_entry->text();
}
// QLineEdit::setText also clears the selection and the undo history and moves the cursor to the
// end, as in the other text setters here.
void AppUI::set_keys_var(const QString& value) {
    keys_entry->setText(value);
}

QString AppUI::stop_var() const {
    return stop_entry->text();
}
void AppUI::set_stop_var(const QString& value) {
    stop_entry->setText(value);
}

QString AppUI::mode_var() const {
    return combo_text(mode_combo);
}
void AppUI::set_mode_var(const QString& value) {
    set_combo_text(mode_combo, value);
}

// Numeric fields travel as text, exactly as the field holds them, so an empty or half-typed entry
// reaches the caller, who has to convert and check it.
QString AppUI::fixed_var() const {
    return fixed_entry->text();
}
void AppUI::set_fixed_var(const QString& value) {
    fixed_entry->setText(value);
}

QString AppUI::rmin_var() const {
    return rmin_entry->text();
}
// Not compared with rmax: while both are being set, the minimum may briefly exceed the old
// maximum.
void AppUI::set_rmin_var(const QString& value) {
    rmin_entry->setText(value);
}

QString AppUI::rmax_var() const {
    return rmax_entry->text();
}
void AppUI::set_rmax_var(const QString& value) {
    rmax_entry->setText(value);
}

QString AppUI::smart_base_var() const {
    return smart_base_entry->text();
}
void AppUI::set_smart_base_var(const QString& value) {
    smart_base_entry->setText(value);
}

QString AppUI::smart_jitter_var() const {
    return smart_jit_entry->text();
}
void AppUI::set_smart_jitter_var(const QString& value) {
    smart_jit_entry->setText(value);
}

bool AppUI::auto_start_var() const {
    return autostart_chk->isChecked();
}
void AppUI::set_auto_start_var(bool value) {
    autostart_chk->setChecked(value);
}

QString AppUI::hold_ms_var() const {
    return hold_entry->text();
}
void AppUI::set_hold_ms_var(const QString& value) {
    hold_entry->setText(value);
}

QString AppUI::max_presses_var() const {
    return max_presses_entry->text();
}
void AppUI::set_max_presses_var(const QString& value) {
    max_presses_entry->setText(value);
}

QString AppUI::max_minutes_var() const {
    return max_minutes_entry->text();
}
void AppUI::set_max_minutes_var(const QString& value) {
    max_minutes_entry->setText(value);
}

QString AppUI::toggle_key_var() const {
    return toggle_key_entry->text();
}
void AppUI::set_toggle_key_var(const QString& value) {
    toggle_key_entry->setText(value);
}

// set_status only queues its text, so the pill can still show the previous status just after that
// call.
QString AppUI::status_var() const {
    return status_pill->text();
}
QString AppUI::presses_var() const {
    return presses_label->text();
}
QString AppUI::runtime_var() const {
    return runtime_label->text();
}

} // namespace pressiva::ui
