#pragma once

#include "engine/pressiva_engine.h"
#include "ui/tray_icon.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pressiva::ui {

class AppController;

// Makes the tray icon from the window's icon, or nothing where there is no tray.
using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>(const QIcon& window_icon)>;

// The tray icon where the desktop has a system tray (TrayIcon::is_supported()).
TrayIconFactory system_tray_icon_factory();

// Keeps the tray icon in step with the controller (the run, the presses, the stored profiles)
// and turns the icon's Start, Stop and profile requests into the controller's commands; the
// requests about the window (show it, its profile list, quit) are the window's to connect.
// Without an icon (no system tray) it does nothing, so the window makes it the same way on
// every desktop.
class TrayController : public QObject {
    Q_OBJECT

public:
    // Shows the icon that `make_icon` returns for `window_icon`, if any. `window_out_of_sight`
    // tells whether the window is minimised or hidden. `controller` outlives this.
    TrayController(AppController& controller, const TrayIconFactory& make_icon,
                   const QIcon& window_icon, std::function<bool()> window_out_of_sight);
    ~TrayController() override;

    // Null where there is no tray.
    TrayIcon* icon() const { return icon_.get(); }

private:
    // The stored profiles in their order; a long list is cut short in the menu.
    void show_profiles(const QStringList& names, const QString& active);
    // A run began or ended; `end` says how it ended. A run that ended by itself (a limit or
    // the stop key) while the window is out of sight is told in a notification.
    void show_run_state(bool running, const PressivaEngine::RunEnd& end);

    AppController& controller_;
    std::function<bool()> window_out_of_sight_;
    std::unique_ptr<TrayIcon> icon_;
    QStringList menu_names_; // what the profiles menu lists now
    QString menu_active_;
    bool menu_cut_short_ = false;
};

} // namespace pressiva::ui
