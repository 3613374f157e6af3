#pragma once

#include "engine/pressiva_engine.h"
#include "keyboard/global_hotkey.h"
#include "keyboard/keyboard.h"
#include "storage/profile_store.h"
#include "ui/activity_log.h"
#include "ui/callback_gate.h"
#include "ui/controls_card.h"
#include "ui/dialogs.h"
#include "ui/profiles_card.h"
#include "ui/report_queue.h"
#include "ui/run_options_form.h"
#include "ui/settings_form.h"
#include "ui/status_pill.h"
#include "ui/theme_colours.h"
#include "ui/tray_controller.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <future>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QCloseEvent;

namespace pressiva::ui {

class HotkeyBinding;
class TestPress;
class StatusDot;

// The one-line copyright notice shown in the header and in the first log line.
extern const QString APP_COPYRIGHT;
// The second start-up log line: where the licence can be read.
extern const QString APP_LICENSE_HINT;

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
    std::shared_ptr<keyboard::Keyboard> keyboard; // null: the system keyboard
    std::unique_ptr<Dialogs> dialogs;             // null: real Qt message boxes and prompts
    QString resource_base;                        // empty: default_resource_base()
    EngineTiming engine_timing;                   // tests may shorten the engine's second
    // The system-wide start/stop hotkey; null: the platform's (key grabs, RegisterHotKey).
    std::shared_ptr<keyboard::HotkeyRegistrar> hotkey_registrar;
    // Null: a tray icon only where the desktop has a system tray.
    TrayIconFactory make_tray_icon;
    // Called once before the first widget is made: the program waits there for the fonts it
    // prepares on another thread (FontWarmUp). Empty: nothing to wait for.
    std::function<void()> before_widgets;
};

// The three engine callbacks of the window. They only post work to the window's thread and
// do nothing once the window is gone, so they are safe on the engine's worker thread.
struct EngineCallbacks {
    PressivaEngine::LogFn log;
    PressivaEngine::StatusFn status;
    PressivaEngine::StatsFn stats;
};

// The main window: owns the profile store and the engine for the whole life of the process,
// shows the settings form, the run controls, the status pill, the counters and the activity log.
class AppUI : public QMainWindow {
    Q_OBJECT

public:
    // Throws storage::StorageError when the data folder or the profiles file cannot be written.
    explicit AppUI(AppUIDeps deps = {});
    ~AppUI() override;

    // ---- palette -------------------------------------------------------------------------
    // Every colour of the look; the named colours below are its own, as "#rrggbb" texts.
    const ThemeColours theme = pressiva_theme();
    const QString accent = theme.accent.name();
    const QString accent_hover = theme.accent_hover.name();
    const QString bg = theme.bg.name();
    const QString surface = theme.surface.name();
    const QString card = theme.card.name();
    const QString border = theme.border.name();
    const QString text = theme.text.name();
    const QString muted = theme.muted.name();
    const QString running_green = theme.running_green.name();
    const QString stopped_gray = theme.stopped_gray.name();

    // ---- owned objects -------------------------------------------------------------------
    std::unique_ptr<storage::ProfileStore> store;
    std::unique_ptr<PressivaEngine> engine;

    // The start/stop hotkey of the active profile, and the tray icon (null without a tray).
    HotkeyBinding& hotkey_binding() { return *hotkey_binding_; }
    TrayIcon* tray_icon() const { return tray_ ? tray_->icon() : nullptr; }

    // The path of a data file under this window's resource base.
    QString resource_path(const QString& relative) const;

    // ---- reports (safe to call from any thread; the work is posted to the UI thread) -------
    void append_log(const QString& msg, const QString& level = QStringLiteral("info"));
    void set_status(const QString& status);
    void update_stats(long long presses, long long runtime_sec);

    // Callbacks bound to this window, as the engine receives them.
    EngineCallbacks engine_callbacks();

    // ---- commands ------------------------------------------------------------------------
    void show_license();
    void on_profile_selected();
    void load_profile(const QString& name);
    void on_save_profile();
    void on_save_as();
    void on_delete_profile();
    void on_start();
    void on_stop();
    void on_test();
    void on_clear();

    // ---- commands from the command line and from later launches ---------------------------
    bool has_profile(const QString& name) const;
    // Selects a stored profile as picking it in the list would, a failed write included (an
    // error box and a log line); an unknown name does nothing. For the tray's profile menu.
    void pick_profile(const QString& name);
    // Selects a stored profile as picking it in the list would; an unknown name does nothing.
    // A write that fails is only logged, as "Selection failed: ..." (the launch that asked for
    // it reports the failure itself), and its message returned; otherwise an empty text.
    QString select_profile(const QString& name);
    // Stops an active run, otherwise starts one as the Start button would.
    void toggle_run();
    // Shows the window, restored when minimised, in front of the others.
    void bring_to_front();
    // Brings the window up with its profile list open: for a profile that the tray's menu,
    // which lists only the first ones, does not show.
    void show_profile_list();

    // ---- form and display values (each one lives in the widget that shows it) -------------
    // The commands read and fill the forms as a record (SettingsForm, RunOptionsForm); these
    // reach single fields.
    QString active_profile_name() const;
    void set_active_profile_name(const QString& name);
    QString keys_var() const;
    void set_keys_var(const QString& value);
    QString stop_var() const;
    void set_stop_var(const QString& value);
    // The mode list also shows a loaded text that is none of its entries (e.g. "Random").
    QString mode_var() const;
    void set_mode_var(const QString& value);
    QString fixed_var() const;
    void set_fixed_var(const QString& value);
    QString rmin_var() const;
    void set_rmin_var(const QString& value);
    QString rmax_var() const;
    void set_rmax_var(const QString& value);
    QString smart_base_var() const;
    void set_smart_base_var(const QString& value);
    QString smart_jitter_var() const;
    void set_smart_jitter_var(const QString& value);
    bool auto_start_var() const;
    void set_auto_start_var(bool value);
    // The run options, as typed (RunOptionsForm::read_into says what they become).
    QString hold_ms_var() const;
    void set_hold_ms_var(const QString& value);
    QString max_presses_var() const;
    void set_max_presses_var(const QString& value);
    QString max_minutes_var() const;
    void set_max_minutes_var(const QString& value);
    QString toggle_key_var() const;
    void set_toggle_key_var(const QString& value);
    QString status_var() const;
    QString presses_var() const;
    QString runtime_var() const;

    // ---- internal steps, public so that tests can drive them -------------------------------
    void _lock_inputs(bool lock);
    void _refresh_profile_combo();
    // Shows the stored profile `name` in the forms and follows it with the hotkey and the
    // tray; the list stays as it is.
    void _show_stored_profile(const QString& name);
    // The stored profile `name` in the forms, or the defaults when it cannot be read.
    void _fill_forms_from_store(const QString& name);
    // The list after a Save stored the profile `name`; `added`: the name is new to the store.
    void _list_saved_profile(const QString& name, bool added);
    // The forms as a profile named `name`, and as the settings of a run: one reading by the
    // same rules. Both throw FormError (ui/form_error.h) when the key list or stop key is
    // empty, or when the start/stop hotkey cannot be used.
    storage::Profile _collect_profile_from_ui(const QString& name);
    RunSettings _collect_run_settings_from_ui();
    QString _prompt_text(const QString& title, const QString& label);
    void _refresh_mode_fields();
    void _maybe_autostart();
    void on_close();

    // ---- cards: each owns its widgets; the widget members below point into them ----------
    ProfilesCard* profiles_card = nullptr;
    ControlsCard* controls_card = nullptr;
    ActivityLog* activity_log = nullptr;

    // ---- widgets -------------------------------------------------------------------------
    QPixmap logo_img; // null when the logo could not be loaded
    StatusPill* status_pill = nullptr;
    StatusDot* status_dot = nullptr;
    QLabel* status_label = nullptr;
    QComboBox* profile_combo = nullptr;
    QPushButton* save_profile_btn = nullptr;
    QPushButton* save_as_btn = nullptr;
    QPushButton* delete_btn = nullptr;
    QLineEdit* keys_entry = nullptr;
    QLineEdit* stop_entry = nullptr;
    QComboBox* mode_combo = nullptr;
    QFrame* mode_fields = nullptr;
    QLabel* fixed_label = nullptr;
    QLabel* rmin_label = nullptr;
    QLabel* rmax_label = nullptr;
    QLabel* smart_base_label = nullptr;
    QLabel* smart_jit_label = nullptr;
    QLineEdit* fixed_entry = nullptr;
    QLineEdit* rmin_entry = nullptr;
    QLineEdit* rmax_entry = nullptr;
    QLineEdit* smart_base_entry = nullptr;
    QLineEdit* smart_jit_entry = nullptr;
    QCheckBox* autostart_chk = nullptr;
    QPushButton* start_btn = nullptr;
    QPushButton* stop_btn = nullptr;
    QPushButton* test_btn = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* license_btn = nullptr;
    QLabel* presses_label = nullptr;
    QLabel* runtime_label = nullptr;
    QLineEdit* hold_entry = nullptr;
    QLineEdit* max_presses_entry = nullptr;
    QLineEdit* max_minutes_entry = nullptr;
    QLineEdit* toggle_key_entry = nullptr;
    QPlainTextEdit* log_text = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _load_window_icon();
    void _setup_styles();
    void _build_ui();
    void _grow_to_fit_content();
    // The height that the header and the main area need with every widget at its natural
    // height and the log at its fewest lines.
    int _content_height() const;
    void _build_header(QWidget* parent);
    void _build_main_area(QWidget* parent);
    void _load_logo();

    // Queues a report and arranges its take: at once for a status change and for a report of
    // the window's thread; otherwise the first report after a take arranges the next one, no
    // sooner than REPORT_BATCH_PERIOD after the last.
    void _queue_report(Report report);
    void _arrange_report_take(bool at_once);
    // Shows the queued reports in order, up to the first status change; the lines go in as
    // one insertion.
    void _take_reports();
    void _show_status(const QString& status);
    void _show_stats(long long presses, long long runtime_sec);
    void _apply_status_look(bool running);
    // Makes a stored profile the store's active one, fills the form from it and logs the
    // change. When the file cannot be written, returns the failure's message and leaves the
    // store, the list and the form as they were.
    QString _activate_profile(const QString& name);
    // A profile command whose write failed: an error box, then the log line "{title}: {message}".
    void _report_failed_write(const QString& title, const QString& message);
    void _log_stop_key_notice_once();
    // Lets the key of Test go and logs the press.
    void _end_test_press();
    // The warning that follows the start-up lines when the profiles file could not be read
    // and was kept aside; nothing otherwise.
    void _log_unreadable_file_copy();
    // The hotkey and the tray follow the stored profiles: called whenever the list or the
    // active profile may have changed (selection, Save, Save As, Delete, start-up). `names`:
    // the stored profiles, as the list shows them.
    void _follow_stored_profiles(const QStringList& names);
    // The active profile's stored start/stop hotkey; empty for none or an unreadable profile.
    QString _active_hotkey() const;
    // Tries again to register the active profile's hotkey when it could not be (another
    // program held it); the log says when it is taken. Called when the window comes to the
    // front and when a run starts.
    void _retry_hotkey();
    // Puts up the tray icon (where the desktop has a tray) in step with the window: once the
    // window is on screen and has its icon.
    void _show_tray();

    QWidget* main_area_ = nullptr;    // the cards, inside a scroll area
    QScrollArea* scroller_ = nullptr; // the cards' scroll area
    QVBoxLayout* log_row_ = nullptr;  // the log card with the space around it
    QString resource_base_;
    std::unique_ptr<Dialogs> dialogs_;
    // The header's logo, decoded on a thread of its own while the constructor goes on; taken
    // by _load_logo().
    std::future<QImage> logo_image_;
    // Closed by the destructor before the engine goes, so that a worker still finishing its
    // run never posts to a window that is being destroyed.
    std::shared_ptr<CallbackGate> callback_gate_ = std::make_shared<CallbackGate>();
    bool stop_key_notice_logged_ = false;
    // The key of Test while it is held; its keyboard is the engine's.
    std::unique_ptr<TestPress> test_press_;
    ReportQueue reports_;
    QTimer report_timer_; // single shot: the next take of reports_
    std::chrono::steady_clock::time_point last_report_take_;
    std::unique_ptr<HotkeyBinding> hotkey_binding_;
    TrayIconFactory tray_factory_;
    std::unique_ptr<TrayController> tray_; // null until the window's first frame
};

} // namespace pressiva::ui
