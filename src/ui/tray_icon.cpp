/*
 * Draws the tray icon's two looks and keeps picture, context menu and tooltip in step with the
 * state that the setters store. A setter saves its value in a member and then refreshes the parts
 * that show it, while menu choices and clicks only emit signals. Both looks are rendered ahead
 * from the window's icon, so a change of run state just swaps finished pictures.
 */
#include "ui/tray_icon.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace pressiva::ui {
namespace {

constexpr int ICON_SIZE_PX = 64;
// The light in the lower right corner, large enough to read at the 16 px of a small tray.
constexpr int LIGHT_DIAMETER_PX = 30;
constexpr int LIGHT_RING_PX = 4;

const QColor RUNNING_LIGHT(0x1f, 0x8b, 0x4c);
const QColor STOPPED_LIGHT(0x8a, 0x8c, 0x92);
const QColor LIGHT_RING(0x0f, 0x0f, 0x10);
const QColor PLAIN_BACKGROUND(0xd5, 0x19, 0x20); // when the window has no icon

// Paints the picture first and the light over it, so the light hides that corner of `base`. A null
// `base` gives a plain rounded square instead.
QIcon with_light(const QIcon& base, const QColor& light) {
    QPixmap pixmap(ICON_SIZE_PX, ICON_SIZE_PX);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (base.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(PLAIN_BACKGROUND);
        // 64 / 6 is 10 in integer division.
        constexpr int CORNER_RADIUS_PX = ICON_SIZE_PX / 6; // whole pixels
        painter.drawRoundedRect(pixmap.rect(), CORNER_RADIUS_PX, CORNER_RADIUS_PX);
    } else {
        // QIcon::paint never enlarges a picture, and the window's icon may be small.
        painter.drawPixmap(pixmap.rect(), base.pixmap(QSize(ICON_SIZE_PX, ICON_SIZE_PX)));
    }
    // 64 - 30 = 34, so the light's square covers pixels 34 to 63 in both directions and touches
    // the lower right corner.
    const QRect light_rect(ICON_SIZE_PX - LIGHT_DIAMETER_PX, ICON_SIZE_PX - LIGHT_DIAMETER_PX,
                           LIGHT_DIAMETER_PX, LIGHT_DIAMETER_PX);
    painter.setPen(QPen(LIGHT_RING, LIGHT_RING_PX));
    painter.setBrush(light);
    // A pen is centred on the outline it draws, so half of its 4 px falls outside the ellipse.
    // Moving each side in by 2 px leaves an outline 26 px across and keeps the ring within the 30
    // px square; otherwise the pixmap's edge would clip it.
    painter.drawEllipse(light_rect.adjusted(LIGHT_RING_PX / 2, LIGHT_RING_PX / 2,
                                            -LIGHT_RING_PX / 2, -LIGHT_RING_PX / 2));
    // Painting has to be over before the pixmap is handed to the QIcon, which shares its data.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

TrayIcon::TrayIcon(const QIcon& window_icon, QObject* parent)
    : QObject(parent), stopped_icon_(with_light(window_icon, STOPPED_LIGHT)),
      running_icon_(with_light(window_icon, RUNNING_LIGHT)) {
    // The text stays empty until set_run_state() fills it in at the end of the constructor.
    start_stop_action_ = menu_.addAction(QString());
    // One entry serves both commands, and the state at the moment of the click decides which is
    // asked for. The click leaves run_state_ alone; that changes through set_run_state().
    connect(start_stop_action_, &QAction::triggered, this, [this] {
        if (run_state_ == RunState::Running) {
            emit stop_requested();
        } else {
            emit start_requested();
        }
    });
    profiles_menu_ = menu_.addMenu(tr("Profiles"));
    profile_group_ = new QActionGroup(this);
    menu_.addSeparator();
    connect(menu_.addAction(tr("Show window")), &QAction::triggered, this,
            &TrayIcon::show_window_requested);
    connect(menu_.addAction(tr("Quit")), &QAction::triggered, this, &TrayIcon::quit_requested);

    // A left click also brings the window up, where the tray reports one.
    connect(&tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    emit show_window_requested();
                }
            });
    tray_.setContextMenu(&menu_);
    // Has to come last: it uses start_stop_action_ and profile_group_, which are null until the
    // lines above create them.
    set_run_state(RunState::Stopped);
}

bool TrayIcon::is_supported() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show() {
    tray_.show();
}

void TrayIcon::hide() {
    tray_.hide();
}

void TrayIcon::set_run_state(RunState state) {
    run_state_ = state;
    tray_.setIcon(state == RunState::Running ? running_icon_ : stopped_icon_);
    update_start_stop();
    update_profile_entries();
    update_tooltip();
}

void TrayIcon::set_window_icon(const QIcon& window_icon) {
    stopped_icon_ = with_light(window_icon, STOPPED_LIGHT);
    running_icon_ = with_light(window_icon, RUNNING_LIGHT);
    // Setting the same state again puts the redrawn picture on the tray, which would otherwise
    // show the old one until the next call of set_run_state().
    set_run_state(run_state_);
}

void TrayIcon::set_profile_name(const QString& name) {
    profile_name_ = name;
    update_tooltip();
}

void TrayIcon::set_press_count(long long presses) {
    presses_ = presses;
    update_tooltip();
}

void TrayIcon::set_profiles(const QStringList& names, const QString& active, bool cut_short) {
    // clear() deletes the actions, and a deleted action leaves its group.
    profiles_menu_->clear();
    for (const QString& name : names) {
        QAction* action = profiles_menu_->addAction(name);
        action->setCheckable(true);
        action->setChecked(name == active);
        profile_group_->addAction(action);
        // Entries added during a run must start out locked, because update_profile_entries()
        // reaches only those that exist when the state is set.
        action->setEnabled(run_state_ != RunState::Running);
        // The name is captured by value, as the action outlives the loop. QAction emits triggered
        // for a user's choice and not for setChecked(), so rebuilding the menu requests no
        // profile.
        connect(action, &QAction::triggered, this, [this, name] { emit profile_chosen(name); });
    }
    if (cut_short) {
        profiles_menu_->addSeparator();
        // This entry stays out of profile_group_, so it is not checkable and remains usable during
        // a run.
        connect(profiles_menu_->addAction(tr("All profiles…")), &QAction::triggered, this,
                &TrayIcon::all_profiles_requested);
    }
}

void TrayIcon::notify(const QString& title, const QString& message) {
    tray_.showMessage(title, message, QSystemTrayIcon::Information);
    emit notified(title, message);
}

void TrayIcon::update_start_stop() {
    start_stop_action_->setText(run_state_ == RunState::Running ? tr("Stop") : tr("Start"));
}

void TrayIcon::update_profile_entries() {
    // The window's list is locked during a run; so are these, the same list in another place.
    for (QAction* action : profile_group_->actions()) {
        action->setEnabled(run_state_ != RunState::Running);
    }
}

void TrayIcon::update_tooltip() {
    const QString state = run_state_ == RunState::Running ? tr("running") : tr("stopped");
    // All three values go into a single arg() call, so a profile named "Fire %2" appears as it is.
    // With chained calls, the "%2" in the name would be replaced as well.
    tray_.setToolTip(
        tr("Pressiva: %1 (%2)\nPresses: %3").arg(profile_name_, state, QString::number(presses_)));
}

} // namespace pressiva::ui
