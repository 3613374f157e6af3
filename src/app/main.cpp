// Pressiva: presses keyboard keys automatically. The command line is read in app/command_line.

#include "app/close_requests.h"
#include "app/command_line.h"
#include "app/dpi_awareness.h"
#include "app/launch_actions.h"
#include "app/process_setup.h"
#include "app/single_instance.h"
#include "app/startup/after_first_frame.h"
#include "app/startup/display_start_guard.h"
#include "app/startup/window_destroyed_watch.h"
#include "storage/app_paths.h"
#include "ui/app_ui.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace pressiva;

// How long a launch waits for a copy that holds the lock but does not answer yet (it may
// still be opening its window).
constexpr std::chrono::milliseconds RUNNING_COPY_PATIENCE(10000);

int start_failure(const std::exception& error) {
    std::fprintf(stderr, "Pressiva could not start: %s\n", error.what());
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    app::set_up_process();
    const app::CommandLine command_line =
        app::parse_command_line(app::process_arguments(argc, argv));
    if (command_line.outcome != app::CommandLine::Outcome::launch)
        return app::report(command_line);
    const app::LaunchRequest& request = command_line.request;
    std::optional<app::startup::DisplayStartGuard> display_guard(std::in_place);
    QApplication application(argc, argv);
    display_guard.reset(); // the toolkit has reached the display
    QApplication::setApplicationName(QStringLiteral("Pressiva"));
    // The desktop entry's name: Wayland's app id, so that docks group the window under it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRESSIVA_APP_ID));
    app::declare_dpi_awareness();

    // One copy per user and data folder: a later launch hands its request to the running copy.
    app::InstanceClaim instance;
    try {
        instance = app::claim_instance(app::instance_address(storage::locate_app_dir()), request,
                                       RUNNING_COPY_PATIENCE);
    } catch (const std::exception& error) {
        return start_failure(error);
    }
    if (!instance.primary)
        return app::report(*instance.reply);
    if (request.action == app::RunAction::stop)
        return app::EXIT_OK; // no copy runs, so no run to stop

    std::unique_ptr<ui::AppUI> window;
    try {
        window = std::make_unique<ui::AppUI>(ui::AppUIDeps{});
    } catch (const std::exception& error) {
        return start_failure(error);
    }
    // Its icon and the tray icon wait for the first frame.
    app::startup::finish_after_first_frame(*window);
    app::CloseRequests close_requests;
    QObject::connect(&close_requests, &app::CloseRequests::close_requested, window.get(),
                     [&window] { app::close_on_request(*window); });
    // A window destroyed by another program cannot come back: the program ends, and its run.
    app::startup::WindowDestroyedWatch destroyed_watch(*window);
    QObject::connect(&destroyed_watch,
                     &app::startup::WindowDestroyedWatch::destroyed_by_another_program,
                     window.get(), [&window] { app::close_on_request(*window); });
    QString listen_error;
    if (!instance.primary->listen(
            [&window](const app::LaunchRequest& later) {
                return app::act_on_request(window->controller(), later,
                                           app::RequestOrigin::later_launch);
            },
            &listen_error))
        std::fprintf(stderr, "pressiva: later launches cannot reach this copy: %s\n",
                     qPrintable(listen_error));

    const int launch_status = app::report(
        app::act_on_request(window->controller(), request, app::RequestOrigin::this_launch));
    if (request.minimized)
        window->showMinimized();
    else
        window->show();
    const int status = QApplication::exec();
    // Closing hid the window and ended the loop; destroying it now stops and joins a worker
    // that is still finishing, so no key stays held when the process ends.
    window.reset();
    return launch_status != app::EXIT_OK ? launch_status : status;
}
