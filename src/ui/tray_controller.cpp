#include "ui/tray_controller.h"

#include "ui/app_controller.h"

#include <utility>

namespace pressiva::ui {

namespace {

// A menu is no place for thousands of entries, and Qt adds each entry in a time that grows
// with the entries already there (100 000 profiles would take seconds): the menu lists the
// first profiles, and the active one wherever it stands. The window's list has them all.
constexpr qsizetype MAX_MENU_PROFILES = 50;

QStringList menu_profiles(const QStringList& names, const QString& active) {
    if (names.size() <= MAX_MENU_PROFILES) {
        return names;
    }
    QStringList listed = names.first(MAX_MENU_PROFILES);
    if (!listed.contains(active) && names.contains(active)) {
        listed.back() = active;
    }
    return listed;
}

// Why a run ended by itself, as a notification says it; empty for the other ends, which the
// user made from the window or the tray and already knows of.
QString end_by_itself(const PressivaEngine::RunEnd& end) {
    switch (end.reason) {
    case PressivaEngine::EndReason::RunLimit:
        return QStringLiteral("Run limit reached: %1").arg(QString::fromStdString(end.detail));
    case PressivaEngine::EndReason::StopKey:
        return QStringLiteral("Stop key pressed");
    default:
        return {};
    }
}

} // namespace

TrayIconFactory system_tray_icon_factory() {
    return [](const QIcon& window_icon) -> std::unique_ptr<TrayIcon> {
        if (!TrayIcon::is_supported()) {
            return nullptr;
        }
        return std::make_unique<TrayIcon>(window_icon);
    };
}

TrayController::TrayController(AppController& controller, const TrayIconFactory& make_icon,
                               const QIcon& window_icon, std::function<bool()> window_out_of_sight)
    : controller_(controller), window_out_of_sight_(std::move(window_out_of_sight)),
      icon_(make_icon ? make_icon(window_icon) : nullptr) {
    if (!icon_) {
        return;
    }
    connect(icon_.get(), &TrayIcon::start_requested, &controller_, &AppController::on_start);
    connect(icon_.get(), &TrayIcon::stop_requested, &controller_, &AppController::on_stop);
    connect(icon_.get(), &TrayIcon::profile_chosen, &controller_, &AppController::pick_profile);
    connect(&controller_, &AppController::run_state_changed, this, [this](RunStatus status) {
        show_run_state(status == RunStatus::Running, controller_.engine().last_run_end());
    });
    connect(&controller_, &AppController::stats_changed, icon_.get(),
            [this](long long presses) { icon_->set_press_count(presses); });
    connect(&controller_, &AppController::stored_profiles_changed, this, [this] {
        show_profiles(controller_.profile_names(), controller_.active_profile_name());
    });
    show_profiles(controller_.profile_names(), controller_.active_profile_name());
    show_run_state(controller_.is_running(), controller_.engine().last_run_end());
    icon_->set_press_count(controller_.engine().presses());
    icon_->show();
}

TrayController::~TrayController() = default;

void TrayController::show_profiles(const QStringList& names, const QString& active) {
    if (!icon_) {
        return;
    }
    QStringList listed = menu_profiles(names, active);
    const bool cut_short = listed.size() < names.size();
    // Each Save refreshes the list; the menu is rebuilt only when it changed.
    if (listed != menu_names_ || active != menu_active_ || cut_short != menu_cut_short_) {
        icon_->set_profiles(listed, active, cut_short);
        menu_names_ = std::move(listed);
        menu_active_ = active;
        menu_cut_short_ = cut_short;
    }
    icon_->set_profile_name(active);
}

void TrayController::show_run_state(bool running, const PressivaEngine::RunEnd& end) {
    if (!icon_) {
        return;
    }
    icon_->set_run_state(running ? TrayIcon::RunState::Running : TrayIcon::RunState::Stopped);
    if (running) {
        return;
    }
    const QString why = end_by_itself(end);
    if (!why.isEmpty() && window_out_of_sight_ && window_out_of_sight_()) {
        icon_->notify(QStringLiteral("Pressiva"), why);
    }
}

} // namespace pressiva::ui
