#pragma once

// Building an AppUI for tests: a fresh APPDATA folder, the scripted fake keyboard, dialogs that
// answer from queues, and helpers to let posted reports run and to read the activity log.

#include "engine/pressiva_engine.h"
#include "keyboard/fake/fake_hotkey_registrar.h"
#include "keyboard/fake/fake_keyboard.h"
#include "ui/app_ui.h"
#include "ui/dialogs.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

    void show_error(QWidget* parent, const QString& title, const QString& text) override;
    void show_info(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    QString prompt_text(QWidget* parent, const QString& title, const QString& label) override;

private:
    void open(DialogRecord record);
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
    std::optional<QByteArray> old_value_;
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
    explicit WindowHarness(WindowOptions options = {});
    ~WindowHarness();

    AppUI& window() { return *window_; }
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

// Runs the events posted so far, and those that they post in turn (a status report posts its
// banner line), so that every report made before the call is on screen afterwards.
void run_posted_events();

// Waits, running events, until `condition` holds or `timeout` passes; returns the condition.
bool wait_until(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The activity log, one entry per line, without the line break that ends every line.
QStringList log_lines(const AppUI& window);

struct LogEntry {
    QString text;
    // The colour of the line's text; nullopt when the line has no colour of its own.
    std::optional<QColor> colour;
};
std::vector<LogEntry> log_entries(const AppUI& window);

// Waits until the log holds a line equal to `line`.
bool wait_for_log_line(const AppUI& window, const QString& line,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The colour of the pixel at `point` of `widget` as drawn now (widget coordinates).
QColor pixel_at(QWidget* widget, QPoint point);

// The families whose glyphs draw `text` in `font`, sorted.
QStringList families_drawing(const QString& text, const QFont& font);

} // namespace pressiva::ui::testing
