// A request from the command line acting on the controller (fake keyboard, no window): the
// profile it names, the run commands, the window it asks for, and the refusals that leave
// everything as it was.

#include "app/command_line.h"
#include "app/launch_actions.h"
#include "ui_test_support.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pressiva::app {
namespace {

using ui::testing::ControllerHarness;
using ui::testing::run_posted_events;
using ui::testing::wait_until;
using ui::testing::WindowOptions;

const QByteArray TWO_PROFILES = R"({
  "active": "Default",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "Work": {"name": "Work", "keys": ["w", "space"], "interval_fixed": 2}
  }
})";

// One interval second lasts 20 ms, so runs come and go quickly.
EngineTiming fast_timing() {
    EngineTiming timing;
    timing.second = std::chrono::milliseconds(20);
    timing.hold = std::chrono::milliseconds(2);
    timing.poll = std::chrono::milliseconds(5);
    return timing;
}

class LaunchActions : public ::testing::Test {
protected:
    LaunchActions()
        : ui_(WindowOptions{}.with_profiles(TWO_PROFILES).with_engine_timing(fast_timing())) {
        run_posted_events();
    }

    LaunchReply act(std::optional<QString> profile, RunAction action,
                    RequestOrigin origin = RequestOrigin::later_launch) {
        const LaunchReply reply =
            act_on_request(controller(), LaunchRequest{std::move(profile), action, false}, origin);
        run_posted_events();
        return reply;
    }

    ui::AppController& controller() { return ui_.controller(); }
    bool running() { return controller().is_running(); }
    bool wait_for_run(bool active) {
        return wait_until([&] { return running() == active; });
    }

    ControllerHarness ui_;
};

TEST_F(LaunchActions, ProfileIsSelectedAsAPickWould) {
    EXPECT_EQ(act(QStringLiteral("Work"), RunAction::none), LaunchReply{});
    EXPECT_EQ(ui_.shown_active_name(), QStringLiteral("Work"));
    EXPECT_EQ(controller().store().get_active_name(), QStringLiteral("Work"));
    EXPECT_EQ(ui_.form.settings.keys, (std::vector<std::string>{"w", "space"}));
    EXPECT_TRUE(ui_.wait_for_log_line(QStringLiteral("Active profile changed to 'Work'")));
}

TEST_F(LaunchActions, UnknownProfileIsRefusedAndNothingChanges) {
    const QByteArray before = ui_.app_data().read_profiles();
    for (const RunAction action : {RunAction::none, RunAction::start, RunAction::toggle}) {
        const LaunchReply reply = act(QStringLiteral("work"), action);
        EXPECT_EQ(reply.exit_status, EXIT_USAGE);
        EXPECT_EQ(reply.message, QStringLiteral("No profile named 'work'."));
    }
    EXPECT_EQ(ui_.shown_active_name(), QStringLiteral("Default"));
    EXPECT_EQ(ui_.app_data().read_profiles(), before);
    EXPECT_FALSE(running());
}

TEST_F(LaunchActions, SelectionThatCannotBeWrittenIsRefusedAndNothingStarts) {
    LaunchReply reply;
    {
        ui::testing::DataFolderAway away(ui_.app_data());
        reply = act(QStringLiteral("Work"), RunAction::start);
    }
    EXPECT_EQ(reply.exit_status, EXIT_REFUSED);
    const QString expected_start =
        QStringLiteral("The profile 'Work' could not be selected: Could not write '%1': ")
            .arg(QDir::toNativeSeparators(ui_.app_data().profiles_path()));
    EXPECT_TRUE(reply.message.startsWith(expected_start)) << reply.message.toStdString();
    EXPECT_FALSE(running());
    EXPECT_EQ(ui_.shown_active_name(), QStringLiteral("Default"));
    EXPECT_EQ(controller().store().get_active_name(), QStringLiteral("Default"));
    // The launch that asked prints the message; the controller logs it and opens no box,
    // which would keep the reply waiting.
    EXPECT_TRUE(ui_.dialogs().shown.empty());
    EXPECT_TRUE(ui_.wait_for_log_line(
        QStringLiteral("Selection failed: ") +
        reply.message.mid(QStringLiteral("The profile 'Work' could not be selected: ").size())));
}

TEST_F(LaunchActions, StartStopAndToggleActAsTheButtons) {
    EXPECT_EQ(act(QStringLiteral("Work"), RunAction::start), LaunchReply{});
    ASSERT_TRUE(wait_for_run(true));
    EXPECT_EQ(controller().engine().settings().keys, (std::vector<std::string>{"w", "space"}));
    EXPECT_EQ(act(std::nullopt, RunAction::stop), LaunchReply{});
    ASSERT_TRUE(wait_for_run(false));

    EXPECT_EQ(act(std::nullopt, RunAction::toggle), LaunchReply{});
    ASSERT_TRUE(wait_for_run(true));
    EXPECT_EQ(act(std::nullopt, RunAction::toggle), LaunchReply{});
    ASSERT_TRUE(wait_for_run(false));

    // Stop with no run active does nothing and is no refusal.
    EXPECT_EQ(act(std::nullopt, RunAction::stop), LaunchReply{});
}

TEST_F(LaunchActions, AnotherProfileIsRefusedDuringARun) {
    act(std::nullopt, RunAction::start);
    ASSERT_TRUE(wait_for_run(true));
    const LaunchReply refused = act(QStringLiteral("Work"), RunAction::none);
    EXPECT_EQ(refused.exit_status, EXIT_REFUSED);
    EXPECT_EQ(refused.message,
              QStringLiteral("A run is active; stop it before choosing the profile 'Work'."));
    EXPECT_EQ(ui_.shown_active_name(), QStringLiteral("Default"));
    EXPECT_TRUE(running());
    // Naming the profile that runs is no change, so stopping it that way works.
    EXPECT_EQ(act(QStringLiteral("Default"), RunAction::stop), LaunchReply{});
    EXPECT_TRUE(wait_for_run(false));
}

TEST_F(LaunchActions, OnlyAPlainLaterLaunchAsksForTheWindow) {
    QSignalSpy window_wanted(&controller(), &ui::AppController::window_wanted);
    // A shortcut's run command must not take the focus, nor a profile named alone (it is
    // picked as in the list): during a run of that profile its keys must reach the program
    // the user works in.
    act(std::nullopt, RunAction::stop);
    act(QStringLiteral("Work"), RunAction::none);
    EXPECT_EQ(ui_.shown_active_name(), QStringLiteral("Work"));
    act(std::nullopt, RunAction::start);
    ASSERT_TRUE(wait_for_run(true));
    act(QStringLiteral("Work"), RunAction::none);
    act(std::nullopt, RunAction::stop);
    ASSERT_TRUE(wait_for_run(false));
    act(std::nullopt, RunAction::none, RequestOrigin::this_launch);
    EXPECT_EQ(window_wanted.count(), 0);

    act(std::nullopt, RunAction::none);
    EXPECT_EQ(window_wanted.count(), 1);
}

// The window's side of it: what the controller asks for comes to the front.
TEST(LaunchWindow, APlainLaterLaunchBringsAMinimisedWindowBack) {
    ui::testing::WindowHarness harness(WindowOptions{}.with_profiles(TWO_PROFILES));
    ui::AppUI& window = harness.window();
    window.showMinimized();
    run_posted_events();
    act_on_request(harness.controller(), LaunchRequest{std::nullopt, RunAction::none, false},
                   RequestOrigin::later_launch);
    run_posted_events();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace pressiva::app
