#pragma once

// Building an AppUI or a bare AppController for tests: a fresh APPDATA folder, the scripted fake
// keyboard, dialogs that answer from queues, the window's widgets found by their names, and
// helpers to let posted reports run and to read the activity log.

#include "engine/pressiva_engine.h"
#include "keyboard/fake/fake_hotkey_registrar.h"
#include "keyboard/fake/fake_keyboard.h"
#include "support/scoped_env.h"
#include "ui/app_controller.h"
#include "ui/app_ui.h"
#include "ui/combo_text.h"
#include "ui/dialogs.h"
#include "ui/status_dot.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pressiva::ui::testing {

// One message box or name prompt that the window showed.
struct DialogRecord {
    enum class Kind { Error, Info, YesNo, Prompt };
    Kind kind;
    QString title;
    QString text; // the prompt's label for Kind::Prompt

    friend bool operator==(const DialogRecord&, const DialogRecord&) = default;
};

// Dialogs that never open a window: each call is recorded and answered from a queue (yes/no:
// false when the queue is empty; prompt: the empty text, as Cancel). While a "box is open"
// the posted events run, as they do in a real modal loop.
class ScriptedDialogs : public Dialogs {
public:
    std::vector<DialogRecord> shown;
    std::deque<bool> yes_no_answers;
    std::deque<QString> prompt_answers;
    // Runs while each box is open, after the posted events (e.g. to look at the log then).
    std::function<void(const DialogRecord&)> while_open;

    void show_error(const QString& title, const QString& text) override;
    void show_info(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    QString prompt_text(const QString& title, const QString& label) override;

private:
    void open(const DialogRecord& record);
};

// Points APPDATA at a temporary folder for its lifetime and restores the old value after.
class TempAppData {
public:
    TempAppData();
    ~TempAppData();
    TempAppData(const TempAppData&) = delete;
    TempAppData& operator=(const TempAppData&) = delete;

    QString path() const { return dir_.path(); }
    // <APPDATA>/Pressiva/profiles.json
    QString profiles_path() const;
    // Writes profiles.json (creating the Pressiva folder) before a window reads it.
    void write_profiles(const QByteArray& json) const;
    QByteArray read_profiles() const;

private:
    QTemporaryDir dir_;
    test_support::ScopedEnv appdata_;
};

// While it lives, the data folder is moved away, so that every write of the profiles file
// fails (as when the folder is removed or its disk goes away); then it is put back.
class DataFolderAway {
public:
    explicit DataFolderAway(const TempAppData& app_data);
    ~DataFolderAway();
    DataFolderAway(const DataFolderAway&) = delete;
    DataFolderAway& operator=(const DataFolderAway&) = delete;

private:
    QString folder_;
};

struct WindowOptions {
    // Written as profiles.json before the window is built; empty: no file (a first start).
    QByteArray profiles_json;
    // Where the window looks for its data files; empty: the resources built into the program.
    QString resource_base;
    EngineTiming engine_timing;
    // Show the window (offscreen) once built, as the program does.
    bool show = true;
    // Null: no tray icon, as on the offscreen platform.
    TrayIconFactory make_tray_icon;
    // Null: a fresh fake registrar.
    std::shared_ptr<keyboard::FakeHotkeyRegistrar> hotkeys;

    WindowOptions& with_profiles(QByteArray json) {
        profiles_json = std::move(json);
        return *this;
    }
    WindowOptions& with_resource_base(QString base) {
        resource_base = std::move(base);
        return *this;
    }
    WindowOptions& with_engine_timing(EngineTiming timing) {
        engine_timing = timing;
        return *this;
    }
    WindowOptions& with_tray_icon(TrayIconFactory factory) {
        make_tray_icon = std::move(factory);
        return *this;
    }
    WindowOptions& with_hotkeys(std::shared_ptr<keyboard::FakeHotkeyRegistrar> registrar) {
        hotkeys = std::move(registrar);
        return *this;
    }
    WindowOptions& hidden() {
        show = false;
        return *this;
    }
};

// An AppUI with its fake keyboard, fake hotkeys and scripted dialogs, in its own APPDATA folder.
class WindowHarness {
public:
    explicit WindowHarness(const WindowOptions& options = {});
    ~WindowHarness();

    AppUI& window() { return *window_; }
    AppController& controller() { return window_->controller(); }
    keyboard::FakeKeyboard& keyboard() { return *keyboard_; }
    keyboard::FakeHotkeyRegistrar& hotkeys() { return *hotkeys_; }
    ScriptedDialogs& dialogs() { return *dialogs_; }
    TempAppData& app_data() { return app_data_; }

    // Destroys the window now (as closing the program does); the keyboard stays for checks.
    void destroy_window() { window_.reset(); }

private:
    TempAppData app_data_;
    std::shared_ptr<keyboard::FakeKeyboard> keyboard_ = std::make_shared<keyboard::FakeKeyboard>();
    std::shared_ptr<keyboard::FakeHotkeyRegistrar> hotkeys_;
    ScriptedDialogs* dialogs_ = nullptr; // owned by the window
    std::unique_ptr<AppUI> window_;
};

// A controller without a window, as the window makes it, with the fake keyboard, fake hotkeys
// and scripted dialogs in its own APPDATA folder. What it reports is recorded. `form` stands
// for the window's forms: it takes each profile that the controller shows, and is what Save,
// Start and Test read (under the name the command gives), unless `form_refusal` is set.
class ControllerHarness {
public:
    explicit ControllerHarness(const WindowOptions& options = {});
    ~ControllerHarness();

    AppController& controller() { return *controller_; }
    keyboard::FakeKeyboard& keyboard() { return *keyboard_; }
    keyboard::FakeHotkeyRegistrar& hotkeys() { return *hotkeys_; }
    // The fakes, for a look after the harness is gone.
    std::shared_ptr<keyboard::FakeKeyboard> keyboard_shared() const { return keyboard_; }
    std::shared_ptr<keyboard::FakeHotkeyRegistrar> hotkeys_shared() const { return hotkeys_; }
    ScriptedDialogs& dialogs() { return dialogs_; }
    TempAppData& app_data() { return app_data_; }

    // The log as reported so far, one entry per line (run_posted_events() first).
    const QList<LogLine>& log() const { return log_; }
    QStringList log_texts() const;
    // Waits, running events, until the log holds a line equal to `line`.
    bool wait_for_log_line(const QString& line,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The name the profile list shows.
    const QString& shown_active_name() const { return shown_active_name_; }

    storage::Profile form;
    std::optional<QString> form_refusal;

private:
    TempAppData app_data_;
    std::shared_ptr<keyboard::FakeKeyboard> keyboard_ = std::make_shared<keyboard::FakeKeyboard>();
    std::shared_ptr<keyboard::FakeHotkeyRegistrar> hotkeys_;
    ScriptedDialogs dialogs_;
    QList<LogLine> log_;
    QString shown_active_name_;
    std::unique_ptr<AppController> controller_;
};

// The window's inputs and displays, found by their object names; a name that is missing is a
// test failure and leaves its pointer null.
struct WindowWidgets {
    explicit WindowWidgets(const QWidget& window);

    QWidget* profiles_card;
    QWidget* controls_card;
    QComboBox* profile_combo;
    QPushButton* save_profile_btn;
    QPushButton* save_as_btn;
    QPushButton* delete_btn;
    QLineEdit* keys_entry;
    QLineEdit* stop_entry;
    QComboBox* mode_combo;
    QFrame* mode_fields;
    QLabel* fixed_label;
    QLabel* rmin_label;
    QLabel* rmax_label;
    QLabel* smart_base_label;
    QLabel* smart_jit_label;
    QLineEdit* fixed_entry;
    QLineEdit* rmin_entry;
    QLineEdit* rmax_entry;
    QLineEdit* smart_base_entry;
    QLineEdit* smart_jit_entry;
    QCheckBox* autostart_chk;
    QPushButton* start_btn;
    QPushButton* stop_btn;
    QPushButton* test_btn;
    QPushButton* clear_btn;
    QPushButton* license_btn;
    QLabel* presses_label;
    QLabel* runtime_label;
    QLineEdit* hold_entry;
    QLineEdit* max_presses_entry;
    QLineEdit* max_minutes_entry;
    QLineEdit* toggle_key_entry;
    QFrame* status_pill;
    StatusDot* status_dot;
    QLabel* status_label;
    QPlainTextEdit* log_text;
};

inline WindowWidgets widgets(const QWidget& window) {
    return WindowWidgets(window);
}

// The window's forms read as a profile named `name`, by the rules Save reads them with; throws
// FormError for what they refuse.
storage::Profile read_forms(const QWidget& window, const QString& name = {});

// What the window shows: the profile list's name and the status pill's text.
QString shown_profile_name(const QWidget& window);
QString shown_status(const QWidget& window);

// Runs the events posted so far, and those that they post in turn (a status report posts its
// banner line), so that every report made before the call is on screen afterwards.
void run_posted_events();

// Waits, running events, until `condition` holds or `timeout` passes; returns the condition.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The activity log, one entry per line, without the line break that ends every line.
QStringList log_lines(const QWidget& window);

struct LogEntry {
    QString text;
    // The colour of the line's text; nullopt when the line has no colour of its own.
    std::optional<QColor> colour;
};
std::vector<LogEntry> log_entries(const QWidget& window);

// Waits until the log holds a line equal to `line`.
bool wait_for_log_line(const QWidget& window, const QString& line,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The colour of the pixel at `point` of `widget` as drawn now (widget coordinates).
QColor pixel_at(QWidget* widget, QPoint point);

// The families whose glyphs draw `text` in `font`, sorted.
QStringList families_drawing(const QString& text, const QFont& font);

} // namespace pressiva::ui::testing
