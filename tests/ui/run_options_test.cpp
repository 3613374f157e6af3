// The Run options section of the controls card: filled from the profile, collected with the
// rest of the form (numbers clamped, unusable hotkeys refused), kept by Save and Save As,
// locked during a run, and placed without making the window taller.

#include "command_test_support.h"
#include "keyboard/logo_key_label.h"
#include "ui/form_error.h"
#include "ui/run_options_form.h"
#include "ui_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

// The four run option members are absent from Default and present in Work, each with a value
// unlike its default, so a field that is not refilled when the profile changes shows up in the
// comparison.
const QByteArray WITH_RUN_OPTIONS = R"({
  "active": "Work",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "Work": {"name": "Work", "keys": ["x"], "stop_key": "f9", "hold_ms": 250,
             "max_presses": 100, "max_minutes": 30, "toggle_key": "ctrl+f6"}
  }
})";

// Ends every refusal in the UnusableHotkey table. The texts before it carry their own trailing
// space, because the two are simply joined.
const QString HOTKEY_EXAMPLE = QStringLiteral("Example: f6 or ctrl+shift+s");

// The order is hold, presses, minutes, hotkey, and every expected list in these tests relies on
// it. It is not the Tab order, where the hotkey comes second.
QStringList run_options_shown(const AppUI& window) {
    return {widgets(window).hold_entry->text(), widgets(window).max_presses_entry->text(),
            widgets(window).max_minutes_entry->text(), widgets(window).toggle_key_entry->text()};
}

// Reads the file rather than the controller's store, so it proves what was written. A missing
// profile or unparsable text gives an empty object, whose members read as 0 or an empty string, so
// the caller's comparisons fail instead of the program.
QJsonObject stored_profile(TempAppData& app_data, const QString& name) {
    return QJsonDocument::fromJson(app_data.read_profiles())
        .object()[QStringLiteral("profiles")]
        .toObject()[name]
        .toObject();
}

// Default names none of the options, so picking it must put 30, 0, 0 and an empty hotkey over
// Work's values. Going back to Work then shows that the visit to Default did not change what Work
// holds.
TEST(RunOptions, AreFilledFromTheProfileThatIsSelected) {
    WindowHarness ui(with_profiles(WITH_RUN_OPTIONS));
    AppUI& window = ui.window();
    EXPECT_EQ(run_options_shown(window), QStringList({"250", "100", "30", "ctrl+f6"}));

    pick(widgets(window).profile_combo, QStringLiteral("Default"));
    EXPECT_EQ(run_options_shown(window), QStringList({"30", "0", "0", ""}));

    pick(widgets(window).profile_combo, QStringLiteral("Work"));
    EXPECT_EQ(run_options_shown(window), QStringList({"250", "100", "30", "ctrl+f6"}));
}

// One filling of the four fields and its outcome. When a refusal is given, the want_ members are
// not looked at, so those rows hold plain zeros there.
struct CollectCase {
    const char* label;
    const char* hold;
    const char* presses;
    const char* minutes;
    const char* hotkey;
    long long want_hold, want_presses;
    double want_minutes;
    const char* want_hotkey;
    const char* refusal; // the start of the FormError message; nullptr: accepted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const CollectCase& c, std::ostream* out) {
    *out << c.label;
}

class RunOptionsCollect : public ::testing::TestWithParam<CollectCase> {};

// Follows one filling along both of its paths: read_forms into a profile, then on_start into the
// engine's settings. Both must hold the same clamped numbers. A refused filling ends after the
// first path, with no run started.
TEST_P(RunOptionsCollect, GiveTheSameValuesToTheProfileAndToTheEngine) {
    WindowHarness ui(WindowOptions().hidden());
    AppUI& window = ui.window();
    const CollectCase& c = GetParam();
    // The rows that refuse F12 depend on this stop key; with another one their hotkey would no
    // longer clash.
    widgets(window).stop_entry->setText(QStringLiteral("f12"));
    widgets(window).hold_entry->setText(QString::fromUtf8(c.hold));
    widgets(window).max_presses_entry->setText(QString::fromUtf8(c.presses));
    widgets(window).max_minutes_entry->setText(QString::fromUtf8(c.minutes));
    widgets(window).toggle_key_entry->setText(QString::fromUtf8(c.hotkey));

    if (c.refusal) {
        // Only as much of the message as the row gives is compared. The 'warp drive' row stops
        // after "cannot be used: " and leaves the reason that follows open. A message shorter than
        // that is compared whole and fails.
        const std::string refusal = c.refusal;
        try {
            read_forms(window, QStringLiteral("Default"));
            // Reached only when read_forms returns normally; without it, a filling that is wrongly
            // accepted would pass the test.
            ADD_FAILURE() << "the forms accepted the run options";
        } catch (const FormError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, refusal.size()), refusal);
        }
        return;
    }
    const storage::Profile profile = read_forms(window, QStringLiteral("Default"));
    EXPECT_EQ(profile.settings.hold_ms, c.want_hold);
    EXPECT_EQ(profile.settings.max_presses, c.want_presses);
    EXPECT_EQ(profile.settings.max_minutes, c.want_minutes);
    EXPECT_EQ(profile.toggle_key, QString::fromUtf8(c.want_hotkey));

    // The next line checks the engine without waiting, so the run must have begun by the time
    // on_start returns.
    window.controller().on_start();
    ASSERT_TRUE(window.controller().engine().is_running());
    const RunSettings& run = window.controller().engine().settings();
    // Collects the form a second time, during the run, and compares the whole settings object, so
    // members other than the three below must agree as well.
    EXPECT_EQ(run, read_forms(window).settings);
    EXPECT_EQ(run.hold_ms, c.want_hold);
    EXPECT_EQ(run.max_presses, c.want_presses);
    EXPECT_EQ(run.max_minutes, c.want_minutes);
    window.controller().on_stop();
    // The run may outlast the call to on_stop, so the test waits for its end before it looks at
    // the fields.
    ASSERT_TRUE(wait_until([&] { return !window.controller().engine().is_running(); }));
    // The number fields show what is stored, clamped; the hotkey stays as typed.
    EXPECT_EQ(run_options_shown(window),
              QStringList({QString::number(c.want_hold), QString::number(c.want_presses),
                           QString::number(c.want_minutes), QString::fromUtf8(c.hotkey)}));
}

// Numbers outside a range move to its nearest end: a hold of 5 becomes 10 and 70000 becomes 60000,
// while -3 presses become 0 and 1000000 become 999999. A blank field takes the default instead, so
// an empty hold gives 30, not the minimum of 10. The label becomes part of the test name, so it
// must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunOptionsCollect,
    ::testing::Values(
        CollectCase{"defaults", "30", "0", "0", "", 30, 0, 0, "", nullptr},
        CollectCase{"empty_numbers_take_the_defaults", "", " ", "", "   ", 30, 0, 0, "", nullptr},
        // Unreadable text is refused, naming the field and its range, rather than replaced.
        CollectCase{"unreadable_hold", "abc", "0", "0", "", 0, 0, 0, "",
                    "Hold each press (ms): 'abc' is not a number; enter 10 to 60000."},
        CollectCase{"unreadable_presses", "30", " ten ", "0", "", 0, 0, 0, "",
                    "Stop after N presses: 'ten' is not a number; enter 0 to 999999."},
        CollectCase{"unreadable_minutes", "30", "0", "1:30", "", 0, 0, 0, "",
                    "Stop after M minutes: '1:30' is not a number; enter 0 to 100000."},
        CollectCase{"below_the_bounds", "5", "-3", "-1", " F6 ", 10, 0, 0, "f6", nullptr},
        CollectCase{"above_the_bounds", "70000", "1000000", "100001", "Ctrl+Shift+S", 60000, 999999,
                    100000, "ctrl+shift+s", nullptr},
        CollectCase{"within_the_bounds", " 250 ", "100", "30", "f6", 250, 100, 30, "f6", nullptr},
        // Half a minute is thirty seconds, not 0 (no limit).
        CollectCase{"fraction_of_a_minute", "30", "0", " 0.5 ", "", 30, 0, 0.5, "", nullptr},
        CollectCase{"hotkey_is_the_stop_key", "30", "0", "0", "F12", 0, 0, 0, "",
                    "Start/stop hotkey 'f12' is the stop key; choose another."},
        CollectCase{"hotkey_is_the_stop_key_spelled_otherwise", "30", "0", "0", " f12 ", 0, 0, 0,
                    "", "Start/stop hotkey 'f12' is the stop key; choose another."},
        CollectCase{"hotkey_is_no_key", "30", "0", "0", "warp drive", 0, 0, 0, "",
                    "Start/stop hotkey 'warp drive' cannot be used: "}),
    [](const auto& info) { return std::string(info.param.label); });

// A profile's keys with a hotkey that cannot go with them. The message is compared whole, unlike
// the refusal in CollectCase, so any change of wording has to be made here too.
struct UnusableHotkey {
    const char* label;
    QString keys;
    QString hotkey;
    QString message;
};

void PrintTo(const UnusableHotkey& c, std::ostream* out) {
    *out << c.label;
}

class UnusableHotkeyTest : public ::testing::TestWithParam<UnusableHotkey> {};

// Tries Save, Start and Test in turn on one window without correcting the form between them, so
// all three must refuse with the same message.
TEST_P(UnusableHotkeyTest, IsRefusedAtSaveStartAndTestWithoutWritingPressingOrRunning) {
    const UnusableHotkey& c = GetParam();
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    // The file as it stands before anything is typed; each later comparison with it shows that a
    // refused action wrote nothing.
    const QByteArray before = ui.app_data().read_profiles();
    type_into(widgets(window).keys_entry, c.keys);
    type_into(widgets(window).toggle_key_entry, c.hotkey);

    click(widgets(window).save_profile_btn);
    // Stops the test here unless there is exactly one dialog, since indexing an empty list on the
    // next line would be undefined.
    ASSERT_EQ(ui.dialogs().shown.size(), 1u);
    EXPECT_EQ(ui.dialogs().shown[0],
              (DialogRecord{DialogRecord::Kind::Error, QStringLiteral("Save failed"), c.message}));
    EXPECT_EQ(ui.app_data().read_profiles(), before);

    click(widgets(window).start_btn);
    run_posted_events();
    EXPECT_FALSE(window.controller().engine().is_running());
    // The dialog from Save is still first in the list, so the one from Start is looked for at the
    // end.
    EXPECT_EQ(ui.dialogs().shown.back(),
              (DialogRecord{DialogRecord::Kind::Error, QStringLiteral("Start failed"), c.message}));
    EXPECT_EQ(log_entry(window, QStringLiteral("Start failed: ") + c.message).colour, ERROR_COLOUR);
    EXPECT_EQ(ui.app_data().read_profiles(), before);

    click(widgets(window).test_btn);
    run_posted_events();
    EXPECT_EQ(log_entry(window, QStringLiteral("Test failed: ") + c.message).colour, ERROR_COLOUR);
    // The recorded key events cover the whole test, so this holds for Save and Start as well as
    // for Test.
    EXPECT_TRUE(ui.keyboard().events().empty());
    EXPECT_FALSE(window.controller().engine().is_running());
}

// The hotkey is brought to lower case before it is compared and quoted: F5 typed against the key
// f5 is refused as 'f5'. The name put in for %1 comes from logo_key_label, so the expected text
// follows whatever that returns.
INSTANTIATE_TEST_SUITE_P(
    Table, UnusableHotkeyTest,
    ::testing::Values(
        UnusableHotkey{"the_stop_key", QStringLiteral("e"), QStringLiteral("f12"),
                       QStringLiteral("Start/stop hotkey 'f12' is the stop key; choose another. ") +
                           HOTKEY_EXAMPLE},
        // Its own press would stop the run, or start one from Test.
        UnusableHotkey{"one_of_the_keys", QStringLiteral("a, f5"), QStringLiteral("f5"),
                       QStringLiteral("Start/stop hotkey 'f5' is one of the keys ('f5'); a run "
                                      "would stop itself. Choose another. ") +
                           HOTKEY_EXAMPLE},
        UnusableHotkey{"the_first_key", QStringLiteral("f5, a"), QStringLiteral("F5"),
                       QStringLiteral("Start/stop hotkey 'f5' is one of the keys ('f5'); a run "
                                      "would stop itself. Choose another. ") +
                           HOTKEY_EXAMPLE},
        // Grabbed system-wide, a typing key would be taken from every program.
        UnusableHotkey{"a_typing_key", QStringLiteral("e"), QStringLiteral("a"),
                       QStringLiteral("Start/stop hotkey 'a' types a character, so every program "
                                      "would lose that key; use a function key or a combination "
                                      "with Ctrl, Alt or %1. ")
                               .arg(QString::fromUtf8(keyboard::logo_key_label().data())) +
                           HOTKEY_EXAMPLE}),
    [](const auto& info) { return std::string(info.param.label); });

// Types the hotkey as F6 and expects f6 in the file, in the copy and in the field once the profile
// is picked again, since the field is then filled from the stored value.
TEST(RunOptions, SaveAndSaveAsKeepThemAfterTheOtherMembers) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    type_into(widgets(window).hold_entry, QStringLiteral("250"));
    type_into(widgets(window).max_presses_entry, QStringLiteral("100"));
    type_into(widgets(window).max_minutes_entry, QStringLiteral("30"));
    type_into(widgets(window).toggle_key_entry, QStringLiteral("F6"));
    click(widgets(window).save_profile_btn);

    const QJsonObject stored = stored_profile(ui.app_data(), QStringLiteral("Default"));
    const QStringList members = stored.keys();
    EXPECT_EQ(stored[QStringLiteral("hold_ms")].toInt(), 250);
    EXPECT_EQ(stored[QStringLiteral("max_presses")].toInt(), 100);
    EXPECT_EQ(stored[QStringLiteral("max_minutes")].toInt(), 30);
    EXPECT_EQ(stored[QStringLiteral("toggle_key")].toString(), QStringLiteral("f6"));
    const QByteArray text = ui.app_data().read_profiles();
    // Order has to be checked in the raw text, because QJsonObject keeps its keys sorted and loses
    // the order of the file.
    EXPECT_LT(text.indexOf("\"auto_start\""), text.indexOf("\"hold_ms\""));

    // The answer must be queued before the click, as Save As asks for the new name while the click
    // is handled.
    ui.dialogs().prompt_answers.push_back(QStringLiteral("Copy"));
    click(widgets(window).save_as_btn);
    EXPECT_EQ(window.controller().store().get_profile(QStringLiteral("Copy")).toggle_key,
              QStringLiteral("f6"));
    EXPECT_EQ(window.controller().store().get_profile(QStringLiteral("Copy")).settings.hold_ms,
              250);

    // Selected again, each profile shows what was saved.
    pick(widgets(window).profile_combo, QStringLiteral("Default"));
    EXPECT_EQ(run_options_shown(window), QStringList({"250", "100", "30", "f6"}));
}

// A limit of seconds typed as a fraction of a minute survives the file and the field.
TEST(RunOptions, AFractionOfAMinuteIsSavedAndShownAgain) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    type_into(widgets(window).max_minutes_entry, QStringLiteral("0.5"));
    click(widgets(window).save_profile_btn);
    EXPECT_EQ(
        stored_profile(ui.app_data(), QStringLiteral("Default"))[QStringLiteral("max_minutes")]
            .toDouble(),
        0.5);

    // A second window starts from the bytes that the first one saved, so the value has to come
    // back through the file and not from anything the first window remembers.
    WindowHarness reopened(with_profiles(ui.app_data().read_profiles()));
    EXPECT_EQ(widgets(reopened.window()).max_minutes_entry->text(), QStringLiteral("0.5"));
}

// Options at their defaults are left out of the file, so a profile that never used them keeps its
// bytes. A hold of 50 adds a member, and returning to 30 must take it out again, not store 30.
TEST(RunOptions, UntouchedSaveWritesTheSameBytesAsBefore) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    const QByteArray first_start = ui.app_data().read_profiles();
    for (const char* member : {"hold_ms", "max_presses", "max_minutes", "toggle_key"})
        EXPECT_FALSE(first_start.contains(member)) << member;

    click(widgets(window).save_profile_btn);
    EXPECT_EQ(ui.app_data().read_profiles(), first_start);

    // Set and then returned to the defaults: the members go again.
    type_into(widgets(window).hold_entry, QStringLiteral("50"));
    click(widgets(window).save_profile_btn);
    EXPECT_NE(ui.app_data().read_profiles(), first_start);
    type_into(widgets(window).hold_entry, QStringLiteral("30"));
    click(widgets(window).save_profile_btn);
    EXPECT_EQ(ui.app_data().read_profiles(), first_start);
}

TEST(RunOptions, AreLockedDuringARun) {
    WindowHarness ui(with_profiles({}));
    AppUI& window = ui.window();
    const QList<QWidget*> fields = {widgets(window).hold_entry, widgets(window).max_presses_entry,
                                    widgets(window).max_minutes_entry,
                                    widgets(window).toggle_key_entry};
    click(widgets(window).start_btn);
    // Stop becoming enabled is the sign that the window has taken up the running state; looking at
    // the fields straight after the click could be too early.
    ASSERT_TRUE(wait_until([&] { return widgets(window).stop_btn->isEnabled(); }));
    for (QWidget* field : fields)
        EXPECT_FALSE(field->isEnabled());

    click(widgets(window).stop_btn);
    // The fields are checked only once Start is enabled again, because the run ends some time
    // after the click on Stop.
    ASSERT_TRUE(wait_until([&] { return widgets(window).start_btn->isEnabled(); }));
    for (QWidget* field : fields)
        EXPECT_TRUE(field->isEnabled());
}

TEST(RunOptions, SectionIsTitledAndTabVisitsItAfterTheRunButtons) {
    WindowHarness ui;
    AppUI& w = ui.window();
    const RunOptionsForm* section = w.findChild<RunOptionsForm*>();
    QStringList texts;
    // Gathers the text of every label in the section at any depth. The captions below must be
    // among them, in whatever order, and other labels may be present.
    for (const QLabel* label : section->findChildren<QLabel*>())
        texts << label->text();
    for (const char* caption : {"Run options", "Hold each press (ms)", "Stop after N presses",
                                "Stop after M minutes", "Start/stop hotkey"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(widgets(w).max_presses_entry->toolTip().contains(QStringLiteral("0: no limit")));

    // The order in which Tab should reach these six widgets. Others may lie between them, as the
    // walk below passes over whatever is not in this list.
    const QList<QWidget*> expected = {widgets(w).license_btn,       widgets(w).hold_entry,
                                      widgets(w).toggle_key_entry,  widgets(w).max_presses_entry,
                                      widgets(w).max_minutes_entry, widgets(w).log_text};
    QList<QWidget*> chain;
    // Qt's focus chain is a ring, so the walk ends even if a widget is missing from it: with only
    // five of the six found, the second round appends license_btn again as the sixth, and the
    // comparison fails.
    for (QWidget* widget = expected.front(); chain.size() < expected.size();
         widget = widget->nextInFocusChain()) {
        if (expected.contains(widget))
            chain.append(widget);
    }
    EXPECT_EQ(chain, expected);

    // Typed keys reach the fields.
    type_into(widgets(w).hold_entry, QStringLiteral("75"));
    EXPECT_EQ(widgets(w).hold_entry->text(), QStringLiteral("75"));
}

// Measures the least height of the scrolled area with the section and again with it hidden. A
// hidden widget takes no room in a layout, so equal heights mean that something else in the area
// decides the height.
TEST(RunOptions, DoNotMakeTheWindowTaller) {
    WindowHarness ui;
    AppUI& window = ui.window();
    run_posted_events();
    QWidget* main_area = window.findChild<QScrollArea*>()->widget();
    const int with_section = main_area->minimumSizeHint().height();
    window.findChild<RunOptionsForm*>()->hide();
    const int without_section = main_area->minimumSizeHint().height();
    EXPECT_EQ(with_section, without_section);
    // Guards the comparison above from passing on nothing: a plain widget without a layout reports
    // a height of -1, and two of those would be equal too.
    EXPECT_GT(widgets(window).controls_card->minimumSizeHint().height(), 0);
}

} // namespace
} // namespace pressiva::ui::testing
