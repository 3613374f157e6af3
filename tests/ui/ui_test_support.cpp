#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPlainTextEdit>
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

void ScriptedDialogs::open(DialogRecord record) {
    shown.push_back(record);
    run_posted_events();
    if (while_open)
        while_open(record);
}

void ScriptedDialogs::show_error(QWidget*, const QString& title, const QString& text) {
    open({DialogRecord::Kind::Error, title, text});
}

void ScriptedDialogs::show_info(QWidget*, const QString& title, const QString& text) {
    open({DialogRecord::Kind::Info, title, text});
}

bool ScriptedDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    open({DialogRecord::Kind::YesNo, title, text});
    if (yes_no_answers.empty())
        return false;
    const bool answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

QString ScriptedDialogs::prompt_text(QWidget*, const QString& title, const QString& label) {
    open({DialogRecord::Kind::Prompt, title, label});
    if (prompt_answers.empty())
        return {};
    QString answer = prompt_answers.front();
    prompt_answers.pop_front();
    return answer;
}

// ---- TempAppData -------------------------------------------------------------------------

TempAppData::TempAppData() {
    if (qEnvironmentVariableIsSet("APPDATA"))
        old_value_ = qgetenv("APPDATA");
    qputenv("APPDATA", QFile::encodeName(dir_.path()));
}

TempAppData::~TempAppData() {
    if (old_value_)
        qputenv("APPDATA", *old_value_);
    else
        qunsetenv("APPDATA");
}

QString TempAppData::profiles_path() const {
    return dir_.path() + QStringLiteral("/Pressiva/profiles.json");
}

void TempAppData::write_profiles(const QByteArray& json) const {
    QDir().mkpath(dir_.path() + QStringLiteral("/Pressiva"));
    QFile file(profiles_path());
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        ADD_FAILURE() << "could not write " << profiles_path().toStdString();
}

QByteArray TempAppData::read_profiles() const {
    QFile file(profiles_path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

DataFolderAway::DataFolderAway(const TempAppData& app_data)
    : folder_(QFileInfo(app_data.profiles_path()).path()) {
    if (!QDir().rename(folder_, folder_ + QStringLiteral(".away")))
        ADD_FAILURE() << "could not move " << folder_.toStdString() << " away";
}

DataFolderAway::~DataFolderAway() {
    if (!QDir().rename(folder_ + QStringLiteral(".away"), folder_))
        ADD_FAILURE() << "could not put " << folder_.toStdString() << " back";
}

// ---- WindowHarness -----------------------------------------------------------------------

WindowHarness::WindowHarness(WindowOptions options)
    : hotkeys_(options.hotkeys ? options.hotkeys
                               : std::make_shared<keyboard::FakeHotkeyRegistrar>()) {
    if (!options.profiles_json.isEmpty())
        app_data_.write_profiles(options.profiles_json);
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs_ = dialogs.get();
    AppUIDeps deps;
    deps.keyboard = keyboard_;
    deps.dialogs = std::move(dialogs);
    deps.resource_base = options.resource_base;
    deps.engine_timing = options.engine_timing;
    deps.hotkey_registrar = hotkeys_;
    // Without a factory of the test's, no tray: the offscreen platform has none either.
    deps.make_tray_icon = options.make_tray_icon ? options.make_tray_icon : [](const QIcon&) {
        return std::unique_ptr<TrayIcon>();
    };
    window_ = std::make_unique<AppUI>(std::move(deps));
    if (options.show) {
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The tray icon comes up once the window has painted.
        if (options.make_tray_icon) {
            EXPECT_TRUE(wait_until([this] { return window_->tray_icon() != nullptr; }));
        }
    }
}

WindowHarness::~WindowHarness() = default;

// ---- helpers -----------------------------------------------------------------------------

void run_posted_events() {
    for (int round = 0; round < POSTED_EVENT_ROUNDS; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

QStringList log_lines(const AppUI& window) {
    QStringList lines = window.log_text->toPlainText().split(QLatin1Char('\n'));
    // Every line ends with a line break, so the text ends with an empty piece.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<LogEntry> log_entries(const AppUI& window) {
    std::vector<LogEntry> entries;
    const QStringList lines = log_lines(window);
    QTextBlock block = window.log_text->document()->begin();
    for (const QString& line : lines) {
        LogEntry entry{line, std::nullopt};
        if (!line.isEmpty()) {
            const QTextCharFormat format = block.begin().fragment().charFormat();
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                entry.colour = format.foreground().color();
        }
        entries.push_back(entry);
        block = block.next();
    }
    return entries;
}

bool wait_for_log_line(const AppUI& window, const QString& line,
                       std::chrono::milliseconds timeout) {
    return wait_until([&] { return log_lines(window).contains(line); }, timeout);
}

QColor pixel_at(QWidget* widget, QPoint point) {
    const QImage image = widget->grab().toImage();
    // grab() works in device pixels; the test points are in widget coordinates.
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(qRound(point.x() * ratio), qRound(point.y() * ratio)));
}

QStringList families_drawing(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    families.sort();
    return families;
}

} // namespace pressiva::ui::testing
