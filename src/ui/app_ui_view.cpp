// What the window shows of the controller's reports, and which of the user's requests go to it:
// the log lines, the status pill and the look of a run, the counters, the profile list and the
// forms; the cards' buttons and picks.

#include "ui/activity_log.h"
#include "ui/app_ui.h"
#include "ui/controls_card.h"
#include "ui/profiles_card.h"
#include "ui/run_options_form.h"
#include "ui/settings_form.h"
#include "ui/status_pill.h"

#include <QPushButton>

namespace pressiva::ui {

void AppUI::_connect_controller() {
    AppController* controller = controller_.get();
    connect(controller, &AppController::log_written, activity_log_, &ActivityLog::write_lines);
    connect(controller, &AppController::run_state_changed, this, &AppUI::_show_status);
    connect(controller, &AppController::stats_changed, controls_card_, &ControlsCard::show_stats);
    connect(controller, &AppController::profiles_listed, profiles_card_,
            &ProfilesCard::set_profiles);
    connect(controller, &AppController::profile_listed, profiles_card_,
            &ProfilesCard::insert_profile);
    connect(controller, &AppController::profile_unlisted, profiles_card_,
            &ProfilesCard::remove_profile);
    connect(controller, &AppController::active_profile_shown, profiles_card_,
            &ProfilesCard::show_active);
    connect(controller, &AppController::profile_shown, this,
            [this](const storage::Profile& profile) {
                profiles_card_->form()->show_profile(profile);
                controls_card_->run_options()->show_profile(profile);
            });
    connect(controller, &AppController::window_wanted, this, &AppUI::bring_to_front);
    controller->set_form_reader(
        [this](const QString& name) { return _collect_profile_from_ui(name); });

    connect(profiles_card_, &ProfilesCard::profile_picked, controller,
            [this] { controller_->on_profile_selected(profiles_card_->active_name()); });
    connect(profiles_card_, &ProfilesCard::save_requested, controller,
            &AppController::on_save_profile);
    connect(profiles_card_, &ProfilesCard::save_as_requested, controller,
            &AppController::on_save_as);
    connect(profiles_card_, &ProfilesCard::delete_requested, controller,
            &AppController::on_delete_profile);
    connect(controls_card_, &ControlsCard::start_requested, controller, &AppController::on_start);
    connect(controls_card_, &ControlsCard::stop_requested, controller, &AppController::on_stop);
    connect(controls_card_, &ControlsCard::test_requested, controller, &AppController::on_test);
    connect(controls_card_, &ControlsCard::clear_requested, this, &AppUI::on_clear);
    connect(controls_card_, &ControlsCard::license_requested, this, &AppUI::show_license);
}

storage::Profile AppUI::_collect_profile_from_ui(const QString& name) const {
    storage::Profile profile;
    profile.name = name;
    // The settings form first: its refusals (the key list, then the stop key) come before the
    // hotkey's, which is checked against the stop key it has read.
    profiles_card_->form()->read_into(profile);
    controls_card_->run_options()->read_into(profile);
    return profile;
}

void AppUI::_show_status(RunStatus status) {
    const std::string_view text = run_status_text(status);
    status_pill_->set_text(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    _apply_status_look(status == RunStatus::Running);
}

void AppUI::_apply_status_look(bool running) {
    status_pill_->show_running(running);
    controls_card_->show_running(running);
    _lock_inputs(running);
}

void AppUI::_lock_inputs(bool lock) {
    // The keyboard focus leaves a control about to be locked for Stop, which is in view. Left
    // to Qt, it would pass to the next control in the Tab order, and the cards would scroll to
    // show that one.
    QWidget* focused = focusWidget();
    QPushButton* stop_btn = controls_card_->stop_button();
    if (lock && focused && stop_btn->isEnabled() &&
        (profiles_card_->isAncestorOf(focused) ||
         controls_card_->run_options()->isAncestorOf(focused)))
        stop_btn->setFocus(Qt::OtherFocusReason);
    profiles_card_->set_inputs_enabled(!lock);
    controls_card_->run_options()->set_inputs_enabled(!lock);
}

void AppUI::show_profile_list() {
    bring_to_front();
    // Locked during a run, as picking is: then the window alone comes up.
    profiles_card_->open_list();
}

void AppUI::on_clear() {
    activity_log_->clear();
    controller_->append_log(QStringLiteral("Log cleared"));
}

} // namespace pressiva::ui
