/*
 * Drives the window or the bare controller for the UI tests without a person, a real keyboard or
 * the user's own data. Each harness points APPDATA at a temporary folder, writes any given
 * profiles there, and only then builds its subject with fake devices and scripted dialogs. Tests
 * then act on widgets found by object name and read results back from the forms, the log and drawn
 * pixels. Much of the UI's work arrives as queued events, so results are read after
 * run_posted_events() or through wait_until(), which keep the event loop turning.
 */
#include "ui_test_support.h"

#include "app/startup/after_first_frame.h"
#include "ui/combo_text.h"
#include "ui/form_error.h"
#include "ui/run_options_form.h"
#include "ui/settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {

namespace {

// A status report posts its banner while it runs, so one pass may leave new events behind.
constexpr int POSTED_EVENT_ROUNDS = 4;

} // namespace

// ---- ScriptedDialogs ---------------------------------------------------------------------

void ScriptedDialogs::open(const DialogRecord& record) {
    // Recorded first, so that while_open and the events run below already find this dialog in the
    // list.
    shown.push_back(record);
    // A real modal dialog keeps the event loop running while it is open, so queued work is handled
    // here as well.
    run_posted_events();
    if (while_open)
        while_open(record);
}

void ScriptedDialogs::show_error(const QString& title, const QString& text) {
    open({DialogRecord::Kind::Error, title, text});
}

void ScriptedDialogs::show_info(const QString& title, const QString& text) {
    open({DialogRecord::Kind::Info, title, text});
}

bool ScriptedDialogs::ask_yes_no(const QString& title, const QString& text) {
    open({DialogRecord::Kind::YesNo, title, text});
    // Checked only after open(), so while_open can still queue the answer to the very dialog it is
    // called for. With nothing queued the answer is no.
    if (yes_no_answers.empty())
        return false;
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

QString ScriptedDialogs::prompt_text(const QString& title, const QString& label) {
    open({DialogRecord::Kind::Prompt, title, label});
    // As with the yes/no question, while_open may supply the answer. Without one the prompt
    // returns an empty string.
    if (prompt_answers.empty())
        return {};
    QString answer = prompt_answers.front();
    prompt_answers.pop_front();
    return answer;
}

// ---- TempAppData -------------------------------------------------------------------------

TempAppData::TempAppData() : appdata_("APPDATA", QFile::encodeName(dir_.path()).toStdString()) {}

TempAppData::~TempAppData() = default;

QString TempAppData::profiles_path() const {
    return dir_.path() + QStringLiteral("/Pressiva/profiles.json");
}

void TempAppData::write_profiles(const QByteArray& json) const {
    // mkpath() also succeeds when the folder is already there, so the profiles can be written
    // again later. Opening for writing then replaces the old content.
    QDir().mkpath(dir_.path() + QStringLiteral("/Pressiva"));
    QFile file(profiles_path());
    // A short write counts as a failure too, since half a JSON file would make a test fail for the
    // wrong reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        ADD_FAILURE() << "could not write " << profiles_path().toStdString();
}

QByteArray TempAppData::read_profiles() const {
    QFile file(profiles_path());
    // A missing file gives the same empty result as an empty one. A test that must tell them apart
    // has to check the path itself.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Renames the data folder for as long as this object lives, for example from Pressiva to
// Pressiva.away, so that nothing is found at the usual path.
DataFolderAway::DataFolderAway(const TempAppData& app_data)
    : folder_(QFileInfo(app_data.profiles_path()).path()) {
    if (!QDir().rename(folder_, folder_ + QStringLiteral(".away")))
        ADD_FAILURE() << "could not move " << folder_.toStdString() << " away";
}

// The folder must still exist under its .away name here, so this object has to be destroyed before
// the TempAppData whose folder it moved.
DataFolderAway::~DataFolderAway() {
    if (!QDir().rename(folder_ + QStringLiteral(".away"), folder_))
        ADD_FAILURE() << "could not put " << folder_.toStdString() << " back";
}

// ---- WindowHarness -----------------------------------------------------------------------

WindowHarness::WindowHarness(const WindowOptions& options)
    : hotkeys_(options.hotkeys ? options.hotkeys
                               : std::make_shared<keyboard::FakeHotkeyRegistrar>()) {
    // The profiles have to be on disk before AppUI is built below, so that the window can start
    // from them.
    if (!options.profiles_json.isEmpty())
        app_data_.write_profiles(options.profiles_json);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Ownership moves on to the window a few lines below. This plain pointer keeps the dialogs
    // within reach of the tests and is valid only while their owner lives.
    dialogs_ = dialogs.get();
    AppUIDeps deps;
    deps.controller.keyboard = keyboard_;
    deps.controller.engine_timing = options.engine_timing;
    deps.controller.hotkey_registrar = hotkeys_;
    deps.dialogs = std::move(dialogs);
    deps.resource_base = options.resource_base;
    // Without a factory of the test's, no tray: the offscreen platform has none either.
    deps.make_tray_icon = options.make_tray_icon ? options.make_tray_icon : [](const QIcon&) {
        return std::unique_ptr<TrayIcon>();
    };
    window_ = std::make_unique<AppUI>(std::move(deps));
    app::startup::finish_after_first_frame(*window_); // as the program does
    if (options.show) {
        window_->show();
        // EXPECT is used because the ASSERT macros contain a return statement that a constructor
        // does not accept. A failure is recorded and the construction goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The tray icon comes up once the window has painted.
        if (options.make_tray_icon) {
            EXPECT_TRUE(wait_until([this] { return window_->tray_icon() != nullptr; }));
        }
    }
}

WindowHarness::~WindowHarness() = default;

// ---- ControllerHarness -------------------------------------------------------------------

ControllerHarness::ControllerHarness(const WindowOptions& options)
    : hotkeys_(options.hotkeys ? options.hotkeys
                               : std::make_shared<keyboard::FakeHotkeyRegistrar>()) {
    if (!options.profiles_json.isEmpty())
        app_data_.write_profiles(options.profiles_json);
    AppControllerDeps deps;
    deps.keyboard = keyboard_;
    deps.engine_timing = options.engine_timing;
    deps.hotkey_registrar = hotkeys_;
    controller_ = std::make_unique<AppController>(dialogs_, std::move(deps));
    // The handlers stand in for the window and capture this, so the harness must stay at one
    // address while the controller lives.
    QObject::connect(controller_.get(), &AppController::log_written,
                     [this](const QList<LogLine>& lines) { log_ += lines; });
    // Whatever profile the controller shows becomes the form's content, as if the fields had been
    // filled in. Tests then edit form directly.
    QObject::connect(controller_.get(), &AppController::profile_shown,
                     [this](const storage::Profile& profile) { form = profile; });
    QObject::connect(controller_.get(), &AppController::active_profile_shown,
                     [this](const QString& name) { shown_active_name_ = name; });
    // Called when the controller wants the form's values. A test sets form_refusal to act out a
    // field with a bad entry, which is reported by throwing FormError.
    controller_->set_form_reader([this](const QString& name) {
        if (form_refusal)
            throw FormError(*form_refusal);
        // The name comes from the caller and goes into a copy, so reading the form under a new
        // name leaves the form itself unchanged.
        storage::Profile read = form;
        read.name = name;
        return read;
    });
    // Called last, because log lines and profiles announced during start-up would be lost if the
    // handlers and the form reader were not yet in place.
    controller_->start_up();
}

ControllerHarness::~ControllerHarness() = default;

QStringList ControllerHarness::log_texts() const {
    QStringList texts;
    for (const LogLine& line : log_)
        texts << line.msg;
    return texts;
}

bool ControllerHarness::wait_for_log_line(const QString& line, std::chrono::milliseconds timeout) {
    return wait_until([&] { return log_texts().contains(line); }, timeout);
}

// ---- WindowWidgets -----------------------------------------------------------------------

namespace {

// Searches all descendants, and both the object name and the type must match: a QLabel named
// start_btn is not found as a QPushButton. A miss is recorded as a failure and gives null.
template <typename Widget> Widget* named(const QWidget& window, const char* name) {
    auto* found = window.findChild<Widget*>(QLatin1String(name));
    if (!found)
        ADD_FAILURE() << "the window has no " << name;
    return found;
}

} // namespace

// Every widget is looked up at construction, so one missing name fails a test even if that test
// never uses the widget. The names are the object names set in the window, and a rename there has
// to be repeated here.
WindowWidgets::WindowWidgets(const QWidget& window)
    : profiles_card(named<QWidget>(window, "profiles_card")),
      controls_card(named<QWidget>(window, "controls_card")),
      profile_combo(named<QComboBox>(window, "profile_combo")),
      save_profile_btn(named<QPushButton>(window, "save_profile_btn")),
      save_as_btn(named<QPushButton>(window, "save_as_btn")),
      delete_btn(named<QPushButton>(window, "delete_btn")),
      keys_entry(named<QLineEdit>(window, "keys_entry")),
      stop_entry(named<QLineEdit>(window, "stop_entry")),
      mode_combo(named<QComboBox>(window, "mode_combo")),
      mode_fields(named<QFrame>(window, "mode_fields")),
      fixed_label(named<QLabel>(window, "fixed_label")),
      rmin_label(named<QLabel>(window, "rmin_label")),
      rmax_label(named<QLabel>(window, "rmax_label")),
      smart_base_label(named<QLabel>(window, "smart_base_label")),
      smart_jit_label(named<QLabel>(window, "smart_jit_label")),
      fixed_entry(named<QLineEdit>(window, "fixed_entry")),
      rmin_entry(named<QLineEdit>(window, "rmin_entry")),
      rmax_entry(named<QLineEdit>(window, "rmax_entry")),
      smart_base_entry(named<QLineEdit>(window, "smart_base_entry")),
      smart_jit_entry(named<QLineEdit>(window, "smart_jit_entry")),
      autostart_chk(named<QCheckBox>(window, "autostart_chk")),
      start_btn(named<QPushButton>(window, "start_btn")),
      stop_btn(named<QPushButton>(window, "stop_btn")),
      test_btn(named<QPushButton>(window, "test_btn")),
      clear_btn(named<QPushButton>(window, "clear_btn")),
      license_btn(named<QPushButton>(window, "license_btn")),
      presses_label(named<QLabel>(window, "presses_label")),
      runtime_label(named<QLabel>(window, "runtime_label")),
      hold_entry(named<QLineEdit>(window, "hold_entry")),
      max_presses_entry(named<QLineEdit>(window, "max_presses_entry")),
      max_minutes_entry(named<QLineEdit>(window, "max_minutes_entry")),
      toggle_key_entry(named<QLineEdit>(window, "toggle_key_entry")),
      status_pill(named<QFrame>(window, "status_pill")),
      status_dot(named<StatusDot>(window, "status_dot")),
      status_label(named<QLabel>(window, "status_label")),
      log_text(named<QPlainTextEdit>(window, "log_text")) {}

// Both forms write into the same profile, each its own part, and what neither writes keeps its
// default. The forms are found by type and used without a check, so the window must contain both.
storage::Profile read_forms(const QWidget& window, const QString& name) {
    storage::Profile profile;
    profile.name = name;
    window.findChild<SettingsForm*>()->read_into(profile);
    window.findChild<RunOptionsForm*>()->read_into(profile);
    return profile;
}

QString shown_profile_name(const QWidget& window) {
    return combo_text(widgets(window).profile_combo);
}

QString shown_status(const QWidget& window) {
    return widgets(window).status_label->text();
}

// ---- helpers -----------------------------------------------------------------------------

void run_posted_events() {
    // The fixed number of rounds lets events posted by earlier events be handled, yet ends even if
    // some event keeps posting new ones.
    for (int round = 0; round < POSTED_EVENT_ROUNDS; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Events are processed between the checks, so a condition may depend on queued signals. It returns
// as soon as the condition holds, and false once the timeout has passed.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

QStringList log_lines(const QWidget& window) {
    // A text of "a", break, "b", break splits into "a", "b" and an empty piece, which is dropped
    // below to leave two lines. An empty log splits into one empty piece and so gives an empty
    // list.
    QStringList lines = widgets(window).log_text->toPlainText().split(QLatin1Char('\n'));
    // Every line ends with a line break, so the text ends with an empty piece.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<LogEntry> log_entries(const QWidget& window) {
    std::vector<LogEntry> entries;
    const QStringList lines = log_lines(window);
    // Lines and text blocks are walked in step, which works because the document keeps one block
    // per line. The block after the last line break has no line in the list and is not visited.
    QTextBlock block = widgets(window).log_text->document()->begin();
    for (const QString& line : lines) {
        LogEntry entry{line, std::nullopt};
        // An empty line has no fragment to take a format from, so its colour stays unset.
        if (!line.isEmpty()) {
            // Only the first fragment is read, so a line drawn in several colours reports the one
            // it starts with.
            const QTextCharFormat format = block.begin().fragment().charFormat();
            // Without this check a line with no colour of its own would report that of a default
            // brush, and tests could not tell plain lines from coloured ones.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                entry.colour = format.foreground().color();
        }
        entries.push_back(entry);
        block = block.next();
    }
    return entries;
}

bool wait_for_log_line(const QWidget& window, const QString& line,
                       std::chrono::milliseconds timeout) {
    return wait_until([&] { return log_lines(window).contains(line); }, timeout);
}

QColor pixel_at(QWidget* widget, QPoint point) {
    const QImage image = widget->grab().toImage();
    // grab() works in device pixels; the test points are in widget coordinates.
    const qreal ratio = image.devicePixelRatio();
    // At a ratio of 2 the widget point (8, 8) is read at image pixel (16, 16).
    return image.pixelColor(QPoint(qRound(point.x() * ratio), qRound(point.y() * ratio)));
}

QStringList families_drawing(const QString& text, const QFont& font) {
    // Glyph runs exist only after the text has been laid out, so it is placed on a line first.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    // Characters the requested font lacks are drawn from a fallback font in a run of their own, so
    // the list shows the fonts really used and not the one asked for.
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    // Sorted so that the order of the runs does not matter. A family that draws several runs is
    // listed once for each.
    families.sort();
    return families;
}

} // namespace pressiva::ui::testing
