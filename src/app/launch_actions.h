#pragma once

#include "app/command_line.h"
#include "app/launch_request.h"

class QWidget;

namespace pressiva::ui {
class AppController;
}

namespace pressiva::app {

// Where a request comes from: this process's own command line, while the window is being
// opened, or a later launch that handed its command line to this running copy.
enum class RequestOrigin { this_launch, later_launch };

// Acts on a request: selects the profile, then starts, stops or toggles a run (posted to the
// event loop, so that the reply never waits behind a message box). A refusal changes nothing
// and says why in the reply. A plain later launch (no profile, no run command) asks for the
// window (AppController::window_wanted); a profile or a run command leaves it where it is, so
// that the keys keep going to the window that has the focus.
LaunchReply act_on_request(ui::AppController& controller, const LaunchRequest& request,
                           RequestOrigin origin);

// Ends the program as closing `window` does, also while a message box or dialog runs its own
// event loop.
void close_on_request(QWidget& window);

// `text` with every control character written as an escape ("\x1b"): a message can repeat
// what a command line or another process gave it, and none of that may reach the terminal as
// a command.
QString terminal_safe(const QString& text);

// Writes a refusal's line to stderr, or help and version text to stdout; returns the exit
// status that goes with it.
int report(const CommandLine& command_line);
int report(const LaunchReply& reply);

} // namespace pressiva::app
