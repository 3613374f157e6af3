// The commands behind the profile list and the Save, Save As and Delete buttons.

#include "ui/app_ui.h"
#include "ui/form_rules.h"
#include "ui/profiles_card.h"

#include <QComboBox>
#include <QDebug>
#include <exception>

namespace pressiva::ui {

namespace {

const QString DEFAULT_PROFILE_NAME = QStringLiteral("Default");

QString message_of(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Failures after the store has written (filling the form) end the command here; Qt cannot
// carry an exception out of a slot, so the failure goes to the console, as Qt reports its own
// faults in event handlers. The window stays usable.
void report_unhandled(const char* command, const std::exception& error) {
    qWarning().noquote() << "Unhandled failure in" << command << ":" << message_of(error);
}

// The reason of a failed conversion, without what the log line says around it: the store
// names the profile itself ("Profile 'Work': ...") and ends with a full stop.
QString load_failure_reason(const QString& name, QString reason) {
    const QString own_prefix = QStringLiteral("Profile '%1': ").arg(name);
    if (reason.startsWith(own_prefix)) {
        reason.remove(0, own_prefix.size());
    }
    while (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    return reason;
}

} // namespace

void AppUI::on_profile_selected() {
    const QString failure = _activate_profile(active_profile_name());
    if (!failure.isEmpty()) {
        _report_failed_write(QStringLiteral("Selection failed"), failure);
    }
}

QString AppUI::_activate_profile(const QString& name) {
    try {
        store->set_active(name);
    } catch (const std::exception& error) {
        // The store kept the profile that was active, as the file did: the list shows it again.
        set_active_profile_name(store->get_active_name());
        return message_of(error);
    }
    try {
        // A pick changes which profile is active, not which are stored: the list stays.
        _show_stored_profile(name);
        append_log(QStringLiteral("Active profile changed to '%1'").arg(name),
                   QStringLiteral("highlight"));
    } catch (const std::exception& error) {
        report_unhandled("on_profile_selected", error);
    }
    return {};
}

void AppUI::_report_failed_write(const QString& title, const QString& message) {
    dialogs_->show_error(this, title, message);
    append_log(QStringLiteral("%1: %2").arg(title, message), QStringLiteral("error"));
}

void AppUI::load_profile(const QString& name) {
    _fill_forms_from_store(name);
    _refresh_profile_combo();
}

void AppUI::_show_stored_profile(const QString& name) {
    _fill_forms_from_store(name);
    _follow_stored_profiles(profiles_card->profiles());
}

void AppUI::_fill_forms_from_store(const QString& name) {
    storage::Profile profile;
    try {
        profile = store->get_profile(name);
    } catch (const storage::StorageError& error) {
        // A hand-edited object that cannot be converted: show the defaults and leave the stored
        // object as it is until the user saves over it.
        profile = storage::Profile{};
        append_log(QStringLiteral("Could not load profile '%1': %2. Showing default values; "
                                  "save to replace it.")
                       .arg(name, load_failure_reason(name, message_of(error))),
                   QStringLiteral("error"));
    }

    profiles_card->form()->show_profile(profile);
    controls_card->run_options()->show_profile(profile);
}

void AppUI::_refresh_profile_combo() {
    const QStringList names = store->list_profiles();
    profiles_card->set_profiles(names);
    _follow_stored_profiles(names);
}

void AppUI::_list_saved_profile(const QString& name, bool added) {
    // A Save changes at most one name of the list: it goes in at its place, and the rest of
    // the list is neither sorted nor rebuilt again.
    if (added)
        profiles_card->add_profile(name);
    _follow_stored_profiles(profiles_card->profiles());
}

void AppUI::on_save_profile() {
    if (engine->is_running()) {
        return;
    }
    const QString name = active_profile_name();
    try {
        const storage::Profile profile = _collect_profile_from_ui(name);
        const bool added = store->upsert_profile(profile);
        append_log(QStringLiteral("Profile '%1' saved").arg(name), QStringLiteral("success"));
        _list_saved_profile(name, added);
    } catch (const std::exception& error) {
        const QString message = message_of(error);
        dialogs_->show_error(this, QStringLiteral("Save failed"), message);
        append_log(QStringLiteral("Save failed: %1").arg(message), QStringLiteral("error"));
    }
}

void AppUI::on_save_as() {
    if (engine->is_running()) {
        return;
    }
    const QString typed =
        _prompt_text(QStringLiteral("Save As"), QStringLiteral("Enter new profile name:"));
    if (typed.isEmpty()) {
        return;
    }
    const QString name = trim_text(typed);
    if (name.isEmpty()) {
        return;
    }
    try {
        const storage::Profile profile = _collect_profile_from_ui(name);
        const bool added = store->upsert_profile(profile);
        store->set_active(name);
        set_active_profile_name(name);
        _list_saved_profile(name, added);
        append_log(QStringLiteral("Profile saved as '%1'").arg(name), QStringLiteral("success"));
    } catch (const std::exception& error) {
        const QString message = message_of(error);
        dialogs_->show_error(this, QStringLiteral("Save As failed"), message);
        append_log(QStringLiteral("Save As failed: %1").arg(message), QStringLiteral("error"));
    }
}

void AppUI::on_delete_profile() {
    if (engine->is_running()) {
        return;
    }
    const QString name = active_profile_name();
    if (name == DEFAULT_PROFILE_NAME) {
        dialogs_->show_info(this, QStringLiteral("Not allowed"),
                            QStringLiteral("Default profile cannot be deleted."));
        return;
    }
    if (!dialogs_->ask_yes_no(this, QStringLiteral("Delete profile"),
                              QStringLiteral("Delete '%1'?").arg(name))) {
        return;
    }
    try {
        store->delete_profile(name);
    } catch (const std::exception& error) {
        // Nothing was deleted, in the file or in the store: the window goes on showing it.
        _report_failed_write(QStringLiteral("Delete failed"), message_of(error));
        return;
    }
    try {
        // One name went: it leaves the list, and the rest is neither listed nor sorted again.
        profiles_card->remove_profile(name);
        const QString now_active = store->get_active_name();
        set_active_profile_name(now_active);
        _show_stored_profile(now_active);
        append_log(QStringLiteral("Profile '%1' deleted").arg(name), QStringLiteral("warning"));
    } catch (const std::exception& error) {
        report_unhandled("on_delete_profile", error);
    }
}

QString AppUI::_prompt_text(const QString& title, const QString& label) {
    return dialogs_->prompt_text(this, title, label);
}

} // namespace pressiva::ui
