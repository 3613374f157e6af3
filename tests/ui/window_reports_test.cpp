// The activity log, the status pill and the counters, as the engine and the commands report
// into them, from the window's thread and from other threads, also while the window goes away.

#include "ui/status_dot.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <thread>

namespace pressiva::ui::testing {
namespace {

using namespace std::chrono_literals;

// A run whose interval "seconds" last a millisecond, so that presses come quickly.
EngineTiming fast_timing() {
    EngineTiming timing;
    timing.second = 1ms;
    timing.hold = 1ms;
    timing.poll = 1ms;
    return timing;
}

// The window after its two start-up lines, with the log emptied.
struct QuietWindow {
    explicit QuietWindow(const WindowOptions& options = {}) : harness(options) {
        run_posted_events();
        widgets(harness.window()).log_text->clear();
    }
    AppUI& window() { return harness.window(); }
    WindowHarness harness;
};

// ---- the log ----------------------------------------------------------------------------

struct LevelCase {
    const char* level;  // nullptr: no level given
    const char* colour; // nullptr: no colour of its own
};

class ActivityLog : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ActivityLog, AddsTheLineInTheColourOfItsLevel) {
    QuietWindow quiet;
    const QString message = QStringLiteral("[12:00:01] Pressed 'e' (#3)");
    if (GetParam().level)
        quiet.window().controller().append_log(message, QString::fromLatin1(GetParam().level));
    else
        quiet.window().controller().append_log(message);
    EXPECT_TRUE(log_lines(quiet.window()).isEmpty()) << "shown only once the event loop runs";
    run_posted_events();

    EXPECT_EQ(widgets(quiet.window()).log_text->toPlainText(), message + QLatin1Char('\n'));
    const std::vector<LogEntry> entries = log_entries(quiet.window());
    ASSERT_EQ(entries.size(), 1u);
    if (GetParam().colour) {
        ASSERT_TRUE(entries[0].colour);
        EXPECT_EQ(entries[0].colour->name(), QLatin1String(GetParam().colour));
    } else {
        EXPECT_FALSE(entries[0].colour);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ActivityLog,
    ::testing::Values(LevelCase{nullptr, "#b0b2b8"}, LevelCase{"info", "#b0b2b8"},
                      LevelCase{"success", "#1f8b4c"}, LevelCase{"warning", "#f39c12"},
                      LevelCase{"error", "#e74c3c"}, LevelCase{"highlight", "#ff2d3a"},
                      LevelCase{"debug", nullptr}));

TEST(ActivityLogView, ScrollsToTheNewLineEvenWhenTheUserScrolledBack) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    for (int i = 0; i < 200; ++i)
        window.controller().append_log(QStringLiteral("line %1").arg(i));
    run_posted_events();
    QScrollBar* bar = widgets(window).log_text->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);

    window.controller().append_log(QStringLiteral("newest"));
    run_posted_events();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(log_lines(window).back(), QStringLiteral("newest"));
}

TEST(ActivityLogView, KeepsTheMostRecentHundredThousandLines) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    // One message of many lines fills the log in one step, as a day of presses would.
    constexpr int FILL = 100000;
    QStringList fill;
    fill.reserve(FILL);
    for (int i = 0; i < FILL; ++i)
        fill << QStringLiteral("line %1").arg(i);
    window.controller().append_log(fill.join(QLatin1Char('\n')));
    window.controller().append_log(QStringLiteral("newest"));
    run_posted_events();

    const QStringList lines = log_lines(window);
    ASSERT_EQ(lines.size(), FILL);
    EXPECT_EQ(lines.front(), QStringLiteral("line 1")) << "only the oldest line went";
    EXPECT_EQ(lines.back(), QStringLiteral("newest"));

    widgets(window).clear_btn->click();
    run_posted_events();
    EXPECT_EQ(log_lines(window), QStringList({QStringLiteral("Log cleared")}));
}

TEST(ActivityLogView, KeepsNoUndoStepThatCouldTakeALineBack) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    window.controller().append_log(QStringLiteral("[12:00:01] Pressed 'e' (#1)"));
    run_posted_events();
    QTest::keyClick(widgets(window).log_text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(log_lines(window), QStringList({QStringLiteral("[12:00:01] Pressed 'e' (#1)")}));
    EXPECT_FALSE(widgets(window).log_text->document()->isUndoAvailable());
}

TEST(ActivityLogView, WrapsLongWordsInsteadOfScrollingSideways) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    const QString long_word(400, QLatin1Char('x'));
    window.controller().append_log(QStringLiteral("Could not read '") + long_word +
                                   QStringLiteral("'"));
    run_posted_events();
    EXPECT_FALSE(widgets(window).log_text->horizontalScrollBar()->isVisible());
    const QTextBlock line = widgets(window).log_text->document()->firstBlock();
    ASSERT_NE(line.layout(), nullptr);
    EXPECT_GT(line.layout()->lineCount(), 2) << "the word is broken across lines";
}

// Counts the events of one type that reach the widgets it filters.
struct EventCounter : QObject {
    explicit EventCounter(QEvent::Type counted) : type(counted) {}
    QEvent::Type type;
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type)
            ++count;
        return false;
    }
};

TEST(ActivityLogView, ANewLineRepaintsTheViewAlone) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    QWidget* log_card = widgets(window).log_text->parentWidget()->parentWidget();
    window.controller().append_log(QStringLiteral("first"));
    run_posted_events();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

    EventCounter card_paints(QEvent::Paint);
    EventCounter view_paints(QEvent::Paint);
    log_card->installEventFilter(&card_paints);
    widgets(window).log_text->viewport()->installEventFilter(&view_paints);
    window.controller().append_log(QStringLiteral("second"));
    run_posted_events();
    ASSERT_TRUE(wait_until([&] { return view_paints.count > 0; }));
    EXPECT_EQ(card_paints.count, 0) << "the view's background covers the card behind it";
    EXPECT_TRUE(widgets(window).log_text->viewport()->autoFillBackground());
}

// Gathers the regions that the paint events reaching a widget cover.
struct PaintedRegion : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

struct BottomLineCase {
    const char* name;
    int earlier_lines;     // in the log before the lines that are watched
    bool handle_stays_put; // the scroll bar's handle is as small as it gets, at the bottom
};

void PrintTo(const BottomLineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineAtTheBottom : public ::testing::TestWithParam<BottomLineCase> {};

// A line added at the bottom of a log longer than the view, as every press adds one: the view
// scrolls what it shows and draws the new rows alone, the scroll bar is drawn again only when
// its handle moves, and what ends up on the screen is what drawing the whole log afresh gives,
// for a line of one row and for one that wraps.
TEST_P(LineAtTheBottom, DrawsOnlyWhatChangedAndShowsTheWholeLog) {
    const BottomLineCase& c = GetParam();
    QuietWindow quiet;
    AppUI& window = quiet.window();
    QWidget* viewport = widgets(window).log_text->viewport();
    QScrollBar* bar = widgets(window).log_text->verticalScrollBar();
    const int row = widgets(window).log_text->fontMetrics().lineSpacing();
    // Taller than at its start, so that the log shows rows enough to tell.
    window.resize(window.width(), window.height() + 20 * row);
    run_posted_events();
    ASSERT_GE(viewport->height(), 8 * row) << "the view shows too few rows to tell";
    QStringList earlier;
    for (int i = 0; i < c.earlier_lines; ++i)
        earlier << QStringLiteral("[12:00:00] Pressed 'e'  | next in ~1.0s (%1)").arg(i);
    window.controller().append_log(earlier.join(QLatin1Char('\n')), QStringLiteral("warning"));
    run_posted_events();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

    const QString wrapping = QStringLiteral("Key press error: ") + QString(300, QLatin1Char('w'));
    for (const QString& line : {QStringLiteral("[12:00:01] Pressed 'f'"), wrapping}) {
        PaintedRegion view_paints;
        PaintedRegion bar_paints;
        viewport->installEventFilter(&view_paints);
        bar->installEventFilter(&bar_paints);
        window.controller().append_log(line, QStringLiteral("highlight"));
        run_posted_events();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        viewport->removeEventFilter(&view_paints);
        bar->removeEventFilter(&bar_paints);

        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_FALSE(view_paints.painted.isEmpty());
        EXPECT_LT(view_paints.painted.boundingRect().height(), viewport->height() / 2)
            << "the view drew more than the new line's rows: " << line.size() << " characters";
        EXPECT_EQ(bar_paints.painted.isEmpty(), c.handle_stays_put)
            << "the scroll bar was drawn: " << !bar_paints.painted.isEmpty();
        const QPoint at = widgets(window).log_text->mapTo(&window, QPoint(0, 0));
        const QImage shown =
            window.screen()
                ->grabWindow(window.winId(), at.x(), at.y(), widgets(window).log_text->width(),
                             widgets(window).log_text->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage afresh =
            widgets(window).log_text->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, afresh) << "the screen differs from a full drawing after a line of "
                                 << line.size() << " characters";
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, LineAtTheBottom,
                         ::testing::Values(BottomLineCase{"long_log_handle_at_its_least", 3000,
                                                          true},
                                           BottomLineCase{"short_log_handle_shrinks", 40, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ActivityLogView, KeepsTheOrderOfReportsFromAnotherThread) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    constexpr int LINES = 300;
    std::thread worker([&] {
        for (int i = 0; i < LINES; ++i) {
            window.controller().append_log(QStringLiteral("line %1").arg(i));
            window.controller().update_stats(i, i);
        }
    });
    worker.join();
    window.controller().append_log(QStringLiteral("after the worker"));
    run_posted_events();

    QStringList expected;
    for (int i = 0; i < LINES; ++i)
        expected << QStringLiteral("line %1").arg(i);
    expected << QStringLiteral("after the worker");
    EXPECT_EQ(log_lines(window), expected);
    EXPECT_EQ(widgets(window).presses_label->text(), QString::number(LINES - 1));
}

// A run's burst: lines made on the worker with the time they were made at, among counter
// updates, while the window's thread is busy. They are all shown, in
// the order made and with their own time stamps, in one insertion rather than one per line,
// and the counters end at the last values sent.
TEST(ActivityLogView, ShowsABurstFromTheEngineWholeInOrderAndInOneInsertion) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    const EngineCallbacks callbacks = window.controller().engine_callbacks();
    constexpr int LINES = 500;
    QStringList expected;
    for (int i = 0; i < LINES; ++i) {
        // Stamps that no clock of the window could make: each line keeps the one it came with.
        expected << QStringLiteral("[%1:%2:%3] Pressed 'e' (#%4)")
                        .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                        .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                        .arg(i + 1);
    }
    std::thread worker([&] {
        for (int i = 0; i < LINES; ++i) {
            callbacks.log(expected[i].toStdString(), "info");
            callbacks.stats(i + 1, i / 10);
        }
    });
    worker.join();

    int insertions = 0;
    QObject::connect(widgets(window).log_text->document(), &QTextDocument::contentsChange,
                     [&insertions] { ++insertions; });
    ASSERT_TRUE(wait_until([&] { return log_lines(window).size() == LINES; }));
    run_posted_events();

    EXPECT_EQ(log_lines(window), expected);
    EXPECT_EQ(widgets(window).presses_label->text(), QString::number(LINES));
    EXPECT_EQ(widgets(window).runtime_label->text(), QStringLiteral("0:00:49"));
    EXPECT_EQ(insertions, 1);
}

// A press's counters come from the worker just before its line. They wait for that line, so
// that the press is shown in one take even when the window's thread is idle between the two;
// counters that no line follows are shown a moment later all the same.
TEST(ActivityLogView, ShowsAPressWithItsCountersInOneTake) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    const EngineCallbacks callbacks = window.controller().engine_callbacks();
    const auto from_worker = [](const std::function<void()>& report) {
        std::thread(report).join();
        run_posted_events();
    };
    QTest::qWait(100); // past the batch period of the last take: a take may come at once
    int counter_takes = 0;
    QObject::connect(&window.controller(), &AppController::stats_changed,
                     [&counter_takes] { ++counter_takes; });

    from_worker([&] { callbacks.stats(1, 0); });
    EXPECT_EQ(counter_takes, 0) << "the counters were shown without the line that follows them";
    from_worker([&] { callbacks.log("[12:00:01] Pressed 'e'", "info"); });
    ASSERT_TRUE(wait_until([&] { return !log_lines(window).isEmpty(); }));
    EXPECT_EQ(counter_takes, 1);
    EXPECT_EQ(widgets(window).presses_label->text(), QStringLiteral("1"));

    from_worker([&] { callbacks.stats(2, 1); });
    EXPECT_TRUE(wait_until([&] { return widgets(window).presses_label->text() == "2"; }));
}

// ---- the status pill --------------------------------------------------------------------

QList<QWidget*> locked_inputs(const WindowWidgets& w) {
    return {w.keys_entry,  w.stop_entry, w.profile_combo,    w.mode_combo,      w.fixed_entry,
            w.rmin_entry,  w.rmax_entry, w.smart_base_entry, w.smart_jit_entry, w.save_profile_btn,
            w.save_as_btn, w.delete_btn, w.autostart_chk};
}

void expect_look(AppUI& window, bool running) {
    const WindowWidgets w = widgets(window);
    EXPECT_EQ(w.status_pill->property("running").toBool(), running);
    EXPECT_EQ(w.status_label->property("running").toBool(), running);
    EXPECT_EQ(w.status_dot->background().name(), running ? pressiva_theme().running_green.name()
                                                         : pressiva_theme().stopped_gray.name());
    EXPECT_EQ(w.status_dot->fill().name(), running ? "#c9ffd9" : "#b0b2b8");
    EXPECT_EQ(w.start_btn->isEnabled(), !running);
    EXPECT_EQ(w.stop_btn->isEnabled(), running);
    for (QWidget* input : locked_inputs(w))
        EXPECT_EQ(input->isEnabled(), !running) << input->metaObject()->className();
    for (QWidget* always_on : {w.test_btn, w.clear_btn, w.license_btn})
        EXPECT_TRUE(always_on->isEnabled());
    EXPECT_FALSE(w.profile_combo->isEditable());
    EXPECT_FALSE(w.mode_combo->isEditable());
}

TEST(StatusPill, RunningLocksTheFormAndStoppedUnlocksIt) {
    QuietWindow quiet;
    AppUI& window = quiet.window();

    window.controller().set_status(RunStatus::Running);
    EXPECT_EQ(shown_status(window), QStringLiteral("STOPPED")) << "posted, not done at once";
    run_posted_events();
    EXPECT_EQ(shown_status(window), QStringLiteral("RUNNING"));
    expect_look(window, true);

    window.controller().set_status(RunStatus::Stopped);
    run_posted_events();
    EXPECT_EQ(shown_status(window), QStringLiteral("STOPPED"));
    expect_look(window, false);

    const std::vector<LogEntry> entries = log_entries(window);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, QStringLiteral("=== Automation Started ==="));
    EXPECT_EQ(entries[0].colour->name(), QStringLiteral("#1f8b4c"));
    EXPECT_EQ(entries[1].text, QStringLiteral("=== Automation Stopped ==="));
    EXPECT_EQ(entries[1].colour->name(), QStringLiteral("#b0b2b8"));
}

TEST(StatusPill, EveryPushRedoesTheLookAndItsBanner) {
    QuietWindow quiet;
    AppUI& window = quiet.window();
    window.controller().set_status(RunStatus::Running);
    window.controller().set_status(RunStatus::Running);
    run_posted_events();
    expect_look(window, true);
    EXPECT_EQ(log_lines(window),
              QStringList({"=== Automation Started ===", "=== Automation Started ==="}));
}

// ---- the counters -----------------------------------------------------------------------

struct CounterCase {
    long long presses;
    long long runtime_sec;
    const char* presses_text;
    const char* runtime_text;
};

class Counters : public ::testing::TestWithParam<CounterCase> {};

TEST_P(Counters, ShowPressesAndRuntime) {
    QuietWindow quiet;
    quiet.window().controller().update_stats(GetParam().presses, GetParam().runtime_sec);
    run_posted_events();
    EXPECT_EQ(widgets(quiet.window()).presses_label->text(),
              QLatin1String(GetParam().presses_text));
    EXPECT_EQ(widgets(quiet.window()).runtime_label->text(),
              QString::fromUtf8(GetParam().runtime_text));
}

INSTANTIATE_TEST_SUITE_P(
    Runtimes, Counters,
    ::testing::Values(CounterCase{0, 0, "0", "0:00:00"}, CounterCase{12345, 5, "12345", "0:00:05"},
                      CounterCase{1, 59, "1", "0:00:59"}, CounterCase{2, 3600, "2", "1:00:00"},
                      CounterCase{3, 3723, "3", "1:02:03"}, CounterCase{4, 86399, "4", "23:59:59"},
                      CounterCase{5, 86400, "5", "1 day, 0:00:00"},
                      CounterCase{6, 172861, "6", "2 days, 0:01:01"},
                      CounterCase{7, 183845, "7", "2 days, 3:04:05"},
                      CounterCase{8, -1, "8", "-1 day, 23:59:59"},
                      CounterCase{9, -86400, "9", "-1 day, 0:00:00"},
                      CounterCase{10, -86401, "10", "-2 days, 23:59:59"},
                      CounterCase{1000000, 864000000, "1000000", "10000 days, 0:00:00"}));

struct CounterStep {
    long long presses;
    long long runtime_sec;
    bool fits; // both texts are no wider than any the labels showed before
};

// Counters change on every press: a text that fits the label's width changes no layout, a
// wider one grows the label, and every text shows whole.
TEST(CountersLayout, ChangeOnlyForATextWiderThanAnyBefore) {
    QuietWindow quiet;
    const WindowWidgets w = widgets(quiet.window());
    EventCounter layouts(QEvent::LayoutRequest);
    w.presses_label->parentWidget()->installEventFilter(&layouts);
    w.controls_card->installEventFilter(&layouts);
    const CounterStep steps[] = {
        {1, 1, false},      // the first texts: the labels take their size
        {2, 2, true},       // as wide
        {9, 59, true},      // as wide
        {10, 600, false},   // a digit more
        {11, 601, true},    // as wide
        {12, 86400, false}, // "1 day, 0:00:00"
        {13, 3600, true},   // narrower: the label keeps its width
        {14, 86401, true},  // as wide as the widest before
        {100, 5, false},    // a digit more
    };
    for (const CounterStep& step : steps) {
        layouts.count = 0;
        quiet.window().controller().update_stats(step.presses, step.runtime_sec);
        run_posted_events();
        EXPECT_EQ(w.presses_label->text(), QString::number(step.presses));
        if (step.fits) {
            EXPECT_EQ(layouts.count, 0) << step.presses << " presses";
        }
        for (QLabel* label : {w.presses_label, w.runtime_label})
            EXPECT_GE(label->width(), label->sizeHint().width())
                << label->objectName().toStdString() << " cuts off " << label->text().toStdString();
    }
}

// ---- reports that outlive the window ----------------------------------------------------

TEST(LateReports, FromAnotherThreadAfterTheWindowIsGoneDoNothing) {
    auto harness = std::make_unique<WindowHarness>();
    const EngineCallbacks callbacks = harness->window().controller().engine_callbacks();
    harness.reset();

    std::thread worker([&] {
        callbacks.status(RunStatus::Stopped);
        callbacks.stats(3, 4);
        callbacks.log("[12:00:00] Engine stopped", "info");
    });
    worker.join();
    run_posted_events(); // nothing was posted, so nothing runs against the dead window
}

TEST(LateReports, OfARunStillGoingWhenTheWindowIsDestroyedAreDropped) {
    WindowHarness harness(WindowOptions().with_engine_timing(fast_timing()));
    widgets(harness.window()).keys_entry->setText(QStringLiteral("e, space"));
    widgets(harness.window()).fixed_entry->setText(QStringLiteral("1"));
    harness.window().controller().engine().start(read_forms(harness.window()).settings);
    ASSERT_TRUE(harness.keyboard().wait_for_presses(5, 5s));

    harness.destroy_window(); // the worker reports its end into a closed gate
    run_posted_events();
    EXPECT_TRUE(harness.keyboard().keys_down().empty());
}

TEST(CloseRequest, StopsARunningEngineAndLeavesNoKeyHeld) {
    WindowHarness harness(WindowOptions().with_engine_timing(fast_timing()));
    AppUI& window = harness.window();
    widgets(window).fixed_entry->setText(QStringLiteral("1"));
    window.controller().engine().start(read_forms(window).settings);
    ASSERT_TRUE(harness.keyboard().wait_for_presses(3, 5s));

    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(wait_until([&] { return !window.controller().engine().is_running(); }));
    harness.destroy_window();
    EXPECT_TRUE(harness.keyboard().keys_down().empty());
}

TEST(CloseRequest, WithinTheFirstMomentCancelsTheAutoStartCheck) {
    WindowHarness harness(WindowOptions()
                              .with_profiles(R"({"active": "Default", "profiles": {"Default": {
                                  "name": "Default", "keys": ["e"], "stop_key": "f12",
                                  "interval_mode": "fixed", "interval_fixed": 1,
                                  "auto_start": true}}})")
                              .with_engine_timing(fast_timing()));
    harness.window().close();
    harness.destroy_window();
    // The check would have run 900 ms after construction and started a run.
    EXPECT_FALSE(wait_until([&] { return !harness.keyboard().pressed_keys().empty(); }, 1500ms));
}

} // namespace
} // namespace pressiva::ui::testing
