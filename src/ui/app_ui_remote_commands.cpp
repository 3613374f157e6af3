// Commands that reach the window from outside it: the command line of this launch and of later
// launches, which the running copy receives.

#include "ui/app_ui.h"

#include <QComboBox>

namespace pressiva::ui {

bool AppUI::has_profile(const QString& name) const {
    return store->list_profiles().contains(name);
}

void AppUI::pick_profile(const QString& name) {
    // The run keeps its profile, as the locked list keeps it: a menu opened before the run
    // began can still ask.
    if (engine->is_running() || !has_profile(name)) {
        return;
    }
    set_active_profile_name(name);
    on_profile_selected();
}

QString AppUI::select_profile(const QString& name) {
    if (!has_profile(name)) {
        return {};
    }
    set_active_profile_name(name);
    const QString failure = _activate_profile(name);
    if (!failure.isEmpty()) {
        append_log(QStringLiteral("Selection failed: %1").arg(failure), QStringLiteral("error"));
    }
    return failure;
}

void AppUI::toggle_run() {
    if (engine->is_running()) {
        on_stop();
    } else {
        on_start();
    }
}

void AppUI::show_profile_list() {
    bring_to_front();
    // Locked during a run, as picking is: then the window alone comes up.
    if (profile_combo->isEnabled())
        profile_combo->showPopup();
}

void AppUI::bring_to_front() {
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

} // namespace pressiva::ui
