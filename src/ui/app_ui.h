#pragma once

#include "engine/run_status.h"
#include "storage/profile.h"
#include "ui/app_controller.h"
#include "ui/dialogs.h"
#include "ui/theme_colours.h"
#include "ui/tray_controller.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <functional>
#include <future>
#include <memory>

class QCloseEvent;
class QScrollArea;
class QVBoxLayout;

namespace pressiva::ui {

class ActivityLog;
class ControlsCard;
class ProfilesCard;
class StatusPill;

// Where the data files (assets/icon.ico, assets/logo.png, LICENSE.txt) live: the resources
// compiled into the program, so that they are found from any working folder.
inline QString default_resource_base() {
    return QStringLiteral(":/pressiva");
}

// Joins a resource base folder and a relative name ("assets/icon.ico") with one "/".
// Does not check that the file exists.
QString resource_path(const QString& base, const QString& relative);

// What AppUI uses from the outside world. The program passes the defaults; tests pass a fake
// keyboard, scripted dialogs and a resource folder of their own.
struct AppUIDeps {
    AppControllerDeps controller;     // the keyboard, the engine's timing and the hotkeys
    std::unique_ptr<Dialogs> dialogs; // null: real Qt message boxes and prompts
    QString resource_base;            // empty: default_resource_base()
    // Null: a tray icon only where the desktop has a system tray.
    TrayIconFactory make_tray_icon;
};

// The main window: the header with the status pill, the profiles card with the settings form,
// the controls card with the run options and the counters, and the activity log. It owns the
// controller (AppController: the store, the engine, the hotkey) for the whole life of the
// process, shows what the controller reports and hands it the user's commands. Its widgets are
// its own; each input carries an objectName (keys_entry, start_btn, ...) by which tests find it.
class AppUI : public QMainWindow {
    Q_OBJECT

public:
    // Throws storage::StorageError when the data folder or the profiles file cannot be written.
    explicit AppUI(AppUIDeps deps = {});
    ~AppUI() override;

    AppController& controller() { return *controller_; }
    // The tray icon; null without a tray, and until finish_start_up().
    TrayIcon* tray_icon() const { return tray_ ? tray_->icon() : nullptr; }

    // The start-up steps that the first frame does not need, for the program to take once that
    // frame is on screen: loads the window icon, whose images take several milliseconds to
    // decode and hand to the window system, and puts up the tray icon where the desktop has a
    // tray. Once.
    void finish_start_up();

    // The path of a data file under this window's resource base.
    QString resource_path(const QString& relative) const;

    // Shows the window, restored when minimised, in front of the others.
    void bring_to_front();
    // Brings the window up with its profile list open: for a profile that the tray's menu,
    // which lists only the first ones, does not show.
    void show_profile_list();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // ---- construction ---------------------------------------------------------------------
    void _load_window_icon();
    void _setup_styles();
    void _build_ui();
    void _build_header(QWidget* parent);
    void _build_main_area(QWidget* parent);
    void _load_logo();
    void _grow_to_fit_content();
    // The height that the header and the main area need with every widget at its natural
    // height and the log at its fewest lines.
    int _content_height() const;
    // The controller's reports reach the widgets, the cards' requests the controller.
    void _connect_controller();
    // Puts up the tray icon (where the desktop has a tray) in step with the window: once the
    // window is on screen and has its icon.
    void _show_tray();

    // ---- what the window shows ------------------------------------------------------------
    // The forms as a profile named `name`, by the forms' rules; throws FormError.
    storage::Profile _collect_profile_from_ui(const QString& name) const;
    void _show_status(RunStatus status);
    void _apply_status_look(bool running);
    void _lock_inputs(bool lock);

    // ---- the window's own commands --------------------------------------------------------
    void show_license();
    void on_clear();
    void on_close();

    const ThemeColours theme = pressiva_theme();
    QString resource_base_;
    std::unique_ptr<Dialogs> dialogs_;
    // The header's logo, decoded on a thread of its own while the constructor goes on; taken
    // by _load_logo().
    std::future<QImage> logo_image_;
    QPixmap logo_img; // null when the logo could not be loaded
    std::unique_ptr<AppController> controller_;
    TrayIconFactory tray_factory_;
    std::unique_ptr<TrayController> tray_; // null until finish_start_up()

    StatusPill* status_pill_ = nullptr;
    ProfilesCard* profiles_card_ = nullptr;
    ControlsCard* controls_card_ = nullptr;
    ActivityLog* activity_log_ = nullptr;
    QScrollArea* scroller_ = nullptr; // the cards' scroll area
    QVBoxLayout* log_row_ = nullptr;  // the log card with the space around it
};

} // namespace pressiva::ui
