#pragma once

#include "engine/pressiva_engine.h"
#include "engine/run_status.h"
#include "keyboard/global_hotkey.h"
#include "keyboard/keyboard.h"
#include "storage/profile.h"
#include "storage/profile_store.h"
#include "ui/callback_gate.h"
#include "ui/log_line.h"
#include "ui/profile_names.h"
#include "ui/report_queue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace pressiva::ui {

class Dialogs;
class HotkeyBinding;
class OwnPressTracker;
class TestPress;

// The one-line copyright notice shown in the header and in the first log line.
extern const QString APP_COPYRIGHT;
// The second start-up log line: where the licence can be read.
extern const QString APP_LICENSE_HINT;

// What the controller uses from the outside world. The program passes the defaults; tests pass
// a fake keyboard, fake hotkeys and a shorter engine second.
struct AppControllerDeps {
    std::shared_ptr<keyboard::Keyboard> keyboard; // null: the system keyboard
    EngineTiming engine_timing;
    // The system-wide start/stop hotkey; null: the platform's (key grabs, RegisterHotKey).
    std::shared_ptr<keyboard::HotkeyRegistrar> hotkey_registrar;
};

// The three engine callbacks of the controller. They only queue their reports for the
// controller's thread and do nothing once the controller is gone, so they are safe on the
// engine's worker thread.
struct EngineCallbacks {
    PressivaEngine::LogFn log;
    PressivaEngine::StatusFn status;
    PressivaEngine::StatsFn stats;
};

// Reads the forms that edit the active profile as a profile named `name`, by the forms' rules.
// Throws FormError (ui/form_error.h) for what the forms refuse.
using FormReader = std::function<storage::Profile(const QString& name)>;

// What Pressiva does, without a widget: owns the profile store, the engine and the start/stop
// hotkey for the whole life of the process, carries out the commands of the window, the tray,
// the hotkey and the command line, and reports what happens through its signals. The window
// shows the reports and reads its forms for the commands that need them (set_form_reader).
//
// Every command and signal belongs to the thread that made the controller; only the three
// report operations may be called from any thread.
class AppController : public QObject {
    Q_OBJECT

public:
    // Loads the profiles and begins making the keyboard on a thread of its own. Throws
    // storage::StorageError when the data folder or the profiles file cannot be written.
    // `dialogs` asks the user's questions and outlives the controller.
    explicit AppController(Dialogs& dialogs, AppControllerDeps deps = {});
    // Stops a run still going (its key goes up) and drops the reports that it still makes.
    ~AppController() override;

    // The rest of start-up, once the reports have listeners: makes the engine, puts the two
    // start-up lines in the log, shows the active profile and arms the auto-start check, which
    // runs 900 ms later. Called once, before any other command.
    void start_up();

    // Where Save, Save As, Start and Test read the profile being edited. Without a reader they
    // take the stored profile as it is.
    void set_form_reader(FormReader read_form);

    storage::ProfileStore& store() { return *store_; }
    const storage::ProfileStore& store() const { return *store_; }
    PressivaEngine& engine() { return *engine_; }
    const PressivaEngine& engine() const { return *engine_; }
    bool is_running() const { return engine_->is_running(); }
    HotkeyBinding& hotkey_binding() { return *hotkey_binding_; }
    // Tells the window's key events that one of Pressiva's own presses is in flight.
    std::shared_ptr<const OwnPressTracker> own_presses() const;

    // The stored profiles as the list shows them, and the one that is active.
    const QStringList& profile_names() const { return profile_names_.list(); }
    QString active_profile_name() const { return store_->get_active_name(); }
    bool has_profile(const QString& name) const { return profile_names_.index_of(name) >= 0; }

    // ---- reports (safe to call from any thread; the work is posted to the controller's) -----
    void append_log(const QString& msg, const QString& level = QStringLiteral("info"));
    void set_status(RunStatus status);
    void update_stats(long long presses, long long runtime_sec);
    // The report operations as the engine calls them.
    EngineCallbacks engine_callbacks();

    // ---- profile commands -----------------------------------------------------------------
    // The profile list's pick: makes `name` active and shows it. A write that fails shows an
    // error box and a log line, and the list shows the profile that stays active.
    void on_profile_selected(const QString& name);
    // The tray's pick: as on_profile_selected, but nothing during a run (the list is locked
    // then) or for a name that is not stored.
    void pick_profile(const QString& name);
    // The command line's pick: as on_profile_selected, but a failed write is only logged, as
    // "Selection failed: ...", and its message returned (the launch that asked reports it);
    // an unknown name does nothing. Returns the empty text otherwise.
    QString select_profile(const QString& name);
    // Shows the stored profile `name` in the forms and lists every stored profile.
    void load_profile(const QString& name);
    void on_save_profile();
    void on_save_as();
    void on_delete_profile();

    // ---- run commands ---------------------------------------------------------------------
    void on_start();
    void on_stop();
    // Stops an active run, otherwise starts one as on_start would.
    void toggle_run();
    void on_test();
    // A later launch without a command of its own: the window should come to the front.
    void request_window();
    // Tries again to register the active profile's hotkey when another program held it; the
    // log says when it is taken. For when the window comes to the front.
    void retry_hotkey();
    // Closing: lets Test's key go and stops a run, giving its worker 0.2 s to leave its loop.
    void stop_for_close();

signals:
    // Lines for the activity log, in the order they were made; the lines of a run arrive in
    // batches, a few times a second at most.
    void log_written(const QList<pressiva::ui::LogLine>& lines);
    // A run began or ended (engine().last_run_end() says how).
    void run_state_changed(pressiva::RunStatus status);
    void stats_changed(long long presses, long long runtime_sec);
    // The profile list: every stored name at once, in order; one name listed at `index`; the
    // name at `index` taken off.
    void profiles_listed(const QStringList& names);
    void profile_listed(int index, const QString& name);
    void profile_unlisted(int index);
    // The list should show `name`, listed at `index` (-1: not listed).
    void active_profile_shown(const QString& name, int index);
    // The forms should show `profile`.
    void profile_shown(const pressiva::storage::Profile& profile);
    // The stored profiles or the active one may have changed (after every profile command).
    void stored_profiles_changed();
    void window_wanted();

private:
    // ---- profiles ---------------------------------------------------------------------------
    // Makes a stored profile the store's active one, shows it and logs the change. When the
    // file cannot be written, returns the failure's message and leaves everything as it was.
    QString _activate_profile(const QString& name);
    // Shows the stored profile `name`; the list stays as it is.
    void _show_stored_profile(const QString& name);
    // The stored profile `name` in the forms, or the defaults when it cannot be read.
    void _fill_forms_from_store(const QString& name);
    void _refresh_profile_combo();
    // The list after a Save stored the profile `name`.
    void _list_saved_profile(const QString& name);
    void _show_active_name(const QString& name);
    // A profile command whose write failed: an error box, then the log line "{title}: {message}".
    void _report_failed_write(const QString& title, const QString& message);
    QString _prompt_text(const QString& title, const QString& label);
    storage::Profile _collect_profile_from_ui(const QString& name);
    RunSettings _collect_run_settings_from_ui();

    // The hotkey and the tray follow the stored profiles: called whenever the list or the
    // active profile may have changed.
    void _follow_stored_profiles();
    // The active profile's stored start/stop hotkey; empty for none or an unreadable profile.
    QString _active_hotkey() const;

    // ---- runs -----------------------------------------------------------------------------
    void _log_settings_summary(const RunSettings& settings);
    void _log_stop_key_notice_once();
    void _end_test_press();
    void _maybe_autostart();
    void _log_unreadable_file_copy();

    // ---- reports --------------------------------------------------------------------------
    // Queues a report and arranges its take: at once for a status change and for a report of
    // this thread; otherwise the first line after a take arranges the next one, no sooner than
    // REPORT_BATCH_PERIOD after the last, and counters alone one REPORT_BATCH_PERIOD later.
    void _queue_report(Report report);
    void _arrange_report_take(bool at_once);
    // Takes the reports `delay` from now at the latest.
    void _take_reports_within(std::chrono::milliseconds delay);
    // Reports the queued reports in order, up to the first status change; the lines go out
    // together.
    void _take_reports();
    void _report_status(RunStatus status);

    Dialogs& dialogs_;
    std::unique_ptr<storage::ProfileStore> store_;
    // The keyboard while it is being made (the system's connects to the display meanwhile).
    std::future<std::shared_ptr<keyboard::Keyboard>> keyboard_;
    EngineTiming engine_timing_;
    std::shared_ptr<OwnPressTracker> own_presses_;
    std::unique_ptr<PressivaEngine> engine_;
    std::unique_ptr<HotkeyBinding> hotkey_binding_;
    FormReader read_form_;
    ProfileNames profile_names_;
    // The key of Test while it is held; its keyboard is the engine's.
    std::unique_ptr<TestPress> test_press_;
    bool stop_key_notice_logged_ = false;

    // Closed by the destructor before the engine goes, so that a worker still finishing its
    // run never reports to a controller that is being destroyed.
    std::shared_ptr<CallbackGate> callback_gate_ = std::make_shared<CallbackGate>();
    ReportQueue reports_;
    QTimer report_timer_; // single shot: the next take of reports_
    std::chrono::steady_clock::time_point last_report_take_;
};

} // namespace pressiva::ui
