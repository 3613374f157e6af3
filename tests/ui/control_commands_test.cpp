// The Start, Stop, Test, Clear log and Licence commands and the auto-start check, with the fake
// keyboard: what Start makes of the typed form and how the buttons follow a run, through the
// window; the rest on the controller alone.

#include "command_test_support.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

using std::chrono::milliseconds;

// Long enough for the 900 ms auto-start timer to have fired.
constexpr milliseconds AFTER_AUTOSTART{1500};

// The time itself is not checked. Because "] " is part of the suffix, the message has to match
// from its first character: "[12:00:00] Engine started" matches "Engine started" but not
// "started".
bool ends_with_engine_line(const QString& line, const QString& message) {
    // Engine lines carry a "[HH:MM:SS] " prefix.
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QStringLiteral("] ") + message);
}

// Returns the first match, or -1 when there is none. Index 0 is a valid hit, so callers test for
// >= 0.
qsizetype index_of_engine_line(const QStringList& lines, const QString& message) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (ends_with_engine_line(lines[i], message))
            return i;
    }
    return -1;
}

// The wait matters because the click only asks the run to end. A failed ASSERT here leaves this
// helper, not the test that called it.
void stop_and_wait(AppUI& window) {
    click(widgets(window).stop_btn);
    ASSERT_TRUE(wait_until([&] { return !window.controller().engine().is_running(); }));
}

struct ModeCase {
    const char* mode;
    // Pointers to members rather than to widgets, because the case table is built before any
    // window exists; the test applies them to its own window with `.*`.
    std::vector<std::pair<QLineEdit * WindowWidgets::*, QString>> fields;
    QString summary_line;
};

// GoogleTest finds this by argument-dependent lookup and prints the mode's name for a failing case
// instead of the object's bytes.
void PrintTo(const ModeCase& mode_case, std::ostream* out) {
    *out << mode_case.mode;
}

class StartInMode : public ::testing::TestWithParam<ModeCase> {};

// Fills in the form through the widgets, clicks Start, and then follows the run in two places: the
// fake keyboard for the order of the keys, and the window's log for the order and colours of the
// lines.
TEST_P(StartInMode, SavesSummarisesThenRunsTheKeysInTurn) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    const ModeCase& mode_case = GetParam();
    type_into(widgets(window).keys_entry, QStringLiteral("e, space"));
    type_into(widgets(window).stop_entry, QStringLiteral("f12"));
    pick(widgets(window).mode_combo, QString::fromLatin1(mode_case.mode));
    for (const auto& [field, text] : mode_case.fields)
        type_into(widgets(window).*field, text);

    click(widgets(window).start_btn);

    ASSERT_TRUE(ui.keyboard().wait_for_presses(2, milliseconds(5000)));
    const std::vector<std::string> pressed = ui.keyboard().pressed_keys();
    // The run goes on pressing while the test reads, so only the first two presses are compared.
    // The ASSERT above makes sure there are two to take.
    EXPECT_EQ(std::vector<std::string>(pressed.begin(), pressed.begin() + 2),
              std::vector<std::string>({"e", "space"}));
    // The presses are seen on the keyboard and this line in the window's log. One does not prove
    // the other has arrived, so the line gets a wait of its own.
    ASSERT_TRUE(
        wait_until([&] { return index_of_engine_line(log_lines(window), "Engine started") >= 0; }));
    const QString mode_line = QStringLiteral("  \u2022 Mode: ") + mode_case.mode;
    const QStringList summary = {QStringLiteral("Profile 'Default' saved"),
                                 QStringLiteral("Settings applied:"),
                                 QStringLiteral("  \u2022 Keys: e, space"),
                                 QStringLiteral("  \u2022 Stop: F12"),
                                 mode_line,
                                 mode_case.summary_line};
    const QStringList lines = log_lines(window);
    EXPECT_TRUE(in_order(lines, summary)) << lines.join('\n').toStdString();
    // indexOf gives -1 for a missing line, which this comparison alone would accept; the in_order
    // check above is what proves the summary is there.
    EXPECT_GT(index_of_engine_line(lines, "Engine started"), lines.indexOf(summary.back()));

    EXPECT_EQ(log_entry(window, QStringLiteral("Settings applied:")).colour, HIGHLIGHT_COLOUR);
    // The indices follow the summary list: 2 is the keys, 3 the stop key, 4 the mode and 5 the
    // mode's interval. The stop key is the one that stands out in the warning colour.
    EXPECT_EQ(log_entry(window, summary[2]).colour, INFO_COLOUR);
    EXPECT_EQ(log_entry(window, summary[3]).colour, WARNING_COLOUR);
    EXPECT_EQ(log_entry(window, summary[4]).colour, INFO_COLOUR);
    EXPECT_EQ(log_entry(window, summary[5]).colour, INFO_COLOUR);
    EXPECT_TRUE(ui.dialogs().shown.empty());

    stop_and_wait(window);
}

// fast_timing makes a second last 20 ms, so the fixed case presses about every 20 ms and the
// random one every 20 to 40 ms, far inside the 5000 ms the test allows. The last argument names
// each case after its mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, StartInMode,
    ::testing::Values(
        ModeCase{
            "fixed", {{&WindowWidgets::fixed_entry, "1"}}, QStringLiteral("  \u2022 Fixed: 1s")},
        ModeCase{"random",
                 {{&WindowWidgets::rmin_entry, "1"}, {&WindowWidgets::rmax_entry, "2"}},
                 QStringLiteral("  \u2022 Random: 1-2s")},
        ModeCase{"smart",
                 {{&WindowWidgets::smart_base_entry, "1"}, {&WindowWidgets::smart_jit_entry, "12"}},
                 QStringLiteral("  \u2022 Smart: base 1s \u00b1 12%")}),
    [](const auto& info) { return std::string(info.param.mode); });

// One set of typed run options and the exact summary lines they must add; an empty list means that
// nothing may be added.
struct RunOptionSummaryCase {
    const char* label;
    std::vector<std::pair<QLineEdit * WindowWidgets::*, QString>> fields;
    QStringList lines; // after the mode's line
};

void PrintTo(const RunOptionSummaryCase& c, std::ostream* out) {
    *out << c.label;
}

class StartSummary : public ::testing::TestWithParam<RunOptionSummaryCase> {};

// The run options that are in force are listed after the seed's lines, one each, so that a
// limit is seen; with the defaults the summary is the seed's alone.
TEST_P(StartSummary, ListsTheRunOptionsThatDifferFromTheirDefaults) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    for (const auto& [field, text] : GetParam().fields)
        type_into(widgets(window).*field, text);

    click(widgets(window).start_btn);
    // Checked without a wait: the engine has to count as running by the time the click returns,
    // and only its log line may come later.
    ASSERT_TRUE(window.controller().engine().is_running());
    ASSERT_TRUE(
        wait_until([&] { return index_of_engine_line(log_lines(window), "Engine started") >= 0; }));

    const QStringList lines = log_lines(window);
    // No case touches the interval, so the default of 13 s is shown, and its line serves as the
    // anchor for what stands before and after it.
    const qsizetype mode_line = lines.indexOf(QStringLiteral("  \u2022 Fixed: 13s"));
    // The heading, keys, stop key and mode come before the interval line. This keeps the index
    // `mode_line - 4` below from going negative.
    ASSERT_GE(mode_line, 4) << lines.join('\n').toStdString();
    ASSERT_EQ(lines[mode_line - 4], QStringLiteral("Settings applied:"));
    QStringList after_mode;
    // Takes the bulleted lines directly after the interval and ends at the first other line, such
    // as an engine line with its time prefix. The whole list is compared, so an unexpected extra
    // option fails as well.
    for (qsizetype i = mode_line + 1; i < lines.size() && lines[i].startsWith(u"  \u2022"); ++i)
        after_mode << lines[i];
    EXPECT_EQ(after_mode, GetParam().lines);
    stop_and_wait(window);
}

// "defaults" types the hold's default of 30 and expects no line for it. The other cases also pin
// the wording: "1 press" against "20 presses", "1 minute" against "0.5 minutes", and " Ctrl+F6 "
// trimmed and shown as "CTRL+F6".
INSTANTIATE_TEST_SUITE_P(
    Cases, StartSummary,
    ::testing::Values(RunOptionSummaryCase{"defaults", {{&WindowWidgets::hold_entry, "30"}}, {}},
                      RunOptionSummaryCase{
                          "hold", {{&WindowWidgets::hold_entry, "250"}}, {"  \u2022 Hold: 250 ms"}},
                      RunOptionSummaryCase{"one_press",
                                           {{&WindowWidgets::max_presses_entry, "1"}},
                                           {"  \u2022 Stop after: 1 press"}},
                      RunOptionSummaryCase{"half_a_minute",
                                           {{&WindowWidgets::max_minutes_entry, "0.5"}},
                                           {"  \u2022 Stop after: 0.5 minutes"}},
                      RunOptionSummaryCase{
                          "every_option",
                          {{&WindowWidgets::hold_entry, "100"},
                           {&WindowWidgets::max_presses_entry, "20"},
                           {&WindowWidgets::max_minutes_entry, "1"},
                           {&WindowWidgets::toggle_key_entry, " Ctrl+F6 "}},
                          {"  \u2022 Hold: 100 ms", "  \u2022 Stop after: 20 presses",
                           "  \u2022 Stop after: 1 minute", "  \u2022 Hotkey: CTRL+F6"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Start saves the profile first. A refused form therefore fails twice, once in the save and once
// in the start, and each failure has its own box and its own log line.
TEST(StartCommand, ARefusedFormGivesTheSaveBoxThenTheStartBoxAndNoRun) {
    ControllerHarness ui(with_profiles({}));
    ProfileWriteCounter writes(ui.app_data().profiles_path());
    std::vector<QStringList> log_while_open;
    // Runs while a box is open and keeps the log as it stood then, one snapshot per box in the
    // order shown. This is how the test tells whether a line was written before or after its box.
    ui.dialogs().while_open = [&](const DialogRecord&) {
        log_while_open.push_back(ui.log_texts());
    };

    ui.form_refusal = EMPTY_KEYS_MESSAGE;
    ui.controller().on_start();

    using Kind = DialogRecord::Kind;
    // An ASSERT, because the two snapshots read below exist only if exactly these two boxes were
    // shown.
    ASSERT_EQ(ui.dialogs().shown,
              std::vector<DialogRecord>(
                  {{Kind::Error, QStringLiteral("Save failed"), EMPTY_KEYS_MESSAGE},
                   {Kind::Error, QStringLiteral("Start failed"), EMPTY_KEYS_MESSAGE}}));
    const QString save_failed = QStringLiteral("Save failed: ") + EMPTY_KEYS_MESSAGE;
    const QString start_failed = QStringLiteral("Start failed: ") + EMPTY_KEYS_MESSAGE;
    // Each box is shown before its own log line is written.
    EXPECT_FALSE(log_while_open[0].contains(save_failed));
    EXPECT_TRUE(log_while_open[1].contains(save_failed));
    EXPECT_FALSE(log_while_open[1].contains(start_failed));
    ASSERT_TRUE(ui.wait_for_log_line(start_failed));
    EXPECT_TRUE(in_order(ui.log_texts(), {save_failed, start_failed}));
    EXPECT_EQ(log_line(ui, start_failed).level, QStringLiteral("error"));
    EXPECT_FALSE(ui.log_texts().contains(QStringLiteral("Settings applied:")));

    EXPECT_FALSE(ui.controller().is_running());
    EXPECT_TRUE(ui.keyboard().pressed_keys().empty());
    // A form that was refused must not reach the profiles file.
    EXPECT_EQ(writes.writes(), 0);
}

// The keyboard is needed only after the profile has been saved and the summary logged. The one
// write and the summary lines are thus expected even though the run never starts.
TEST(StartCommand, WithoutAKeyboardSavesSummarisesAndReportsTheMissingFacility) {
    ControllerHarness ui(with_profiles({}));
    ui.keyboard().set_unavailable("Install the XTEST extension.");
    ProfileWriteCounter writes(ui.app_data().profiles_path());

    ui.controller().on_start();

    // The checks below index shown[0], so the test has to end here if there is no box.
    ASSERT_EQ(ui.dialogs().shown.size(), 1U);
    EXPECT_EQ(ui.dialogs().shown[0].title, QStringLiteral("Start failed"));
    EXPECT_TRUE(
        ui.dialogs().shown[0].text.startsWith(QStringLiteral("Missing dependency: 'keyboard'.")))
        << ui.dialogs().shown[0].text.toStdString();
    EXPECT_EQ(writes.writes(), 1);
    ASSERT_TRUE(
        ui.wait_for_log_line(QStringLiteral("Start failed: ") + ui.dialogs().shown[0].text));
    EXPECT_TRUE(in_order(ui.log_texts(), {QStringLiteral("Profile 'Default' saved"),
                                          QStringLiteral("Settings applied:"),
                                          QStringLiteral("  \u2022 Fixed: 13s")}));
    EXPECT_FALSE(ui.controller().is_running());
}

// The summary and the engine each write the stop key, and both must show the same text. The
// letters are ones a simple conversion gets wrong: ß grows to the two letters "SS", final sigma
// becomes the ordinary capital, and U+01C6 must give the capital U+01C4 rather than the title-case
// U+01C5.
TEST(StartCommand, SummaryAndEngineShowTheStopKeyInTheSameUpperCase) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\u1ea1"), QStringLiteral("\u1ea0")}, // ạ
        {QStringLiteral("\u00df"), QStringLiteral("SS")},     // ß
        {QStringLiteral("\u03c2"), QStringLiteral("\u03a3")}, // final sigma
        {QStringLiteral("ctrl+\u01c6"), QStringLiteral("CTRL+\u01c4")},
    };
    for (const auto& [typed, shown_name] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // clang 14, which clang-tidy uses, cannot capture a structured binding in a lambda.
        const QString& shown = shown_name;
        // A new window for each key, so that a line left from the previous case cannot satisfy the
        // wait.
        WindowHarness ui(with_profiles({}));
        AppUI& window = ui.window();
        widgets(window).stop_entry->setText(typed); // key clicks cannot type these letters

        click(widgets(window).start_btn);

        ASSERT_TRUE(wait_until([&] {
            return index_of_engine_line(log_lines(window), QStringLiteral("Stop key: ") + shown) >=
                   0;
        })) << log_lines(window).join('\n').toStdString();
        EXPECT_TRUE(log_lines(window).contains(QStringLiteral("  \u2022 Stop: ") + shown));
        stop_and_wait(window);
    }
}

TEST(StopCommand, EndsTheRunAndSwitchesTheButtonsBack) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    click(widgets(window).start_btn);
    ASSERT_TRUE(wait_until([&] { return widgets(window).stop_btn->isEnabled(); }));

    click(widgets(window).stop_btn);

    ASSERT_TRUE(wait_until([&] { return !window.controller().engine().is_running(); }));
    // The buttons may follow the engine's end with a delay, so Start is waited for. Stop is then
    // checked at once: the two must have switched together.
    EXPECT_TRUE(wait_until([&] { return widgets(window).start_btn->isEnabled(); }));
    EXPECT_FALSE(widgets(window).stop_btn->isEnabled());
}

// RejectsTheKey makes the fake keyboard refuse one key name with a message, while Unavailable
// leaves no usable keyboard at all.
enum class KeyboardFault { None, RejectsTheKey, Unavailable };

struct TestCase {
    const char* label;
    std::vector<std::string> keys; // empty: the form refuses the empty key list
    KeyboardFault fault;
    QString log_line;
    // Also decides the expected level: with no presses the log line must be an error, otherwise a
    // success.
    std::vector<std::string> presses;
};

void PrintTo(const TestCase& test_case, std::ostream* out) {
    *out << test_case.label;
}

class TestCommand : public ::testing::TestWithParam<TestCase> {};

TEST_P(TestCommand, PressesTheFirstKeyOnceOrLogsWhyNot) {
    ControllerHarness ui(with_profiles({}));
    const TestCase& test_case = GetParam();
    if (test_case.fault == KeyboardFault::RejectsTheKey)
        ui.keyboard().reject("zz", "Unknown key name 'zz'");
    if (test_case.fault == KeyboardFault::Unavailable)
        ui.keyboard().set_unavailable("No X display.");
    // The key list alone does not make the empty case; the refusal the form would give is set
    // along with it.
    ui.form.settings.keys = test_case.keys;
    if (test_case.keys.empty())
        ui.form_refusal = EMPTY_KEYS_MESSAGE;

    ui.controller().on_test();

    // Compared before any wait, since the press has to happen inside on_test itself.
    EXPECT_EQ(ui.keyboard().pressed_keys(), test_case.presses);
    ASSERT_TRUE(ui.wait_for_log_line(test_case.log_line));
    // Compared only after the log line has appeared, because the key is first held for the form's
    // hold and the result is logged after that.
    EXPECT_EQ(ui.keyboard().released_keys(), test_case.presses);
    EXPECT_EQ(log_line(ui, test_case.log_line).level,
              test_case.presses.empty() ? QStringLiteral("error") : QStringLiteral("success"));
    EXPECT_TRUE(ui.dialogs().shown.empty());
}

// In "first_key" the second key is never pressed. In "rejected_key" the valid "e" that follows
// "zz" is not tried either, so Test does not move on to another key.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestCommand,
    ::testing::Values(
        TestCase{"first_key",
                 {"space", "e"},
                 KeyboardFault::None,
                 QStringLiteral("Test pressed 'space'"),
                 {"space"}},
        TestCase{"empty_keys",
                 {},
                 KeyboardFault::None,
                 QStringLiteral("Test failed: ") + EMPTY_KEYS_MESSAGE,
                 {}},
        TestCase{"rejected_key",
                 {"zz", "e"},
                 KeyboardFault::RejectsTheKey,
                 QStringLiteral("Test failed: Unknown key name 'zz'"),
                 {}},
        TestCase{"no_keyboard",
                 {"e"},
                 KeyboardFault::Unavailable,
                 QStringLiteral("Test failed: Missing dependency: 'keyboard'. No X display."),
                 {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A plain TEST may share its name with the parameterised class above, as those cases run under the
// prefix "Cases/".
TEST(TestCommand, MakesTheKeyboardReadyBeforeItsPressAndLogsWhyItMayBeLost) {
    ControllerHarness ui(with_profiles({}));
    ui.keyboard().script_get_ready("the first presses may be lost");
    std::size_t ready_calls_at_press = 0;
    // Notes how often the keyboard had been made ready at the moment of the press. Without any
    // press the value stays 0 and the check below fails, so it cannot pass by accident.
    ui.keyboard().on_press(
        [&](const std::string&) { ready_calls_at_press = ui.keyboard().get_ready_calls(); });

    ui.controller().on_test();

    EXPECT_EQ(ready_calls_at_press, 1u) << "pressed before the keyboard was ready";
    ASSERT_TRUE(ui.wait_for_log_line(QStringLiteral("Test pressed 'e'")));
    EXPECT_EQ(log_line(ui, QStringLiteral("the first presses may be lost")).level,
              QStringLiteral("warning"));
    const QStringList lines = ui.log_texts();
    EXPECT_LT(lines.indexOf(QStringLiteral("the first presses may be lost")),
              lines.indexOf(QStringLiteral("Test pressed 'e'")));
}

// The program goes on while Test holds its key for the profile's hold; a second Test then
// presses nothing more, and closing during the hold lets the key go.
TEST(TestCommand, HoldsTheKeyForTheHoldOfTheForm) {
    // Held by pointer so that the test can destroy the harness itself; the shared keyboard
    // outlives it and can still be asked what was released.
    auto ui = std::make_unique<ControllerHarness>(with_profiles({}));
    const std::shared_ptr<keyboard::FakeKeyboard> keyboard = ui->keyboard_shared();
    ui->form.settings.keys = {"space"};
    // A minute is far longer than the test takes, so a release seen below comes from closing and
    // not from the hold running out.
    ui->form.settings.hold_ms = 60000;

    ui->controller().on_test();
    EXPECT_EQ(keyboard->keys_down(), std::vector<std::string>({"space"}));
    // A condition that is never true turns this into a 300 ms pause, during which a release that
    // came too early would show.
    EXPECT_FALSE(wait_until([] { return false; }, std::chrono::milliseconds(300)));
    EXPECT_EQ(keyboard->keys_down(), std::vector<std::string>({"space"}));
    ui->controller().on_test();
    EXPECT_EQ(keyboard->pressed_keys(), std::vector<std::string>({"space"}));
    // The success line belongs to the end of the hold, so it must be absent while the key is still
    // down.
    EXPECT_FALSE(ui->log_texts().contains(QStringLiteral("Test pressed 'space'")));

    ui->controller().stop_for_close();
    EXPECT_TRUE(keyboard->keys_down().empty());
    ui.reset();
    // One release in all: stop_for_close let the key go, and destroying the harness must not
    // release it again.
    EXPECT_EQ(keyboard->released_keys(), std::vector<std::string>({"space"}));
}

TEST(TestCommand, DuringARunPressesOnceMoreAndLeavesTheRunAlone) {
    ControllerHarness ui(with_profiles({}));
    AppController& controller = ui.controller();
    ui.form.settings.keys = {"e", "space"};
    // With 20 ms to the second, 1000 s become 20 s of real time, so the single "e" found below can
    // only be Test's own.
    ui.form.settings.interval_fixed = 1000; // no press of the run during the test
    controller.on_start();
    ASSERT_TRUE(controller.is_running());

    controller.on_test();

    EXPECT_EQ(ui.keyboard().pressed_keys(), std::vector<std::string>({"e"}));
    EXPECT_TRUE(controller.is_running());
    // Test reads the same form as Start but must not hand new settings to the run in progress.
    EXPECT_EQ(controller.engine().settings().interval_fixed, 1000);
    EXPECT_TRUE(ui.wait_for_log_line(QStringLiteral("Test pressed 'e'")));
    controller.on_stop();
    ASSERT_TRUE(wait_until([&] { return !controller.is_running(); }));
}

TEST(ClearCommand, LeavesOnlyItsOwnLine) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    // Lets the start-up lines reach the log. If it were still empty, clearing it would prove
    // nothing.
    run_posted_events();
    ASSERT_FALSE(log_lines(window).isEmpty());

    click(widgets(window).clear_btn);
    // Delivers whatever is still queued, so that an older line turning up after the clearing would
    // be caught.
    run_posted_events();

    EXPECT_EQ(log_lines(window), QStringList({"Log cleared"}));
    EXPECT_EQ(log_entry(window, QStringLiteral("Log cleared")).colour, INFO_COLOUR);
}

// A window whose data files come from a folder of the test's own.
struct LicenseFixture : ::testing::Test {
    QTemporaryDir resources;

    // The harness is returned as a temporary and so built directly in the caller's variable,
    // without a copy or a move.
    WindowHarness make_window() {
        WindowOptions options;
        options.resource_base = resources.path();
        return WindowHarness(options);
    }
    // Returns void because ASSERT_TRUE needs that. QFile closes on leaving the function, so the
    // bytes are on disk before make_window is called.
    void write_license(const QByteArray& bytes) {
        QFile file(resources.filePath(QStringLiteral("LICENSE.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

struct UnreadableLicense {
    const char* label;
    std::optional<QByteArray> content; // nullopt: no file
};

void PrintTo(const UnreadableLicense& license, std::ostream* out) {
    *out << license.label;
}

// LicenseFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct LicenseFailure : LicenseFixture, ::testing::WithParamInterface<UnreadableLicense> {};

TEST_P(LicenseFailure, ShowsTheLicenseBoxWithTheReasonAndOpensNothing) {
    if (GetParam().content)
        write_license(*GetParam().content);
    WindowHarness ui = make_window();

    click(widgets(ui.window()).license_btn);

    ASSERT_EQ(ui.dialogs().shown.size(), 1U);
    const DialogRecord& box = ui.dialogs().shown[0];
    EXPECT_EQ(box.kind, DialogRecord::Kind::Error);
    EXPECT_EQ(box.title, QStringLiteral("License"));
    const QString heading = QStringLiteral("Could not open LICENSE.txt\n\n");
    EXPECT_TRUE(box.text.startsWith(heading)) << box.text.toStdString();
    // The text after the heading depends on the failure and is not compared, but it must not be
    // empty.
    EXPECT_GT(box.text.size(), heading.size()) << "no reason given";
    EXPECT_EQ(ui.window().findChild<QDialog*>(), nullptr);
}

// The bytes ff and fe never occur in valid UTF-8. A file containing them has to be reported, not
// shown with replacement characters.
INSTANTIATE_TEST_SUITE_P(Cases, LicenseFailure,
                         ::testing::Values(UnreadableLicense{"missing", std::nullopt},
                                           UnreadableLicense{"invalid_utf8",
                                                             QByteArray("MIT \xff\xfe text")}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LicenseFixture, OpensAModalTextWindowAndReturnsAtOnce) {
    write_license("MIT License\r\n\r\nCopyright \xc2\xa9 Orrindale\rline three\n");
    WindowHarness ui = make_window();

    // The window is modal, yet the click has to return; a nested event loop would hold the test
    // here until someone closed it.
    click(widgets(ui.window()).license_btn);

    auto* dialog = ui.window().findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("License"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(dialog->size(), QSize(720, 520));
    EXPECT_EQ(dialog->minimumSize(), QSize(520, 360));
    auto* view = dialog->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toPlainText(),
              QStringLiteral("MIT License\n\nCopyright \u00a9 Orrindale\nline three\n"));
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_TRUE(ui.dialogs().shown.empty());

    dialog->close();
    // Closing must delete the dialog and not just hide it, or one more would remain under the
    // window after each click. The deletion may come later, hence the wait.
    EXPECT_TRUE(wait_until([&] { return ui.window().findChild<QDialog*>() == nullptr; }));
}

// "Default" plus "Work", active, whose auto-start flag or content varies.
QByteArray work_profile(const QByteArray& members) {
    // `members` is placed after a comma at the end of the "Work" object, so it must be at least
    // one member without a trailing comma. Passing "auto_start": true ends the text with
    // "interval_fixed": 1, "auto_start": true}}}.
    return R"({"active": "Work", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
              "Work": {"name": "Work", "keys": ["e", "space"], "interval_fixed": 1, )" +
           members + "}}}";
}

struct AutostartCase {
    const char* label;
    QByteArray members;
    // Only the beginning of the line, because an error line continues with its reason.
    std::optional<QString> first_line; // nullopt: the check logs nothing
    bool runs;
};

void PrintTo(const AutostartCase& autostart, std::ostream* out) {
    *out << autostart.label;
}

class Autostart : public ::testing::TestWithParam<AutostartCase> {};

TEST_P(Autostart, FollowsTheStoredFlagOfTheActiveProfile) {
    ControllerHarness ui(with_profiles(work_profile(GetParam().members)));
    AppController& controller = ui.controller();
    // What the form shows does not count, only what is stored.
    ui.form.auto_start = !ui.form.auto_start;

    if (GetParam().first_line) {
        EXPECT_TRUE(
            wait_until([&] { return !ui.log_texts().filter(*GetParam().first_line).isEmpty(); }));
    } else {
        // Nothing signals that the check stayed silent, so the only proof is to let its time pass
        // and then look.
        QTest::qWait(static_cast<int>(AFTER_AUTOSTART.count()));
    }

    const QStringList lines = ui.log_texts();
    const auto autostart_lines = lines.filter(QStringLiteral("Auto-start"));
    if (!GetParam().first_line) {
        EXPECT_TRUE(autostart_lines.isEmpty()) << autostart_lines.join('\n').toStdString();
    } else {
        ASSERT_EQ(autostart_lines.size(), 1);
        EXPECT_TRUE(autostart_lines[0].startsWith(*GetParam().first_line))
            << autostart_lines[0].toStdString();
    }
    if (GetParam().runs) {
        EXPECT_EQ(log_line(ui, autostart_lines.value(0)).level, QStringLiteral("highlight"));
        // `lines` was taken as soon as the auto-start line appeared, so the save and the summary
        // must already be in the log by then.
        EXPECT_TRUE(in_order(
            lines, {QStringLiteral("Auto-start enabled for 'Work'. Starting\u2026"),
                    QStringLiteral("Profile 'Work' saved"), QStringLiteral("Settings applied:")}));
        EXPECT_TRUE(ui.keyboard().wait_for_presses(1, milliseconds(5000)));
        controller.on_stop();
        ASSERT_TRUE(wait_until([&] { return !controller.is_running(); }));
    } else {
        EXPECT_FALSE(controller.is_running());
        EXPECT_TRUE(ui.keyboard().pressed_keys().empty());
    }
}

// In "unconvertible_profile" the flag is set but smart_base is not a number: the check must log an
// error and start nothing, rather than run with a replaced value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Autostart,
    ::testing::Values(AutostartCase{"flag_set", R"("auto_start": true)",
                                    QStringLiteral("Auto-start enabled for 'Work'. Starting\u2026"),
                                    true},
                      AutostartCase{"flag_not_set", R"("auto_start": false)", std::nullopt, false},
                      AutostartCase{"unconvertible_profile",
                                    R"("auto_start": true, "smart_base": "abc")",
                                    QStringLiteral("Auto-start error: "), false}),
    [](const auto& info) { return std::string(info.param.label); });

// The second start comes from the timer while the manual run is active. It saves and summarises
// again, and only the engine turns it down, with a warning in the log and no box.
TEST(AutostartAfterManualStart, ReportsTheRunningEngineAndLeavesTheRunAlone) {
    ControllerHarness ui(with_profiles(work_profile(R"("auto_start": true)")));
    AppController& controller = ui.controller();

    controller.on_start(); // well within the 900 ms
    const QString autostart_line = QStringLiteral("Auto-start enabled for 'Work'. Starting\u2026");
    ASSERT_TRUE(ui.wait_for_log_line(autostart_line));
    ASSERT_TRUE(wait_until(
        [&] { return index_of_engine_line(ui.log_texts(), "Engine already running") >= 0; }));

    const QStringList lines = ui.log_texts();
    const qsizetype already = index_of_engine_line(lines, "Engine already running");
    // The texts and the full log entries are in the same order, so an index found in one is valid
    // in the other.
    EXPECT_EQ(ui.log()[already].level, QStringLiteral("warning"));
    // There are two summaries here, one for each start. lastIndexOf picks the second, which has to
    // stand between the auto-start line and the engine's warning.
    EXPECT_LT(lines.indexOf(autostart_line), lines.lastIndexOf("Settings applied:"));
    EXPECT_LT(lines.lastIndexOf("Settings applied:"), already);
    // The pattern is anchored at the end and counts whole engine messages; a second match would
    // mean that the run had been started anew.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("\\] Engine started$"))).size(), 1);
    EXPECT_TRUE(controller.is_running());
    EXPECT_TRUE(ui.dialogs().shown.empty());
    controller.on_stop();
    ASSERT_TRUE(wait_until([&] { return !controller.is_running(); }));
}

} // namespace
} // namespace pressiva::ui::testing
