// The forms turned into a record by their rules: a profile to store, or the settings of a run.
// Both come from the same reading, so they go through the same rules in the same order.

#include "ui/app_ui.h"
#include "ui/run_options_form.h"
#include "ui/settings_form.h"

namespace pressiva::ui {

storage::Profile AppUI::_collect_profile_from_ui(const QString& name) {
    storage::Profile profile;
    profile.name = name;
    // The settings form first: its refusals (the key list, then the stop key) come before the
    // hotkey's, which is checked against the stop key it has read.
    profiles_card->form()->read_into(profile);
    controls_card->run_options()->read_into(profile);
    return profile;
}

RunSettings AppUI::_collect_run_settings_from_ui() {
    return _collect_profile_from_ui(QString()).settings;
}

} // namespace pressiva::ui
