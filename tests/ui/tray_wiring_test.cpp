// The tray icon wired into the controller (no window: the menu's commands, the run, the
// profiles, the notifications) and into the window (showing it, its list, quitting). The
// offscreen platform has no tray, so the tests force one in through the tray factory; the
// default factory is checked to make none.

#include "command_test_support.h"
#include "ui/tray_controller.h"
#include "ui/tray_icon.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pressiva::ui::testing {
namespace {

const QByteArray TWO_PROFILES =
    R"({"active": "Work", "profiles": {
          "Default": {"name": "Default", "keys": ["e"]},
          "Work": {"name": "Work", "keys": ["e"], "interval_fixed": 1}}})";

TrayIconFactory forced_tray() {
    return [](const QIcon& window_icon) { return std::make_unique<TrayIcon>(window_icon); };
}

WindowOptions with_tray(EngineTiming timing = fast_timing()) {
    return with_profiles(TWO_PROFILES, timing).with_tray_icon(forced_tray());
}

QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

void choose(TrayIcon* tray, const QString& text) {
    ASSERT_TRUE(tray);
    if (QAction* action = entry(tray->menu(), text))
        action->trigger();
}

QMenu* profiles_menu(TrayIcon* tray) {
    QAction* action = entry(tray->menu(), QStringLiteral("Profiles"));
    return action ? action->menu() : nullptr;
}

QStringList entry_texts(QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

bool status_is(WindowHarness& ui, const char* status) {
    return wait_until([&] { return shown_status(ui.window()) == QLatin1String(status); }) &&
           wait_until([&] { return !ui.controller().is_running() == (status[0] == 'S'); });
}

// The controller with a tray icon of its own, as the window puts it up after its first frame.
// `window_out_of_sight` stands for the window being minimised or hidden.
struct TrayHarness {
    explicit TrayHarness(EngineTiming timing = fast_timing())
        : ui(with_profiles(TWO_PROFILES, timing)) {
        make_tray();
    }
    void make_tray() {
        tray_controller = std::make_unique<TrayController>(ui.controller(), forced_tray(), QIcon(),
                                                           [this] { return window_out_of_sight; });
    }
    TrayIcon* tray() { return tray_controller->icon(); }
    bool running_is(bool running) {
        return wait_until([&] {
            return ui.controller().is_running() == running &&
                   (tray()->run_state() == TrayIcon::RunState::Running) == running;
        });
    }

    ControllerHarness ui;
    bool window_out_of_sight = false;
    std::unique_ptr<TrayController> tray_controller;
};

TEST(TrayWiring, NoTrayOnADesktopWithoutOne) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Qt on Windows always reports a notification area: there is no desktop "
                    "without one to try";
#endif
    ASSERT_FALSE(TrayIcon::is_supported()); // the offscreen platform
    EXPECT_EQ(system_tray_icon_factory()(QIcon()), nullptr);
    WindowHarness ui(with_profiles(TWO_PROFILES));
    EXPECT_EQ(ui.window().tray_icon(), nullptr);
}

TEST(TrayWiring, ListsTheProfilesAndPickingOneSelectsIt) {
    TrayHarness harness;
    ControllerHarness& ui = harness.ui;
    TrayIcon* tray = harness.tray();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->tooltip(), QStringLiteral("Pressiva: Work (stopped)\nPresses: 0"));
    QMenu* profiles = profiles_menu(tray);
    ASSERT_TRUE(profiles);
    EXPECT_EQ(entry_texts(profiles), (QStringList{"Default", "Work"}));
    EXPECT_TRUE(entry(profiles, QStringLiteral("Work"))->isChecked());

    entry(profiles, QStringLiteral("Default"))->trigger();
    EXPECT_EQ(ui.shown_active_name(), QStringLiteral("Default"));
    EXPECT_EQ(ui.controller().active_profile_name(), QStringLiteral("Default"));
    EXPECT_TRUE(ui.wait_for_log_line(QStringLiteral("Active profile changed to 'Default'")));
    EXPECT_EQ(tray->tooltip(), QStringLiteral("Pressiva: Default (stopped)\nPresses: 0"));
    EXPECT_TRUE(entry(profiles, QStringLiteral("Default"))->isChecked());

    // A profile saved under a new name appears in the menu.
    ui.dialogs().prompt_answers.push_back(QStringLiteral("Night"));
    ui.controller().on_save_as();
    EXPECT_EQ(entry_texts(profiles), (QStringList{"Default", "Night", "Work"}));
    EXPECT_TRUE(entry(profiles, QStringLiteral("Night"))->isChecked());
}

TEST(TrayWiring, StartAndStopFollowTheRunAndTheTooltipCountsThePresses) {
    TrayHarness harness;
    TrayIcon* tray = harness.tray();
    ASSERT_TRUE(tray);
    long long last_counted = -1;
    QObject::connect(&harness.ui.controller(), &AppController::stats_changed,
                     [&](long long presses) { last_counted = presses; });

    choose(tray, QStringLiteral("Start"));
    ASSERT_TRUE(harness.running_is(true));
    ASSERT_TRUE(harness.ui.keyboard().wait_for_presses(2, std::chrono::seconds(5)));
    // The count shown, whatever number of reports arrive between two looks.
    const auto shown_presses = [tray] {
        return tray->tooltip().section(QStringLiteral("Presses: "), 1).toLongLong();
    };
    ASSERT_TRUE(wait_until([&] { return shown_presses() >= 2; }));
    EXPECT_TRUE(tray->tooltip().startsWith(QStringLiteral("Pressiva: Work (running)")));

    choose(tray, QStringLiteral("Stop"));
    ASSERT_TRUE(harness.running_is(false));
    run_posted_events(); // the final counters come after the status
    EXPECT_EQ(tray->tooltip(),
              QStringLiteral("Pressiva: Work (stopped)\nPresses: %1").arg(last_counted));
}

TEST(TrayWiring, ProfilesCannotBeChosenDuringARun) {
    TrayHarness harness;
    ControllerHarness& ui = harness.ui;
    TrayIcon* tray = harness.tray();
    ASSERT_TRUE(tray);
    QMenu* profiles = profiles_menu(tray);
    ASSERT_TRUE(profiles);
    const auto enabled_entries = [profiles] {
        QStringList enabled;
        for (const QAction* action : profiles->actions()) {
            if (action->isEnabled())
                enabled << action->text();
        }
        return enabled;
    };

    choose(tray, QStringLiteral("Start"));
    ASSERT_TRUE(harness.running_is(true));
    EXPECT_EQ(enabled_entries(), QStringList());
    // A menu opened before the run began still asks: the run keeps its profile.
    emit tray->profile_chosen(QStringLiteral("Default"));
    run_posted_events();
    EXPECT_EQ(ui.shown_active_name(), QStringLiteral("Work"));
    EXPECT_EQ(ui.controller().active_profile_name(), QStringLiteral("Work"));
    for (const QString& line : ui.log_texts())
        EXPECT_FALSE(line.contains(QStringLiteral("Active profile changed"))) << line.toStdString();
    EXPECT_TRUE(entry(profiles, QStringLiteral("Work"))->isChecked());

    choose(tray, QStringLiteral("Stop"));
    ASSERT_TRUE(harness.running_is(false));
    EXPECT_EQ(enabled_entries(), (QStringList{"Default", "Work"}));
}

TEST(TrayWiring, ComesUpWithTheWindowAndShowsARunStartedBeforeIt) {
    // As with `pressiva --start`: the run begins before the window's first frame, when the
    // tray icon is put up.
    WindowHarness ui(with_tray().hidden());
    EXPECT_EQ(ui.window().tray_icon(), nullptr);
    click(widgets(ui.window()).start_btn);
    ASSERT_TRUE(status_is(ui, "RUNNING"));

    ui.window().show();
    ASSERT_TRUE(wait_until([&] { return ui.window().tray_icon() != nullptr; }));
    TrayIcon* tray = ui.window().tray_icon();
    EXPECT_EQ(tray->run_state(), TrayIcon::RunState::Running);
    EXPECT_TRUE(tray->tooltip().startsWith(QStringLiteral("Pressiva: Work (running)")));
    EXPECT_EQ(entry_texts(profiles_menu(tray)),
              (QStringList{QStringLiteral("Default"), QStringLiteral("Work")}));
    EXPECT_FALSE(entry(profiles_menu(tray), QStringLiteral("Default"))->isEnabled());
    choose(tray, QStringLiteral("Stop"));
    EXPECT_TRUE(status_is(ui, "STOPPED"));
}

TEST(TrayWiring, ALongListIsCutShortAndKeepsTheActiveProfile) {
    QByteArray profiles = R"({"active": "P59", "profiles": {"Default": {"name": "Default"})";
    for (int i = 0; i < 60; ++i) {
        const QByteArray name = "P" + QByteArray::number(i).rightJustified(2, '0');
        profiles += R"(, ")" + name + R"(": {"name": ")" + name + R"("})";
    }
    profiles += "}}";
    WindowHarness ui(with_profiles(profiles).with_tray_icon(forced_tray()));
    QMenu* menu = profiles_menu(ui.window().tray_icon());
    ASSERT_TRUE(menu);

    // After the listed ones (a separator has no text), an entry for the rest.
    const QStringList more = {QString(), QStringLiteral("All profiles…")};
    QStringList expected = ui.window().controller().store().list_profiles().first(49);
    expected << QStringLiteral("P59") << more;
    EXPECT_EQ(entry_texts(menu), expected);
    EXPECT_TRUE(entry(menu, QStringLiteral("P59"))->isChecked());

    // Picking a listed one makes it the active one; the list stays as it was.
    entry(menu, QStringLiteral("P00"))->trigger();
    EXPECT_EQ(ui.window().controller().store().get_active_name(), QStringLiteral("P00"));
    EXPECT_EQ(entry_texts(menu), ui.window().controller().store().list_profiles().first(50) + more);

    // The last entry opens the window's list, which has them all.
    ui.window().hide();
    entry(menu, QStringLiteral("All profiles…"))->trigger();
    EXPECT_TRUE(ui.window().isVisible());
    EXPECT_TRUE(
        wait_until([&] { return widgets(ui.window()).profile_combo->view()->isVisible(); }));
    EXPECT_EQ(widgets(ui.window()).profile_combo->count(), 61);
    widgets(ui.window()).profile_combo->hidePopup();
}

TEST(TrayWiring, TheIconFollowsTheWindowIcon) {
    WindowHarness ui(with_tray());
    QPixmap blue(32, 32);
    blue.fill(Qt::blue);
    ui.window().setWindowIcon(QIcon(blue));
    const QImage shown = ui.window().tray_icon()->icon().pixmap(64, 64).toImage();
    EXPECT_EQ(QColor(shown.pixel(8, 8)), QColor(Qt::blue)); // away from the run-state light
}

TEST(TrayWiring, ShowWindowBringsAHiddenWindowBack) {
    WindowHarness ui(with_tray());
    ui.window().hide();
    choose(ui.window().tray_icon(), QStringLiteral("Show window"));
    EXPECT_TRUE(ui.window().isVisible());

    ui.window().showMinimized();
    choose(ui.window().tray_icon(), QStringLiteral("Show window"));
    EXPECT_FALSE(ui.window().isMinimized());
}

TEST(TrayWiring, QuitClosesTheWindowAndEndsTheRunAsTheCloseButtonDoes) {
    WindowHarness ui(with_tray());
    click(widgets(ui.window()).start_btn);
    ASSERT_TRUE(status_is(ui, "RUNNING"));

    choose(ui.window().tray_icon(), QStringLiteral("Quit"));
    EXPECT_FALSE(ui.window().isVisible());
    ASSERT_TRUE(wait_until([&] { return !ui.window().controller().engine().is_running(); }));
    EXPECT_EQ(ui.window().controller().engine().last_run_end().reason,
              PressivaEngine::EndReason::Stopped);
}

// How a run ends, and where the window is then.
struct EndCase {
    const char* label;
    enum class Window { Visible, Hidden, Minimised } window;
    enum class End { StopKey, PressLimit, StopFromTray } end;
    QString notification; // empty: none
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.label;
}

class TrayNotification : public ::testing::TestWithParam<EndCase> {};

TEST_P(TrayNotification, SaysWhyARunEndedByItselfOutOfSight) {
    const EndCase& c = GetParam();
    TrayHarness harness;
    ControllerHarness& ui = harness.ui;
    TrayIcon* tray = harness.tray();
    ASSERT_TRUE(tray);
    QSignalSpy notified(tray, &TrayIcon::notified);
    // In the form, from where Start hands it to the engine.
    if (c.end == EndCase::End::PressLimit)
        ui.form.settings.max_presses = 2;
    harness.window_out_of_sight = c.window != EndCase::Window::Visible;

    choose(tray, QStringLiteral("Start"));
    // A run limited to two presses may be over before a look at the status sees it running (a
    // busy machine), so there the presses show that it ran.
    if (c.end == EndCase::End::PressLimit)
        ASSERT_TRUE(ui.keyboard().wait_for_presses(2, std::chrono::seconds(5)));
    else
        ASSERT_TRUE(harness.running_is(true));
    if (c.end == EndCase::End::StopKey) {
        ASSERT_TRUE(ui.keyboard().wait_for_presses(1, std::chrono::seconds(5)));
        ui.keyboard().set_held("f12", true);
    } else if (c.end == EndCase::End::StopFromTray) {
        choose(tray, QStringLiteral("Stop"));
    }
    ASSERT_TRUE(harness.running_is(false));
    run_posted_events();

    if (c.notification.isEmpty()) {
        EXPECT_EQ(notified.count(), 0);
    } else {
        ASSERT_EQ(notified.count(), 1);
        EXPECT_EQ(notified.at(0).at(0).toString(), QStringLiteral("Pressiva"));
        EXPECT_EQ(notified.at(0).at(1).toString(), c.notification);
    }
}

using W = EndCase::Window;
using E = EndCase::End;

INSTANTIATE_TEST_SUITE_P(
    Table, TrayNotification,
    ::testing::Values(
        EndCase{"stop_key_hidden", W::Hidden, E::StopKey, "Stop key pressed"},
        EndCase{"limit_minimised", W::Minimised, E::PressLimit, "Run limit reached: 2 presses"},
        EndCase{"limit_hidden", W::Hidden, E::PressLimit, "Run limit reached: 2 presses"},
        EndCase{"stop_key_visible", W::Visible, E::StopKey, ""},
        EndCase{"limit_visible", W::Visible, E::PressLimit, ""},
        EndCase{"stopped_from_tray_hidden", W::Hidden, E::StopFromTray, ""}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace pressiva::ui::testing
