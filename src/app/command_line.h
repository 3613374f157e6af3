#pragma once

#include "app/launch_request.h"

#include <QString>
#include <QStringList>

namespace pressiva::app {

// Exit statuses of the program.
inline constexpr int EXIT_OK = 0;
// A running copy could not do what was asked (for example another profile during a run).
inline constexpr int EXIT_REFUSED = 1;
// The command line is wrong, or names a profile that does not exist.
inline constexpr int EXIT_USAGE = 2;

// What the command line asks for, once read.
struct CommandLine {
    enum class Outcome {
        launch,       // act on `request`
        show_help,    // print `text` to stdout, exit 0
        show_version, // print `text` to stdout, exit 0
        refuse,       // print `text` (one line, no program name) to stderr, exit EXIT_USAGE
    };
    Outcome outcome = Outcome::launch;
    LaunchRequest request;
    QString text;
};

// Reads the arguments (the first one is the program) with QCommandLineParser. Needs no
// QCoreApplication, so help, version and refusals work without a display.
CommandLine parse_command_line(const QStringList& arguments);

// The arguments of this process as text: on Windows from the wide command line, elsewhere
// decoded from the locale's encoding.
QStringList process_arguments(int argc, char* argv[]);

} // namespace pressiva::app
