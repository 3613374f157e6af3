#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "engine/pressiva_engine.h"
#include "keyboard/keyboard.h"
#include "storage/profile_store.h"
#include "ui/dialogs.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCloseEvent;

namespace pressiva::ui {

class Dialogs;
class StatusDot;

// The one-line copyright notice shown in the header and in the first log line.
extern const QString APP_COPYRIGHT;
// The second start-up log line: where the licence can be read.
extern const QString APP_LICENSE_HINT;

// What AppUI uses from the outside world. The program passes the defaults; tests pass a fake
// keyboard, scripted dialogs and a resource folder of their own.
struct AppUIDeps {
    std::shared_ptr<keyboard::Keyboard> keyboard;  // null: the system keyboard
    std::unique_ptr<Dialogs> dialogs;              // null: real Qt message boxes and prompts
};

// The main window: owns the profile store and the engine for the whole life of the process,
// shows the settings form, the run controls, the status pill, the counters and the activity log.
class AppUI : public QMainWindow {
    Q_OBJECT

public:
    explicit AppUI(AppUIDeps deps = {});
    ~AppUI() override;

    // ---- palette -------------------------------------------------------------------------
    const QString accent = QStringLiteral("#d51920");
    const QString accent_hover = QStringLiteral("#b3151b");
    const QString bg = QStringLiteral("#0f0f10");
    const QString surface = QStringLiteral("#141416");
    const QString card = QStringLiteral("#1b1c1f");
    const QString border = QStringLiteral("#2a2b31");
    const QString text = QStringLiteral("#f4f4f5");
    const QString muted = QStringLiteral("#b0b2b8");
    const QString running_green = QStringLiteral("#1f8b4c");
    const QString stopped_gray = QStringLiteral("#3a3a3a");

    // ---- owned objects -------------------------------------------------------------------
    std::unique_ptr<storage::ProfileStore> store;
    std::unique_ptr<PressivaEngine> engine;

    // ---- reports (safe to call from any thread; the work is posted to the UI thread) -------
    void append_log(const QString& msg, const QString& level = QStringLiteral("info"));
    void set_status(const QString& status);
    void update_stats(long long presses, long long runtime_sec);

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

    // ---- widgets -------------------------------------------------------------------------
    QFrame* status_pill = nullptr;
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
    QPlainTextEdit* log_text = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _setup_styles();
    void _build_ui();
    void _lock_inputs(bool lock);
    void _refresh_profile_combo();
    storage::Profile _collect_profile_from_ui(const QString& name);
    QString _prompt_text(const QString& title, const QString& label);
    void _refresh_mode_fields();
    void _apply_engine_settings_from_ui();
    void _maybe_autostart();
    void on_close();

    std::unique_ptr<Dialogs> dialogs_;
};

} // namespace pressiva::ui
