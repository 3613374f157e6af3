// The start/stop hotkey wired into the window, with the fake registrar: which combination is
// registered as the active profile changes, what a press does, and what a failure logs.

#include "command_test_support.h"
#include "ui/hotkey_binding.h"
#include "ui/own_key_presses.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pressiva::ui::testing {
namespace {

using namespace std::chrono_literals;
using keyboard::HotkeyError;
using Names = std::vector<std::string>;

// "Work" (active) and "Other" have hotkeys, "Plain" has none.
const QByteArray HOTKEY_PROFILES =
    R"({"active": "Work", "profiles": {
          "Default": {"name": "Default", "keys": ["e"]},
          "Work": {"name": "Work", "keys": ["e"], "toggle_key": "ctrl+f6"},
          "Other": {"name": "Other", "keys": ["e"], "toggle_key": "f7"},
          "Plain": {"name": "Plain", "keys": ["e"]}}})";

// No press falls due while a test looks: a run only starts and stops.
EngineTiming idle_timing() {
    EngineTiming timing;
    timing.second = std::chrono::hours(1);
    return timing;
}

TEST(HotkeyWiring, FollowsTheActiveProfileFromStartToDelete) {
    WindowHarness ui(with_profiles(HOTKEY_PROFILES));
    EXPECT_EQ(ui.hotkeys().registered(), Names{"ctrl+f6"});

    pick(ui.window().profile_combo, QStringLiteral("Other"));
    EXPECT_EQ(ui.hotkeys().registered(), Names{"f7"});
    pick(ui.window().profile_combo, QStringLiteral("Plain"));
    EXPECT_TRUE(ui.hotkeys().registered().empty());
    pick(ui.window().profile_combo, QStringLiteral("Plain")); // no hotkey: nothing to ask for
    pick(ui.window().profile_combo, QStringLiteral("Work"));
    EXPECT_EQ(ui.hotkeys().registered(), Names{"ctrl+f6"});
    pick(ui.window().profile_combo, QStringLiteral("Work")); // the same one: kept as it is
    EXPECT_EQ(ui.hotkeys().requests(), (Names{"ctrl+f6", "f7", "ctrl+f6"}));

    // Deleting the active profile moves the registration to the one that becomes active.
    ui.dialogs().yes_no_answers.push_back(true);
    click(ui.window().delete_btn);
    const QString now_active = ui.window().store->get_active_name();
    ASSERT_NE(now_active, QStringLiteral("Work"));
    const QString expected = ui.window().store->get_profile(now_active).toggle_key;
    EXPECT_EQ(ui.window().hotkey_binding().bound_key(), expected);
    EXPECT_EQ(ui.hotkeys().registered().size(), expected.isEmpty() ? 0U : 1U);

    ui.destroy_window();
    EXPECT_TRUE(ui.hotkeys().registered().empty());
}

TEST(HotkeyWiring, ASavedHotkeyOfTheActiveProfileReplacesTheOldOne) {
    WindowHarness ui(with_profiles(HOTKEY_PROFILES));
    storage::Profile work = ui.window().store->get_profile(QStringLiteral("Work"));
    work.toggle_key = QStringLiteral("alt+f9");
    ui.window().store->upsert_profile(work);
    // What Save does once the profile is stored.
    ui.window()._refresh_profile_combo();
    EXPECT_EQ(ui.hotkeys().registered(), Names{"alt+f9"});

    // A profile saved under a new name becomes the active one, with its own hotkey.
    storage::Profile copy = work;
    copy.name = QStringLiteral("Copy");
    copy.toggle_key = QString();
    ui.window().store->upsert_profile(copy);
    ui.window().store->set_active(copy.name);
    ui.window().set_active_profile_name(copy.name);
    ui.window()._refresh_profile_combo();
    EXPECT_TRUE(ui.hotkeys().registered().empty());
}

TEST(HotkeyWiring, APressStartsARunAndTheNextOneStopsIt) {
    WindowHarness ui(with_profiles(HOTKEY_PROFILES, idle_timing()));

    ASSERT_TRUE(ui.hotkeys().press("ctrl+f6"));
    ASSERT_TRUE(wait_until([&] { return ui.window().status_var() == QStringLiteral("RUNNING"); }));
    EXPECT_TRUE(log_lines(ui.window()).contains(QStringLiteral("Settings applied:")));

    // Start saved the form over the profile; the form carries the hotkey, so it stays.
    EXPECT_EQ(ui.window().store->get_profile(QStringLiteral("Work")).toggle_key,
              QStringLiteral("ctrl+f6"));
    ASSERT_TRUE(ui.hotkeys().press("ctrl+f6"));
    ASSERT_TRUE(wait_until([&] { return ui.window().status_var() == QStringLiteral("STOPPED"); }));
    ASSERT_TRUE(wait_until([&] { return !ui.window().engine->is_running(); }));
    EXPECT_EQ(ui.window().engine->last_run_end().reason, PressivaEngine::EndReason::Stopped);
}

// A profile stored before the form refused it: its key is its hotkey. The run's own presses
// send the hotkey, and the program must not take them for the user's.
TEST(HotkeyWiring, TheRunsOwnPressesOfTheHotkeyDoNotStopIt) {
    const QByteArray self_stopping =
        R"({"active": "Self", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
              "Self": {"name": "Self", "keys": ["f5"], "toggle_key": "f5"}}})";
    WindowHarness ui(with_profiles(self_stopping));
    ASSERT_EQ(ui.hotkeys().registered(), Names{"f5"});
    std::atomic<int> hotkey_reports{0};
    ui.keyboard().on_press([&](const std::string& name) {
        if (name == "f5" && ui.hotkeys().press("f5"))
            ++hotkey_reports;
    });
    RunSettings settings = ui.window().store->get_profile(QStringLiteral("Self")).settings;
    settings.interval_fixed = 1;
    ui.window().engine->start(settings);

    ASSERT_TRUE(ui.keyboard().wait_for_presses(3, 5s));
    ASSERT_TRUE(wait_until([&] { return hotkey_reports >= 3; }));
    run_posted_events();
    // Neither stopped nor started again: the run begun here is the only one, still going.
    EXPECT_TRUE(ui.window().engine->is_running());
    for (const QString& line : log_lines(ui.window())) {
        EXPECT_FALSE(line.endsWith(QStringLiteral("Engine stopped"))) << line.toStdString();
        EXPECT_NE(line, QStringLiteral("Settings applied:"));
    }
    ui.window().on_stop();
    ASSERT_TRUE(wait_until([&] { return !ui.window().engine->is_running(); }));
    ui.keyboard().on_press({});

    // Once the program's presses have settled, a press is the user's: it is taken, and Start
    // says why this profile cannot run.
    std::this_thread::sleep_for(OwnPressTracker::SETTLE_AFTER_RELEASE + 50ms);
    ASSERT_TRUE(ui.hotkeys().press("f5"));
    EXPECT_TRUE(wait_for_log_line(
        ui.window(), QStringLiteral("Start failed: Start/stop hotkey 'f5' is one of the keys "
                                    "('f5'); a run would stop itself. Choose another. Example: "
                                    "f6 or ctrl+shift+s")));
}

TEST(HotkeyWiring, APressArrivingAsTheWindowGoesDoesNothing) {
    WindowHarness ui(with_profiles(HOTKEY_PROFILES, idle_timing()));
    ASSERT_TRUE(ui.hotkeys().press("ctrl+f6")); // posted, not yet run
    ui.destroy_window();
    run_posted_events();
    EXPECT_TRUE(ui.keyboard().events().empty());
}

struct RegistrationFailure {
    const char* label;
    QByteArray toggle_key;
    // How the registrar refuses it; nullopt: the name is refused before it gets there.
    std::optional<HotkeyError::Reason> reason;
    std::string message;
    QString log_line;
};

void PrintTo(const RegistrationFailure& failure, std::ostream* out) {
    *out << failure.label;
}

class HotkeyFailure : public ::testing::TestWithParam<RegistrationFailure> {};

TEST_P(HotkeyFailure, IsLoggedAsAWarningAndTheWindowWorksOn) {
    const RegistrationFailure& failure = GetParam();
    const QByteArray profiles =
        R"({"active": "Work", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
              "Work": {"name": "Work", "keys": ["e"], "toggle_key": ")" +
        failure.toggle_key + R"("}}})";
    auto hotkeys = std::make_shared<keyboard::FakeHotkeyRegistrar>();
    if (failure.reason)
        hotkeys->refuse(failure.toggle_key.toStdString(), *failure.reason, failure.message);
    WindowHarness ui(with_profiles(profiles, idle_timing()).with_hotkeys(hotkeys));
    run_posted_events();

    const LogEntry entry = log_entry(ui.window(), failure.log_line);
    EXPECT_EQ(entry.colour, WARNING_COLOUR);
    EXPECT_TRUE(ui.hotkeys().registered().empty());
    EXPECT_TRUE(ui.window().hotkey_binding().bound_key().isEmpty());
    // Tried again at the next refresh of the profiles, but not told again.
    ui.window()._refresh_profile_combo();
    run_posted_events();
    EXPECT_EQ(log_lines(ui.window()).count(failure.log_line), 1);

    // Start and Stop still work. A name that is no key is refused at Start as well, from the
    // form, until the user clears it.
    if (!failure.reason)
        ui.window().set_toggle_key_var(QString());
    click(ui.window().start_btn);
    ASSERT_TRUE(wait_until([&] { return ui.window().status_var() == QStringLiteral("RUNNING"); }));
    click(ui.window().stop_btn);
    ASSERT_TRUE(wait_until([&] { return !ui.window().engine->is_running(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyFailure,
    ::testing::Values(
        RegistrationFailure{"in_use", "f6", HotkeyError::Reason::InUse,
                            "BadAccess: another client holds the grab",
                            "Hotkey 'f6' is in use by another program; choose another."},
        RegistrationFailure{"in_use_combination", "ctrl+shift+f6", HotkeyError::Reason::InUse,
                            "held elsewhere",
                            "Hotkey 'ctrl+shift+f6' is in use by another program; choose "
                            "another."},
        RegistrationFailure{"unsupported", "f6", HotkeyError::Reason::Unsupported,
                            "F6 is not a key of the current layout",
                            "Hotkey 'f6' could not be registered: F6 is not a key of the "
                            "current layout"},
        RegistrationFailure{"unavailable", "f6", HotkeyError::Reason::Unavailable, "no X display",
                            "Hotkey 'f6' could not be registered: no X display"},
        RegistrationFailure{"unknown_name", "nosuchkey", std::nullopt, "",
                            "Hotkey 'nosuchkey' could not be registered: Unknown key name "
                            "'nosuchkey'"}),
    [](const auto& info) { return std::string(info.param.label); });

// A hotkey that another program held at start-up is taken once it lets go, without the user
// having to pick the profile again: at the next time the window comes to the front, or at the
// next Start.
class HotkeyInUseAtStartUp : public ::testing::TestWithParam<const char*> {};

TEST_P(HotkeyInUseAtStartUp, IsTakenWhenItIsFreeAndTheLogSaysSo) {
    const std::string occasion = GetParam();
    const QByteArray profiles = R"({"active": "Work", "profiles": {
          "Work": {"name": "Work", "keys": ["e"], "toggle_key": "f6"}}})";
    auto hotkeys = std::make_shared<keyboard::FakeHotkeyRegistrar>();
    hotkeys->refuse("f6", HotkeyError::Reason::InUse, "held elsewhere");
    WindowHarness ui(with_profiles(profiles, idle_timing()).with_hotkeys(hotkeys));
    AppUI& window = ui.window();
    run_posted_events();
    const QString taken = QStringLiteral("Hotkey 'f6' is free now and starts and stops runs.");
    ASSERT_TRUE(ui.hotkeys().registered().empty());

    // Still held: trying again says nothing more.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(wait_until([&] { return !window.isActiveWindow(); }));
    window.activateWindow();
    ASSERT_TRUE(wait_until([&] { return window.isActiveWindow(); }));
    run_posted_events();
    EXPECT_EQ(log_lines(window).count(
                  QStringLiteral("Hotkey 'f6' is in use by another program; choose another.")),
              1);

    hotkeys->allow("f6");
    if (occasion == "brought_to_front") {
        elsewhere.activateWindow();
        ASSERT_TRUE(wait_until([&] { return !window.isActiveWindow(); }));
        window.activateWindow();
    } else {
        click(window.start_btn);
    }
    ASSERT_TRUE(wait_until([&] { return ui.hotkeys().registered() == Names{"f6"}; }));
    run_posted_events();
    EXPECT_EQ(log_lines(window).count(taken), 1);
    EXPECT_EQ(log_entry(window, taken).colour, SUCCESS_COLOUR);

    // From now on the hotkey works: it starts a run, or stops the one just started.
    const QString status_before =
        occasion == "run_starts" ? QStringLiteral("RUNNING") : QStringLiteral("STOPPED");
    ASSERT_TRUE(wait_until([&] { return window.status_var() == status_before; }));
    ASSERT_TRUE(ui.hotkeys().press("f6"));
    ASSERT_TRUE(wait_until([&] { return window.status_var() != status_before; }));
    if (window.engine->is_running()) {
        click(window.stop_btn);
        ASSERT_TRUE(wait_until([&] { return !window.engine->is_running(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Occasions, HotkeyInUseAtStartUp,
                         ::testing::Values("brought_to_front", "run_starts"),
                         [](const auto& info) { return std::string(info.param); });

TEST(HotkeyWiring, NoHotkeyAnywhereRegistersAndLogsNothing) {
    WindowHarness ui(with_profiles({}));
    pick(ui.window().profile_combo, QStringLiteral("Default"));
    run_posted_events();
    EXPECT_TRUE(ui.hotkeys().requests().empty());
    for (const QString& line : log_lines(ui.window()))
        EXPECT_FALSE(line.contains(QStringLiteral("Hotkey"))) << line.toStdString();
}

} // namespace
} // namespace pressiva::ui::testing
