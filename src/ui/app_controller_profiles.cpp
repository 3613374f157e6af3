// The profile commands: picking a profile (from the list, the tray or the command line), Save,
// Save As and Delete.

#include "ui/app_controller.h"
#include "ui/dialogs.h"
#include "ui/form_rules.h"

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
    if (reason.startsWith(own_prefix))
        reason.remove(0, own_prefix.size());
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

} // namespace

void AppController::on_profile_selected(const QString& name) {
    _show_active_name(name);
    const QString failure = _activate_profile(name);
    if (!failure.isEmpty())
        _report_failed_write(QStringLiteral("Selection failed"), failure);
}

void AppController::pick_profile(const QString& name) {
    // The run keeps its profile, as the locked list keeps it: a menu opened before the run
    // began can still ask.
    if (is_running() || !has_profile(name))
        return;
    on_profile_selected(name);
}

QString AppController::select_profile(const QString& name) {
    if (!has_profile(name))
        return {};
    _show_active_name(name);
    const QString failure = _activate_profile(name);
    if (!failure.isEmpty())
        append_log(QStringLiteral("Selection failed: %1").arg(failure), QStringLiteral("error"));
    return failure;
}

QString AppController::_activate_profile(const QString& name) {
    try {
        store_->set_active(name);
    } catch (const std::exception& error) {
        // The store kept the profile that was active, as the file did: the list shows it again.
        _show_active_name(store_->get_active_name());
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

void AppController::_show_active_name(const QString& name) {
    emit active_profile_shown(name, static_cast<int>(profile_names_.index_of(name)));
}

void AppController::_report_failed_write(const QString& title, const QString& message) {
    dialogs_.show_error(title, message);
    append_log(QStringLiteral("%1: %2").arg(title, message), QStringLiteral("error"));
}

void AppController::load_profile(const QString& name) {
    _fill_forms_from_store(name);
    _refresh_profile_combo();
}

void AppController::_show_stored_profile(const QString& name) {
    _fill_forms_from_store(name);
    _follow_stored_profiles();
}

void AppController::_fill_forms_from_store(const QString& name) {
    storage::Profile profile;
    try {
        profile = store_->get_profile(name);
    } catch (const storage::StorageError& error) {
        // A hand-edited object that cannot be converted: show the defaults and leave the stored
        // object as it is until the user saves over it.
        profile = storage::Profile{};
        append_log(QStringLiteral("Could not load profile '%1': %2. Showing default values; "
                                  "save to replace it.")
                       .arg(name, load_failure_reason(name, message_of(error))),
                   QStringLiteral("error"));
    }
    emit profile_shown(profile);
}

void AppController::_refresh_profile_combo() {
    profile_names_.assign(store_->list_profiles());
    emit profiles_listed(profile_names_.list());
    _show_active_name(store_->get_active_name());
    _follow_stored_profiles();
}

void AppController::_list_saved_profile(const QString& name) {
    // A Save changes at most one name of the list: it goes in at its place, and the rest of
    // the list is neither sorted nor rebuilt again.
    const qsizetype place = profile_names_.insert(name);
    if (place >= 0)
        emit profile_listed(static_cast<int>(place), name);
    _follow_stored_profiles();
}

storage::Profile AppController::_collect_profile_from_ui(const QString& name) {
    if (read_form_)
        return read_form_(name);
    storage::Profile stored = store_->get_profile(store_->get_active_name());
    stored.name = name;
    return stored;
}

RunSettings AppController::_collect_run_settings_from_ui() {
    return _collect_profile_from_ui(QString()).settings;
}

void AppController::on_save_profile() {
    if (is_running())
        return;
    const QString name = active_profile_name();
    try {
        const storage::Profile profile = _collect_profile_from_ui(name);
        store_->upsert_profile(profile);
        append_log(QStringLiteral("Profile '%1' saved").arg(name), QStringLiteral("success"));
        _list_saved_profile(name);
    } catch (const std::exception& error) {
        const QString message = message_of(error);
        dialogs_.show_error(QStringLiteral("Save failed"), message);
        append_log(QStringLiteral("Save failed: %1").arg(message), QStringLiteral("error"));
    }
}

void AppController::on_save_as() {
    if (is_running())
        return;
    const QString typed =
        _prompt_text(QStringLiteral("Save As"), QStringLiteral("Enter new profile name:"));
    if (typed.isEmpty())
        return;
    const QString name = trim_text(typed);
    if (name.isEmpty())
        return;
    try {
        const storage::Profile profile = _collect_profile_from_ui(name);
        store_->upsert_profile(profile);
        store_->set_active(name);
        _list_saved_profile(name);
        _show_active_name(name);
        append_log(QStringLiteral("Profile saved as '%1'").arg(name), QStringLiteral("success"));
    } catch (const std::exception& error) {
        const QString message = message_of(error);
        dialogs_.show_error(QStringLiteral("Save As failed"), message);
        append_log(QStringLiteral("Save As failed: %1").arg(message), QStringLiteral("error"));
    }
}

void AppController::on_delete_profile() {
    if (is_running())
        return;
    const QString name = active_profile_name();
    if (name == DEFAULT_PROFILE_NAME) {
        dialogs_.show_info(QStringLiteral("Not allowed"),
                           QStringLiteral("Default profile cannot be deleted."));
        return;
    }
    if (!dialogs_.ask_yes_no(QStringLiteral("Delete profile"),
                             QStringLiteral("Delete '%1'?").arg(name)))
        return;
    try {
        store_->delete_profile(name);
    } catch (const std::exception& error) {
        // Nothing was deleted, in the file or in the store: the window goes on showing it.
        _report_failed_write(QStringLiteral("Delete failed"), message_of(error));
        return;
    }
    try {
        // One name went: it leaves the list, and the rest is neither listed nor sorted again.
        const qsizetype place = profile_names_.remove(name);
        if (place >= 0)
            emit profile_unlisted(static_cast<int>(place));
        const QString now_active = store_->get_active_name();
        _show_active_name(now_active);
        _show_stored_profile(now_active);
        append_log(QStringLiteral("Profile '%1' deleted").arg(name), QStringLiteral("warning"));
    } catch (const std::exception& error) {
        report_unhandled("on_delete_profile", error);
    }
}

QString AppController::_prompt_text(const QString& title, const QString& label) {
    return dialogs_.prompt_text(title, label);
}

} // namespace pressiva::ui
