#include "app/launch_actions.h"

#include "ui/app_controller.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace pressiva::app {
namespace {

void print_refusal(const QString& message) {
    std::fprintf(stderr, "pressiva: %s\n", terminal_safe(message).toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

LaunchReply act_on_request(ui::AppController& controller, const LaunchRequest& request,
                           RequestOrigin origin) {
    const bool running = controller.is_running();
    if (request.profile) {
        const QString& name = *request.profile;
        if (!controller.has_profile(name)) {
            return unknown_profile_reply(name);
        }
        // The profile list is locked during a run; a request cannot go around that.
        if (running && name != controller.active_profile_name()) {
            return {EXIT_REFUSED, QStringLiteral("A run is active; stop it before choosing "
                                                 "the profile '%1'.")
                                      .arg(name)};
        }
        if (!running) {
            if (const QString failure = controller.select_profile(name); !failure.isEmpty()) {
                return {EXIT_REFUSED, QStringLiteral("The profile '%1' could not be selected: %2")
                                          .arg(name, failure)};
            }
        }
    }
    ui::AppController* const target = &controller;
    switch (request.action) {
    case RunAction::start:
        QTimer::singleShot(0, target, [target] { target->on_start(); });
        break;
    case RunAction::stop:
        target->on_stop();
        break;
    case RunAction::toggle:
        QTimer::singleShot(0, target, [target] { target->toggle_run(); });
        break;
    case RunAction::none:
        // Only a plain second launch asks for the window. A profile named on the command line
        // is picked as in the list, and the focus stays with the program the keys are for.
        if (origin == RequestOrigin::later_launch && !request.minimized && !request.profile) {
            controller.request_window();
        }
        break;
    }
    return {};
}

QString terminal_safe(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            safe += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            safe += c;
        }
    }
    return safe;
}

void close_on_request(QWidget& window) {
    window.close(); // on_close stops a run; the engine releases a held key as it ends
    // Leaves every event loop, nested ones of open message boxes too.
    QCoreApplication::exit(EXIT_OK);
}

int report(const CommandLine& command_line) {
    switch (command_line.outcome) {
    case CommandLine::Outcome::show_help:
    case CommandLine::Outcome::show_version:
        std::fputs(command_line.text.toLocal8Bit().constData(), stdout);
        return EXIT_OK;
    case CommandLine::Outcome::refuse:
        print_refusal(command_line.text);
        return EXIT_USAGE;
    case CommandLine::Outcome::launch:
        break;
    }
    return EXIT_OK;
}

int report(const LaunchReply& reply) {
    if (!reply.message.isEmpty()) {
        print_refusal(reply.message);
    }
    return reply.exit_status;
}

} // namespace pressiva::app
