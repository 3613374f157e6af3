#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

class QAction;
class QActionGroup;

namespace pressiva::ui {

// The icon in the desktop's system tray: shows whether a run is active, names the profile and
// the press count in its tooltip, and offers every command in its context menu (some trays
// never report a left click). It only shows and asks; the window decides what each request
// does and tells the icon the outcome.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    enum class RunState { Stopped, Running };

    // `window_icon` is the picture both looks start from; the running look adds a green light
    // to it, the stopped look a grey one. Hidden until show().
    explicit TrayIcon(const QIcon& window_icon, QObject* parent = nullptr);

    // Whether the desktop has a system tray. Where it has none, the window makes no TrayIcon.
    static bool is_supported();

    void show();
    void hide();

    RunState run_state() const { return run_state_; }
    void set_run_state(RunState state);
    // Redraws both looks from a new window icon (the window loads its own after it is shown).
    void set_window_icon(const QIcon& window_icon);
    void set_profile_name(const QString& name);
    void set_press_count(long long presses);
    // The profiles of the menu, in their order; `active` is checked. They cannot be chosen
    // while the run state is Running. `cut_short`: the menu lists only some of the profiles,
    // and ends with an entry that opens the window's list of them all.
    void set_profiles(const QStringList& names, const QString& active, bool cut_short = false);

    // A balloon or desktop notification, such as why a run ended while the window was hidden.
    void notify(const QString& title, const QString& message);

    QString tooltip() const { return tray_.toolTip(); }
    QIcon icon() const { return tray_.icon(); }
    QMenu* menu() { return &menu_; }

signals:
    void start_requested();
    void stop_requested();
    void profile_chosen(const QString& name);
    // The entry after a list cut short: the user looks for a profile the menu does not list.
    void all_profiles_requested();
    void show_window_requested();
    void quit_requested();
    // After each notify(), for whoever follows what the icon told the user.
    void notified(const QString& title, const QString& message);

private:
    void update_tooltip();
    void update_start_stop();
    void update_profile_entries();

    QSystemTrayIcon tray_;
    QMenu menu_;
    QMenu* profiles_menu_ = nullptr;
    QActionGroup* profile_group_ = nullptr; // one profile checked at a time
    QAction* start_stop_action_ = nullptr;
    QIcon stopped_icon_;
    QIcon running_icon_;
    RunState run_state_ = RunState::Stopped;
    QString profile_name_;
    long long presses_ = 0;
};

} // namespace pressiva::ui
