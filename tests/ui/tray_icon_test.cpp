/*
 * Checks the tray icon by itself, with no controller or window behind it. The tests push a profile
 * name, run state, press count or profile list in through the setters, then read back the tooltip,
 * the drawn icon and the menu entries. In the other direction they trigger menu entries and count
 * the signals that come out. The small helpers find entries by their visible text, so a changed
 * label fails these tests too.
 */
#include "ui/tray_icon.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pressiva::ui {
namespace {

using RunState = TrayIcon::RunState;

// A separator is an action without text, so it appears in the list as an empty string.
QStringList action_texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    return texts;
}

// Gives the first entry with exactly this text. A missing one marks the test as failed and gives
// null, but does not end the test.
QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

QMenu* profiles_menu(TrayIcon& tray) {
    QAction* entry = action_named(tray.menu(), QStringLiteral("Profiles"));
    return entry ? entry->menu() : nullptr;
}

// A red square stands for the window's icon.
QIcon window_icon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(TrayIcon, TooltipNamesProfileStateAndPresses) {
    TrayIcon tray(window_icon());
    tray.set_profile_name(QStringLiteral("Work"));
    EXPECT_EQ(tray.tooltip(), QStringLiteral("Pressiva: Work (stopped)\nPresses: 0"));
    tray.set_run_state(RunState::Running);
    tray.set_press_count(1234);
    EXPECT_EQ(tray.tooltip(), QStringLiteral("Pressiva: Work (running)\nPresses: 1234"));
}

TEST(TrayIcon, LooksDifferWithTheRunStateAndKeepTheWindowIcon) {
    TrayIcon tray(window_icon());
    // Rendered to an image because icons cannot be compared by value, while images compare pixel
    // by pixel.
    const QImage stopped = tray.icon().pixmap(64, 64).toImage();
    tray.set_run_state(RunState::Running);
    const QImage running = tray.icon().pixmap(64, 64).toImage();
    tray.set_run_state(RunState::Stopped);
    EXPECT_EQ(tray.icon().pixmap(64, 64).toImage(), stopped);

    EXPECT_EQ(QColor(stopped.pixel(8, 8)), QColor(Qt::red)); // away from the light
    // The run-state light sits at the lower right: 64 - 15 = 49, so the sample is taken at (49,
    // 49). The sample at (8, 8) lies in the opposite corner, where the window icon shows through.
    const QPoint light(64 - 15, 64 - 15);
    EXPECT_EQ(QColor(running.pixel(light)), QColor(0x1f, 0x8b, 0x4c));
    EXPECT_EQ(QColor(stopped.pixel(light)), QColor(0x8a, 0x8c, 0x92));
}

struct MenuCase {
    RunState state;
    const char* entry;
    // A pointer to the signal the entry must emit, so that one test body serves every row.
    void (TrayIcon::*signal)();
};

class TrayMenu : public testing::TestWithParam<MenuCase> {};

// Every command is in the menu; Start and Stop share the first entry, which follows the run.
TEST_P(TrayMenu, EntryEmitsItsRequest) {
    TrayIcon tray(window_icon());
    tray.set_run_state(GetParam().state);
    EXPECT_EQ(action_texts(tray.menu()),
              (QStringList{GetParam().state == RunState::Running ? "Stop" : "Start", "Profiles", "",
                           "Show window", "Quit"}));
    // Watches the same signal as one of the four spies below. For Quit the sum is 0 + 0 + 0 + 1,
    // so a total of 1 shows that no other request went out with it.
    QSignalSpy expected(&tray, GetParam().signal);
    QSignalSpy started(&tray, &TrayIcon::start_requested);
    QSignalSpy stopped(&tray, &TrayIcon::stop_requested);
    QSignalSpy shown(&tray, &TrayIcon::show_window_requested);
    QSignalSpy quit(&tray, &TrayIcon::quit_requested);
    action_named(tray.menu(), QString::fromUtf8(GetParam().entry))->trigger();
    EXPECT_EQ(expected.count(), 1);
    EXPECT_EQ(started.count() + stopped.count() + shown.count() + quit.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrayMenu,
    testing::Values(MenuCase{RunState::Stopped, "Start", &TrayIcon::start_requested},
                    MenuCase{RunState::Running, "Stop", &TrayIcon::stop_requested},
                    MenuCase{RunState::Running, "Show window", &TrayIcon::show_window_requested},
                    MenuCase{RunState::Stopped, "Quit", &TrayIcon::quit_requested}));

TEST(TrayIcon, ProfilesMenuListsTheProfilesAndPicksOne) {
    TrayIcon tray(window_icon());
    tray.set_profiles({"Default", "Work"}, "Work");
    // Fetched before the second set_profiles() and used after it, so the submenu must be refilled
    // in place and not replaced.
    QMenu* profiles = profiles_menu(tray);
    ASSERT_TRUE(profiles);
    tray.set_profiles({"Alpha", "Default", "Work"}, "Default");
    EXPECT_EQ(action_texts(profiles), (QStringList{"Alpha", "Default", "Work"}));
    EXPECT_TRUE(action_named(profiles, "Default")->isChecked());
    EXPECT_FALSE(action_named(profiles, "Work")->isChecked());

    QSignalSpy chosen(&tray, &TrayIcon::profile_chosen);
    action_named(profiles, "Alpha")->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("Alpha"));
    // The mark has moved with the click alone, without another set_profiles() call.
    EXPECT_TRUE(action_named(profiles, "Alpha")->isChecked());
    EXPECT_FALSE(action_named(profiles, "Default")->isChecked());
}

} // namespace
} // namespace pressiva::ui
