// The profile list and the Save, Save As and Delete commands: what they store, write, ask and
// log, driven on the controller alone; what the list and the form show, driven through the
// window.

#include "command_test_support.h"
#include "ui_test_support.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pressiva::ui::testing {
namespace {

// "Default" and "Work", with "Work" active and different from "Default" in every field.
const QByteArray TWO_PROFILES = R"({
  "active": "Work",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "Work": {"name": "Work", "keys": ["x", "page up"], "stop_key": "f9",
             "interval_mode": "random", "interval_fixed": 5, "interval_min": 3,
             "interval_max": 7, "smart_base": 4, "smart_jitter_pct": 20, "auto_start": false}
  }
})";

// Parses the profiles file afresh on each call, so a check made through it sees what was written
// and not what the store holds in memory. Text that is not JSON gives an empty object instead of
// an error.
QJsonObject stored_document(TempAppData& app_data) {
    return QJsonDocument::fromJson(app_data.read_profiles()).object();
}

// A name the file does not hold comes back as an empty object, so a check on one of its fields
// then fails on the value and nothing crashes.
QJsonObject stored_profile(TempAppData& app_data, const QString& name) {
    return stored_document(app_data)[QStringLiteral("profiles")].toObject()[name].toObject();
}

// What the form shows, field by field, in one comparable list.
QStringList form_values(const AppUI& window) {
    // The order here is the order of DEFAULT_FORM and WORK_FORM below; a field added or moved must
    // be changed in all three.
    return {widgets(window).keys_entry->text(),
            widgets(window).stop_entry->text(),
            combo_text(widgets(window).mode_combo),
            widgets(window).fixed_entry->text(),
            widgets(window).rmin_entry->text(),
            widgets(window).rmax_entry->text(),
            widgets(window).smart_base_entry->text(),
            widgets(window).smart_jit_entry->text(),
            widgets(window).autostart_chk->isChecked() ? QStringLiteral("checked")
                                                       : QStringLiteral("unchecked")};
}

// "Default" in TWO_PROFILES stores only its keys, so the eight values after "e" are the ones the
// program fills in for missing fields.
const QStringList DEFAULT_FORM = {"e", "f12", "fixed", "13", "10", "18", "13", "12", "unchecked"};
// The stored list ["x", "page up"] is shown joined by a comma and a space, and the numbers as
// plain text.
const QStringList WORK_FORM = {"x, page up", "f9", "random", "5", "3", "7", "4", "20", "unchecked"};

TEST(ProfileCommands, SaveStoresTheParsedFormAndLeavesTheFieldAsTyped) {
    WindowHarness ui;
    AppUI& window = ui.window();
    // Made once the window is up, so that the count starts with the command under test.
    ProfileWriteCounter writes(ui.app_data().profiles_path());

    type_into(widgets(window).keys_entry, QStringLiteral("E, Space"));
    click(widgets(window).save_profile_btn);

    // "E, Space" is split at the comma, trimmed and put in lower case, giving "e" and "space". The
    // store and the file must both hold the parsed list, while the field further down keeps the
    // user's spelling.
    EXPECT_EQ(window.controller().store().get_profile(QStringLiteral("Default")).settings.keys,
              std::vector<std::string>({"e", "space"}));
    EXPECT_EQ(stored_profile(ui.app_data(), "Default")["keys"].toVariant().toStringList(),
              QStringList({"e", "space"}));
    EXPECT_EQ(writes.writes(), 1);
    EXPECT_EQ(widgets(window).keys_entry->text(), QStringLiteral("E, Space"));
    // The log line may arrive after the click has returned, so the test waits for it before
    // looking up its colour.
    ASSERT_TRUE(wait_for_log_line(window, QStringLiteral("Profile 'Default' saved")));
    EXPECT_EQ(log_entry(window, QStringLiteral("Profile 'Default' saved")).colour, SUCCESS_COLOUR);
    EXPECT_TRUE(ui.dialogs().shown.empty());
}

// Runs on the controller alone: the harness plays the form and refuses with a set message, which
// must come back unchanged in the box and, after "Save failed: ", in the log.
TEST(ProfileCommands, SaveOfARefusedFormShowsTheBoxThenLogsAndWritesNothing) {
    ControllerHarness ui;
    ProfileWriteCounter writes(ui.app_data().profiles_path());
    QStringList log_while_box_open;
    // Takes a copy of the log at the moment the box is open. This is the only way to tell "box,
    // then log line" from the reverse order, since both are there once the command has returned.
    ui.dialogs().while_open = [&](const DialogRecord&) { log_while_box_open = ui.log_texts(); };

    ui.form_refusal = EMPTY_KEYS_MESSAGE;
    ui.controller().on_save_profile();

    ASSERT_EQ(ui.dialogs().shown,
              std::vector<DialogRecord>({{DialogRecord::Kind::Error, QStringLiteral("Save failed"),
                                          EMPTY_KEYS_MESSAGE}}));
    const QString failure_line = QStringLiteral("Save failed: ") + EMPTY_KEYS_MESSAGE;
    EXPECT_FALSE(log_while_box_open.contains(failure_line));
    ASSERT_TRUE(ui.wait_for_log_line(failure_line));
    EXPECT_EQ(log_line(ui, failure_line).level, QStringLiteral("error"));
    EXPECT_EQ(writes.writes(), 0);
}

TEST(ProfileCommands, SaveAsStoresTheTrimmedNameSelectsItAndWritesTwice) {
    WindowHarness ui;
    AppUI& window = ui.window();
    ProfileWriteCounter writes(ui.app_data().profiles_path());
    // The answer has to be queued before the click, because the prompt is answered while the click
    // is being handled. The blanks around the name must not reach the store.
    ui.dialogs().prompt_answers = {QStringLiteral("  Work  ")};

    type_into(widgets(window).keys_entry, QStringLiteral("q"));
    click(widgets(window).save_as_btn);

    ASSERT_EQ(ui.dialogs().shown,
              std::vector<DialogRecord>({{DialogRecord::Kind::Prompt, QStringLiteral("Save As"),
                                          QStringLiteral("Enter new profile name:")}}));
    // The command may write the file twice but no more; after both writes the file must hold the
    // new profile and name it as the active one.
    EXPECT_EQ(writes.writes(), 2);
    EXPECT_EQ(window.controller().store().list_profiles(), QStringList({"Default", "Work"}));
    EXPECT_EQ(window.controller().store().get_profile(QStringLiteral("Work")).settings.keys,
              std::vector<std::string>({"q"}));
    EXPECT_EQ(stored_document(ui.app_data())["active"].toString(), QStringLiteral("Work"));
    EXPECT_EQ(shown_profile_name(window), QStringLiteral("Work"));
    EXPECT_EQ(widgets(window).profile_combo->count(), 2);
    ASSERT_TRUE(wait_for_log_line(window, QStringLiteral("Profile saved as 'Work'")));
    EXPECT_EQ(log_entry(window, QStringLiteral("Profile saved as 'Work'")).colour, SUCCESS_COLOUR);
}

// Reads the entries in the order shown, so that comparing with the store's list checks order and
// duplicates as well as names.
QStringList combo_items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Each Save As puts its one new name into the list where the store lists it: code point order
// (U+FFFD before U+1F600 by code point, after its surrogates in UTF-16), a name already
// listed stays once, and the list shows the name saved.
TEST(ProfileCommands, SaveAsPutsEachNewNameInTheStoresOrder) {
    WindowHarness ui;
    AppUI& window = ui.window();
    const QStringList names = {QStringLiteral("Work"),       QStringLiteral("\U0001F600 smile"),
                               QStringLiteral("\uFFFD odd"), QStringLiteral("Alpha"),
                               QStringLiteral("Zulu"),       QStringLiteral("Work"),
                               QStringLiteral("default"),    QStringLiteral("Default"),
                               QStringLiteral("\u00C4rger")};
    for (const QString& name : names) {
        ui.dialogs().prompt_answers = {name};
        click(widgets(window).save_as_btn);
        // Compared after every save and not just at the end, so that a name put in the wrong place
        // is reported with the name that caused it.
        EXPECT_EQ(combo_items(widgets(window).profile_combo),
                  window.controller().store().list_profiles())
            << name.toStdString();
        EXPECT_EQ(shown_profile_name(window), name);
        EXPECT_EQ(widgets(window).profile_combo->currentText(), name);
    }
    // "Default" is there from the start and seven of the nine saves bring a new name; the second
    // "Work" and the "Default" add nothing, so 1 + 7 = 8.
    EXPECT_EQ(widgets(window).profile_combo->count(), 8);
}

class SaveAsWithoutAName : public ::testing::TestWithParam<QString> {};

TEST_P(SaveAsWithoutAName, LeavesNoTrace) {
    ControllerHarness ui;
    // Lets the start-up lines reach the log before it is copied. Without this they could turn up
    // later and look like a trace of the command.
    run_posted_events();
    const QStringList log_before = ui.log_texts();
    ProfileWriteCounter writes(ui.app_data().profiles_path());
    ui.dialogs().prompt_answers = {GetParam()};

    ui.controller().on_save_as();
    // Gives a line that was posted late the chance to appear, or the comparison of the logs below
    // would prove little.
    run_posted_events();

    // The one box is the prompt itself: a missing name is dropped without a complaint.
    EXPECT_EQ(ui.dialogs().shown.size(), 1U);
    EXPECT_EQ(writes.writes(), 0);
    EXPECT_EQ(ui.controller().store().list_profiles(), QStringList({"Default"}));
    // The store and the controller's own list are checked apart, since a name could be added to
    // one and not the other.
    EXPECT_EQ(ui.controller().profile_names(), QStringList({"Default"}));
    EXPECT_EQ(ui.shown_active_name(), QStringLiteral("Default"));
    EXPECT_EQ(ui.log_texts(), log_before);
}

// A null string is what a cancelled prompt gives. The last value is a tab, a no-break space and an
// ideographic space: a trim that knew only ASCII blanks would keep part of it as a name.
INSTANTIATE_TEST_SUITE_P(CancelledOrBlank, SaveAsWithoutAName,
                         ::testing::Values(QString(), QStringLiteral("   "),
                                           QStringLiteral("\t\u00a0\u3000")));

TEST(ProfileCommands, DeleteOfDefaultIsNotAllowed) {
    ControllerHarness ui;
    ProfileWriteCounter writes(ui.app_data().profiles_path());

    ui.controller().on_delete_profile();

    // Comparing the whole list of boxes also shows that no yes/no question came before the
    // refusal.
    EXPECT_EQ(ui.dialogs().shown,
              std::vector<DialogRecord>({{DialogRecord::Kind::Info, QStringLiteral("Not allowed"),
                                          QStringLiteral("Default profile cannot be deleted.")}}));
    EXPECT_EQ(writes.writes(), 0);
    EXPECT_EQ(ui.controller().store().list_profiles(), QStringList({"Default"}));
}

TEST(ProfileCommands, DeleteConfirmedReturnsToDefaultAndShowsItsValues) {
    WindowHarness ui(with_profiles(TWO_PROFILES));
    AppUI& window = ui.window();
    // The starting point has to be the values of "Work"; otherwise finding DEFAULT_FORM after the
    // delete would not show that the form was reloaded.
    ASSERT_EQ(form_values(window), WORK_FORM);
    ProfileWriteCounter writes(ui.app_data().profiles_path());
    ui.dialogs().yes_no_answers = {true};

    click(widgets(window).delete_btn);

    EXPECT_EQ(ui.dialogs().shown, std::vector<DialogRecord>(
                                      {{DialogRecord::Kind::YesNo, QStringLiteral("Delete profile"),
                                        QStringLiteral("Delete 'Work'?")}}));
    // Removing "Work" and going back to "Default" must be done in a single write.
    EXPECT_EQ(writes.writes(), 1);
    EXPECT_EQ(shown_profile_name(window), QStringLiteral("Default"));
    EXPECT_EQ(form_values(window), DEFAULT_FORM);
    EXPECT_EQ(widgets(window).profile_combo->count(), 1);
    EXPECT_EQ(widgets(window).profile_combo->itemText(0), QStringLiteral("Default"));
    // The entry gone from the list is not enough: the file itself must have lost the profile, or
    // it would be back at the next start.
    EXPECT_FALSE(stored_document(ui.app_data())["profiles"].toObject().contains("Work"));
    ASSERT_TRUE(wait_for_log_line(window, QStringLiteral("Profile 'Work' deleted")));
    EXPECT_EQ(log_entry(window, QStringLiteral("Profile 'Work' deleted")).colour, WARNING_COLOUR);
}

TEST(ProfileCommands, DeleteDeclinedKeepsTheProfile) {
    ControllerHarness ui(with_profiles(TWO_PROFILES));
    ProfileWriteCounter writes(ui.app_data().profiles_path());
    ui.dialogs().yes_no_answers = {false};

    ui.controller().on_delete_profile();

    // The question is asked once, and the refusal brings no second box. After it the store, the
    // controller's list and the shown name must all be as they were.
    EXPECT_EQ(ui.dialogs().shown.size(), 1U);
    EXPECT_EQ(writes.writes(), 0);
    EXPECT_EQ(ui.controller().store().list_profiles(), QStringList({"Default", "Work"}));
    EXPECT_EQ(ui.controller().profile_names(), QStringList({"Default", "Work"}));
    EXPECT_EQ(ui.shown_active_name(), QStringLiteral("Work"));
}

TEST(ProfileCommands, PickingAProfileMakesItActiveAndReloadsItsStoredValues) {
    WindowHarness ui(with_profiles(TWO_PROFILES));
    AppUI& window = ui.window();
    ProfileWriteCounter writes(ui.app_data().profiles_path());

    pick(widgets(window).profile_combo, QStringLiteral("Default"));
    EXPECT_EQ(form_values(window), DEFAULT_FORM);
    EXPECT_EQ(window.controller().store().get_active_name(), QStringLiteral("Default"));
    EXPECT_EQ(stored_document(ui.app_data())["active"].toString(), QStringLiteral("Default"));

    // Picking the shown profile again drops the unsaved edit.
    type_into(widgets(window).keys_entry, QStringLiteral("unsaved"));
    // Choosing the entry that is already shown is not ignored: it loads the stored "e" over the
    // typed text, and also writes the file and logs again, hence the two writes and two log lines
    // expected below.
    pick(widgets(window).profile_combo, QStringLiteral("Default"));
    EXPECT_EQ(widgets(window).keys_entry->text(), QStringLiteral("e"));
    EXPECT_EQ(writes.writes(), 2);

    run_posted_events();
    const QString picked = QStringLiteral("Active profile changed to 'Default'");
    EXPECT_EQ(log_lines(window).count(picked), 2);
    EXPECT_EQ(log_entry(window, picked).colour, HIGHLIGHT_COLOUR);
}

// Counts the changes of a list's entries: a list built again removes and inserts them all.
struct EntryChanges {
    // Rows are counted, not signals, so one signal that covers several rows counts for all of
    // them.
    int removed = 0;
    int inserted = 0;
    int resets = 0;
    explicit EntryChanges(QAbstractItemModel* model) {
        // The signal gives an inclusive range, so first 2 and last 2 mean one row. The lambda
        // holds a pointer to this struct, and using watch as the context ends the connection when
        // the struct goes; the model lives on and would otherwise call into a dead object.
        QObject::connect(
            model, &QAbstractItemModel::rowsRemoved, &watch,
            [this](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        QObject::connect(
            model, &QAbstractItemModel::rowsInserted, &watch,
            [this](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        // A reset replaces the contents without any row signals, so it needs a counter of its own.
        QObject::connect(model, &QAbstractItemModel::modelReset, &watch, [this] { ++resets; });
    }
    // As the last member it is destroyed first, which cuts the connections while the counters
    // still exist. Being a QObject, it also makes the struct impossible to copy, so the captured
    // pointer stays right.
    QObject watch;
};

TEST(ProfileCommands, PickingAndDeletingChangeOnlyTheEntriesConcerned) {
    WindowHarness ui(with_profiles(R"({"active": "Mid", "profiles": {
        "Alpha": {"name": "Alpha"}, "Default": {"name": "Default"}, "Mid": {"name": "Mid"},
        "Work": {"name": "Work", "keys": ["x"]}, "Zulu": {"name": "Zulu"}}})"));
    AppUI& window = ui.window();
    ASSERT_EQ(combo_items(widgets(window).profile_combo),
              window.controller().store().list_profiles());

    {
        // Each step has its own block and so its own counter starting at zero.
        EntryChanges changes(widgets(window).profile_combo->model());
        pick(widgets(window).profile_combo, QStringLiteral("Work"));
        EXPECT_EQ(widgets(window).keys_entry->text(), QStringLiteral("x"));
        // A pick only moves the selection; no entry may be removed, inserted or reset.
        EXPECT_EQ(changes.removed + changes.inserted + changes.resets, 0);
    }
    {
        EntryChanges changes(widgets(window).profile_combo->model());
        ui.dialogs().yes_no_answers = {true};
        click(widgets(window).delete_btn);
        // Only the row of "Work" goes. A list that was cleared and filled again would show five
        // removed and four inserted.
        EXPECT_EQ(changes.removed, 1);
        EXPECT_EQ(changes.inserted + changes.resets, 0);
    }
    // Checked against a written-out list and then against the store, so an error shared by the
    // list and the store is still noticed.
    EXPECT_EQ(combo_items(widgets(window).profile_combo),
              QStringList({"Alpha", "Default", "Mid", "Zulu"}));
    EXPECT_EQ(combo_items(widgets(window).profile_combo),
              window.controller().store().list_profiles());
    EXPECT_EQ(widgets(window).profile_combo->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(shown_profile_name(window), QStringLiteral("Default"));
}

// A profile command whose write of the profiles file fails.
struct FailedWriteCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* label;
    QString title; // of the error box, and the start of the log line
    // Called while the data folder is away; it returns nothing, and the test judges it by the
    // boxes, the log and the state left behind.
    std::function<void(ControllerHarness&)> command;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailedWriteCase& c, std::ostream* out) {
    *out << c.label;
}

class FailedProfileWrite : public ::testing::TestWithParam<FailedWriteCase> {};

TEST_P(FailedProfileWrite, IsReportedLikeAFailedSaveAndShowsWhatTheFileHolds) {
    ControllerHarness ui(with_profiles(TWO_PROFILES));
    // A copy of the profile from before the failure, against which the form is compared
    // afterwards.
    const storage::Profile work = ui.controller().store().get_profile(QStringLiteral("Work"));
    run_posted_events();
    QStringList log_while_box_open;
    ui.dialogs().while_open = [&](const DialogRecord& box) {
        // Deleting asks a yes/no question first; only the log at the time of the error box matters
        // here.
        if (box.kind == DialogRecord::Kind::Error)
            log_while_box_open = ui.log_texts();
    };
    {
        // The block limits the folder's absence to the command. The save of "Later" at the end
        // needs the folder back.
        DataFolderAway away(ui.app_data());
        GetParam().command(ui);
    }

    ASSERT_FALSE(ui.dialogs().shown.empty());
    // The last box, because the delete case has its question in front of the error.
    const DialogRecord box = ui.dialogs().shown.back();
    EXPECT_EQ(box.kind, DialogRecord::Kind::Error);
    EXPECT_EQ(box.title, GetParam().title);
    // Only the start of the text is fixed. The reason after the colon depends on the system, so it
    // is taken from the box and looked for again in the log line.
    EXPECT_TRUE(
        box.text.startsWith(QStringLiteral("Could not write '%1': ")
                                .arg(QDir::toNativeSeparators(ui.app_data().profiles_path()))))
        << box.text.toStdString();
    const QString failure_line = GetParam().title + QStringLiteral(": ") + box.text;
    EXPECT_FALSE(log_while_box_open.contains(failure_line)) << "logged before the box closed";
    ASSERT_TRUE(ui.wait_for_log_line(failure_line));
    EXPECT_EQ(log_line(ui, failure_line).level, QStringLiteral("error"));
    // Both success lines are ruled out in every case, as the same checks serve the delete and the
    // two picks.
    EXPECT_FALSE(ui.log_texts().contains(QStringLiteral("Profile 'Work' deleted")));
    EXPECT_FALSE(ui.log_texts().contains(QStringLiteral("Active profile changed to 'Default'")));

    // The list, the form and the store still show the file's state: "Work", active.
    EXPECT_EQ(ui.shown_active_name(), QStringLiteral("Work"));
    EXPECT_EQ(ui.controller().active_profile_name(), QStringLiteral("Work"));
    EXPECT_EQ(ui.form, work);
    EXPECT_EQ(ui.controller().profile_names(), QStringList({"Default", "Work"}));

    // A later write of something else carries out nothing of the failed command.
    ui.dialogs().prompt_answers = {QStringLiteral("Later")};
    // If the store had kept the failed delete in memory, this write would carry it to the file and
    // "Work" would be missing from the keys below.
    ui.controller().on_save_as();
    const QJsonObject stored = stored_document(ui.app_data())["profiles"].toObject();
    EXPECT_EQ(stored.keys(), QStringList({"Default", "Later", "Work"}));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailedProfileWrite,
    ::testing::Values(FailedWriteCase{"delete", QStringLiteral("Delete failed"),
                                      [](ControllerHarness& ui) {
                                          // The question must be answered with yes, or the delete
                                          // would stop before it tried to write.
                                          ui.dialogs().yes_no_answers = {true};
                                          ui.controller().on_delete_profile();
                                      }},
                      FailedWriteCase{"pick_in_the_list", QStringLiteral("Selection failed"),
                                      [](ControllerHarness& ui) {
                                          ui.controller().on_profile_selected(
                                              QStringLiteral("Default"));
                                      }},
                      FailedWriteCase{"pick_in_the_tray_menu", QStringLiteral("Selection failed"),
                                      [](ControllerHarness& ui) {
                                          // A second way to the same selection; it has to report
                                          // the failure under the same title as a pick in the
                                          // list.
                                          ui.controller().pick_profile(QStringLiteral("Default"));
                                      }}),
    [](const auto& info) { return std::string(info.param.label); });

// What the profiles file held when the window opened, and the warning that follows the two
// start-up lines: only a file that could not be read, and was kept aside, gets one.
struct StartFileCase {
    const char* label;
    QByteArray file;
    // Also decides how far the test goes: without a warning it ends after checking that there are
    // just the two opening lines.
    bool warned;
};

void PrintTo(const StartFileCase& c, std::ostream* out) {
    *out << c.label;
}

class StartUpWarning : public ::testing::TestWithParam<StartFileCase> {};

TEST_P(StartUpWarning, NamesTheCopyOfAFileThatCouldNotBeRead) {
    ControllerHarness ui(with_profiles(GetParam().file));
    run_posted_events();
    // The copy's name has a part that varies, so it is looked up in the folder of the profiles
    // file and then put into the expected warning.
    const QStringList copies =
        QDir(QFileInfo(ui.app_data().profiles_path()).path())
            .entryList({QStringLiteral("profiles.json.broken-*")}, QDir::Files);
    const QStringList lines = ui.log_texts();
    // Stops the test before the indexed reads below if the log is too short.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Pressiva — ") + APP_COPYRIGHT);
    EXPECT_EQ(lines[1], APP_LICENSE_HINT);
    if (!GetParam().warned) {
        EXPECT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
        return;
    }
    ASSERT_EQ(copies.size(), 1);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], QStringLiteral("profiles.json could not be read; it was kept as %1 and a "
                                       "new one was started.")
                            .arg(copies.front()));
    EXPECT_EQ(log_line(ui, lines[2]).level, QStringLiteral("warning"));
}

// Valid JSON without a "profiles" object counts as unreadable, and so does a file of blanks. A
// name that occurs twice is still readable and must not set the file aside.
INSTANTIATE_TEST_SUITE_P(
    Files, StartUpWarning,
    ::testing::Values(StartFileCase{"not_json", "{\"active\": ", true},
                      StartFileCase{"no_profiles_object", R"({"active": "Work"})", true},
                      StartFileCase{"white_space_only", " ", true},
                      StartFileCase{"readable", TWO_PROFILES, false},
                      StartFileCase{"readable_with_a_name_twice",
                                    R"({"active": "Default", "profiles": {"Default": {},)"
                                    R"( "Default": {"keys": ["q"]}}})",
                                    false}),
    [](const auto& info) { return std::string(info.param.label); });

// Stored objects that the profile record cannot take, as a hand edit leaves them.
struct BrokenProfile {
    const char* label;
    QByteArray member; // the JSON member that breaks "Work"
    QString reason;    // what the log line names as the reason
};

void PrintTo(const BrokenProfile& broken, std::ostream* out) {
    *out << broken.label;
}

// Built as text so that the broken member goes in just as written. It comes last in the object and
// so needs no comma: "keys": 5 gives {"name": "Work", "keys": 5}. The active name decides whether
// "Work" is met at start-up or only when selected.
QByteArray profiles_with_broken_work(const BrokenProfile& broken, const char* active) {
    return QByteArray(R"({"active": ")") + active +
           R"(", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
                 "Work": {"name": "Work", )" +
           broken.member + "}}}";
}

class UnconvertibleProfile : public ::testing::TestWithParam<BrokenProfile> {
protected:
    // The form shows the defaults, the log says which profile failed and why, and the stored
    // object is still the hand-edited one.
    static void expect_defaults_shown_and_file_kept(ControllerHarness& ui,
                                                    const BrokenProfile& broken) {
        // The form falls back to a default profile while "Work" stays the selected name, so a save
        // goes to the profile the user picked.
        EXPECT_EQ(ui.form, storage::Profile{});
        EXPECT_EQ(ui.shown_active_name(), QStringLiteral("Work"));
        run_posted_events();
        const QList<LogLine>& log = ui.log();
        // Searched for by its beginning, because the line stands at different places in the log at
        // start-up and after a selection.
        const auto error = std::find_if(log.begin(), log.end(), [](const LogLine& line) {
            return line.msg.startsWith(QStringLiteral("Could not load profile 'Work': "));
        });
        // A failed assertion here leaves only this helper; the test that called it carries on.
        ASSERT_NE(error, log.end()) << ui.log_texts().join('\n').toStdString();
        EXPECT_TRUE(
            error->msg.endsWith(QStringLiteral(". Showing default values; save to replace it.")))
            << error->msg.toStdString();
        EXPECT_TRUE(error->msg.contains(broken.reason)) << error->msg.toStdString();
        // The reason is text built elsewhere, so this makes sure that it does not name the profile
        // a second time.
        EXPECT_EQ(error->msg.count(QStringLiteral("'Work'")), 1) << error->msg.toStdString();
        EXPECT_EQ(error->level, QStringLiteral("error"));
        // The member in braces is an object by itself, which gives the expected key and value
        // without spelling them out per case. A member missing from the file compares as undefined
        // and fails.
        const QJsonObject stored = QJsonDocument::fromJson("{" + broken.member + "}").object();
        const QJsonObject work = stored_profile(ui.app_data(), "Work");
        for (auto it = stored.begin(); it != stored.end(); ++it)
            EXPECT_EQ(work[it.key()], it.value()) << it.key().toStdString();
    }
};

TEST_P(UnconvertibleProfile, AtStartUpTheDefaultsAreShown) {
    ControllerHarness ui(with_profiles(profiles_with_broken_work(GetParam(), "Work")));
    expect_defaults_shown_and_file_kept(ui, GetParam());
    // The notice and the licence hint still open the log; the error follows them.
    const QStringList lines = ui.log_texts();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Pressiva — ") + APP_COPYRIGHT);
    EXPECT_EQ(lines[1], APP_LICENSE_HINT);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Could not load profile 'Work': ")));
}

TEST_P(UnconvertibleProfile, OnSelectionTheDefaultsAreShownAndSaveReplacesIt) {
    // Starts on the sound "Default", so that the broken profile is first loaded by the selection
    // below.
    ControllerHarness ui(with_profiles(profiles_with_broken_work(GetParam(), "Default")));

    ui.controller().on_profile_selected(QStringLiteral("Work"));
    expect_defaults_shown_and_file_kept(ui, GetParam());

    // Saving over it replaces the broken object with the form's values.
    ui.controller().on_save_profile();
    // 13 is the default interval shown in the form. Reading it back through the store also shows
    // that "Work" can be converted again after the save.
    EXPECT_EQ(ui.controller().store().get_profile(QStringLiteral("Work")).settings.interval_fixed,
              13);
}

// The same fallback seen in the real fields. A broken active profile must not keep the window from
// opening, and "Work", which stores no keys here, shows the default "e".
TEST(UnconvertibleProfileWindow, OpensWithTheDefaultsInTheForm) {
    WindowHarness ui(with_profiles(R"({"active": "Work", "profiles": {
        "Default": {"name": "Default", "keys": ["e"]},
        "Work": {"name": "Work", "interval_fixed": "abc"}}})"));
    EXPECT_TRUE(ui.window().isVisible());
    EXPECT_EQ(form_values(ui.window()), DEFAULT_FORM);
    EXPECT_EQ(shown_profile_name(ui.window()), QStringLiteral("Work"));
}

// The third value is the field's name, which the logged reason must contain. The keys are broken
// in two ways: a list whose elements are not texts, and no list at all.
INSTANTIATE_TEST_SUITE_P(
    HandEdited, UnconvertibleProfile,
    ::testing::Values(BrokenProfile{"number_as_letters", R"("interval_fixed": "abc")",
                                    "interval_fixed"},
                      BrokenProfile{"keys_not_texts", R"("keys": [1, 2])", "keys"},
                      BrokenProfile{"keys_a_number", R"("keys": 5)", "keys"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace pressiva::ui::testing
