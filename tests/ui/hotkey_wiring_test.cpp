// The start/stop hotkey wired into the controller, with the fake registrar and no window: which
// combination is registered as the active profile changes, what a press does, and what a
// failure logs. The window's part: a hotkey held elsewhere is tried again when it comes to the
// front.

#include "command_test_support.h"
#include "ui/hotkey_binding.h"
#include "ui/own_key_presses.h"

#include <algorithm>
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
    auto ui = std::make_unique<ControllerHarness>(with_profiles(HOTKEY_PROFILES));
    AppController& controller = ui->controller();
    EXPECT_EQ(ui->hotkeys().registered(), Names{"ctrl+f6"});

    controller.on_profile_selected(QStringLiteral("Other"));
    EXPECT_EQ(ui->hotkeys().registered(), Names{"f7"});
    controller.on_profile_selected(QStringLiteral("Plain"));
    EXPECT_TRUE(ui->hotkeys().registered().empty());
    controller.on_profile_selected(QStringLiteral("Plain")); // no hotkey: nothing to ask for
    controller.on_profile_selected(QStringLiteral("Work"));
    EXPECT_EQ(ui->hotkeys().registered(), Names{"ctrl+f6"});
    controller.on_profile_selected(QStringLiteral("Work")); // the same one: kept as it is
    EXPECT_EQ(ui->hotkeys().requests(), (Names{"ctrl+f6", "f7", "ctrl+f6"}));

    // Deleting the active profile moves the registration to the one that becomes active.
    ui->dialogs().yes_no_answers.push_back(true);
    controller.on_delete_profile();
    const QString now_active = controller.active_profile_name();
    ASSERT_NE(now_active, QStringLiteral("Work"));
    const QString expected = controller.store().get_profile(now_active).toggle_key;
    EXPECT_EQ(controller.hotkey_binding().bound_key(), expected);
    EXPECT_EQ(ui->hotkeys().registered().size(), expected.isEmpty() ? 0U : 1U);

    const std::shared_ptr<keyboard::FakeHotkeyRegistrar> hotkeys = ui->hotkeys_shared();
    ui.reset();
    EXPECT_TRUE(hotkeys->registered().empty());
}

TEST(HotkeyWiring, ASavedHotkeyOfTheActiveProfileReplacesTheOldOne) {
    ControllerHarness ui(with_profiles(HOTKEY_PROFILES));
    ui.form.toggle_key = QStringLiteral("alt+f9");
    ui.controller().on_save_profile();
    EXPECT_EQ(ui.hotkeys().registered(), Names{"alt+f9"});

    // A profile saved under a new name becomes the active one, with its own hotkey.
    ui.form.toggle_key = QString();
    ui.dialogs().prompt_answers.push_back(QStringLiteral("Copy"));
    ui.controller().on_save_as();
    ASSERT_EQ(ui.controller().active_profile_name(), QStringLiteral("Copy"));
    EXPECT_TRUE(ui.hotkeys().registered().empty());
}

TEST(HotkeyWiring, APressStartsARunAndTheNextOneStopsIt) {
    ControllerHarness ui(with_profiles(HOTKEY_PROFILES, idle_timing()));
    AppController& controller = ui.controller();

    ASSERT_TRUE(ui.hotkeys().press("ctrl+f6"));
    ASSERT_TRUE(wait_until([&] { return controller.is_running(); }));
    EXPECT_TRUE(ui.wait_for_log_line(QStringLiteral("Settings applied:")));

    // Start saved the form over the profile; the form carries the hotkey, so it stays.
    EXPECT_EQ(controller.store().get_profile(QStringLiteral("Work")).toggle_key,
              QStringLiteral("ctrl+f6"));
    ASSERT_TRUE(ui.hotkeys().press("ctrl+f6"));
    ASSERT_TRUE(wait_until([&] { return !controller.is_running(); }));
    EXPECT_EQ(controller.engine().last_run_end().reason, PressivaEngine::EndReason::Stopped);
}

// A profile stored before the form refused it: its key is its hotkey. The run's own presses
// send the hotkey, and the program must not take them for the user's.
TEST(HotkeyWiring, TheRunsOwnPressesOfTheHotkeyDoNotStopIt) {
    const QByteArray self_stopping =
        R"({"active": "Self", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
              "Self": {"name": "Self", "keys": ["f5"], "toggle_key": "f5"}}})";
    ControllerHarness ui(with_profiles(self_stopping));
    AppController& controller = ui.controller();
    ASSERT_EQ(ui.hotkeys().registered(), Names{"f5"});
    std::atomic<int> hotkey_reports{0};
    ui.keyboard().on_press([&](const std::string& name) {
        if (name == "f5" && ui.hotkeys().press("f5"))
            ++hotkey_reports;
    });
    RunSettings settings = controller.store().get_profile(QStringLiteral("Self")).settings;
    settings.interval_fixed = 1;
    controller.engine().start(settings);

    ASSERT_TRUE(ui.keyboard().wait_for_presses(3, 5s));
    ASSERT_TRUE(wait_until([&] { return hotkey_reports >= 3; }));
    run_posted_events();
    // Neither stopped nor started again: the run begun here is the only one, still going.
    EXPECT_TRUE(controller.is_running());
    for (const QString& line : ui.log_texts()) {
        EXPECT_FALSE(line.endsWith(QStringLiteral("Engine stopped"))) << line.toStdString();
        EXPECT_NE(line, QStringLiteral("Settings applied:"));
    }
    controller.on_stop();
    ASSERT_TRUE(wait_until([&] { return !controller.is_running(); }));
    ui.keyboard().on_press({});

    // Once the program's presses have settled, a press is the user's: it is taken, and Start
    // says why the form cannot run.
    std::this_thread::sleep_for(OwnPressTracker::SETTLE_AFTER_RELEASE + 50ms);
    ui.form_refusal = QStringLiteral("Start/stop hotkey 'f5' is one of the keys ('f5'); a run "
                                     "would stop itself. Choose another. Example: f6 or "
                                     "ctrl+shift+s");
    ASSERT_TRUE(ui.hotkeys().press("f5"));
    EXPECT_TRUE(ui.wait_for_log_line(QStringLiteral("Start failed: ") + *ui.form_refusal));
}

TEST(HotkeyWiring, APressArrivingAsTheControllerGoesDoesNothing) {
    auto ui = std::make_unique<ControllerHarness>(with_profiles(HOTKEY_PROFILES, idle_timing()));
    const std::shared_ptr<keyboard::FakeKeyboard> keyboard = ui->keyboard_shared();
    ASSERT_TRUE(ui->hotkeys().press("ctrl+f6")); // posted, not yet run
    ui.reset();
    run_posted_events();
    EXPECT_TRUE(keyboard->events().empty());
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

TEST_P(HotkeyFailure, IsLoggedAsAWarningAndRunsWorkOn) {
    const RegistrationFailure& failure = GetParam();
    const QByteArray profiles =
        R"({"active": "Work", "profiles": {"Default": {"name": "Default", "keys": ["e"]},
              "Work": {"name": "Work", "keys": ["e"], "toggle_key": ")" +
        failure.toggle_key + R"("}}})";
    auto hotkeys = std::make_shared<keyboard::FakeHotkeyRegistrar>();
    if (failure.reason)
        hotkeys->refuse(failure.toggle_key.toStdString(), *failure.reason, failure.message);
    ControllerHarness ui(with_profiles(profiles, idle_timing()).with_hotkeys(hotkeys));
    AppController& controller = ui.controller();
    run_posted_events();

    const auto logged = [&] {
        return std::count_if(ui.log().begin(), ui.log().end(), [&](const LogLine& line) {
            return line.msg == failure.log_line && line.level == QStringLiteral("warning");
        });
    };
    EXPECT_EQ(logged(), 1);
    EXPECT_TRUE(ui.hotkeys().registered().empty());
    EXPECT_TRUE(controller.hotkey_binding().bound_key().isEmpty());
    // Tried again at the next pick of the profile, but not told again.
    controller.on_profile_selected(QStringLiteral("Work"));
    run_posted_events();
    EXPECT_EQ(logged(), 1);

    // Start and Stop still work.
    controller.on_start();
    ASSERT_TRUE(wait_until([&] { return controller.is_running(); }));
    controller.on_stop();
    ASSERT_TRUE(wait_until([&] { return !controller.is_running(); }));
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
        click(widgets(window).start_btn);
    }
    ASSERT_TRUE(wait_until([&] { return ui.hotkeys().registered() == Names{"f6"}; }));
    run_posted_events();
    EXPECT_EQ(log_lines(window).count(taken), 1);
    EXPECT_EQ(log_entry(window, taken).colour, SUCCESS_COLOUR);

    // From now on the hotkey works: it starts a run, or stops the one just started.
    const QString status_before =
        occasion == "run_starts" ? QStringLiteral("RUNNING") : QStringLiteral("STOPPED");
    ASSERT_TRUE(wait_until([&] { return shown_status(window) == status_before; }));
    ASSERT_TRUE(ui.hotkeys().press("f6"));
    ASSERT_TRUE(wait_until([&] { return shown_status(window) != status_before; }));
    if (window.controller().engine().is_running()) {
        click(widgets(window).stop_btn);
        ASSERT_TRUE(wait_until([&] { return !window.controller().engine().is_running(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Occasions, HotkeyInUseAtStartUp,
                         ::testing::Values("brought_to_front", "run_starts"),
                         [](const auto& info) { return std::string(info.param); });

TEST(HotkeyWiring, NoHotkeyAnywhereRegistersAndLogsNothing) {
    ControllerHarness ui(with_profiles({}));
    ui.controller().on_profile_selected(QStringLiteral("Default"));
    run_posted_events();
    EXPECT_TRUE(ui.hotkeys().requests().empty());
    for (const QString& line : ui.log_texts())
        EXPECT_FALSE(line.contains(QStringLiteral("Hotkey"))) << line.toStdString();
}

} // namespace
} // namespace pressiva::ui::testing
