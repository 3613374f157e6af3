/*
 * Turns the argument list into a CommandLine and has no other effect: nothing is printed and the
 * process does not exit here. The checks run in a fixed order and the first that applies decides
 * the outcome: parse error, help, version, stray argument, repeated profile, conflicting run
 * commands. Only a list that passes them all fills in the launch request.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#ifndef PRESSIVA_VERSION
#error "PRESSIVA_VERSION must come from the build (the project version)"
#endif

namespace pressiva::app {
namespace {

const QString PROGRAM_NAME = QStringLiteral("pressiva");

CommandLine refusal(const QString& reason) {
    CommandLine result;
    result.outcome = CommandLine::Outcome::refuse;
    // Both placeholders are filled in one pass, so a "%2" that the user typed and `reason` repeats
    // stays as it is.
    result.text = QStringLiteral("%1 See %2 --help.").arg(reason, PROGRAM_NAME);
    return result;
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Presses keyboard keys automatically.\n\n"
                       "Only one copy runs per user and data folder: a second launch hands its "
                       "command line to the running copy and exits."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        QStringLiteral("Select the profile <name>, as picking it in the list would."),
        QStringLiteral("name"));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Start a run, as the Start button would."));
    const QCommandLineOption stop(
        QStringLiteral("stop"),
        QStringLiteral("Stop the run of the running copy; without one, do nothing."));
    const QCommandLineOption toggle(
        QStringLiteral("toggle"), QStringLiteral("Stop a run when one is active, else start one."));
    const QCommandLineOption minimized(QStringLiteral("minimized"),
                                       QStringLiteral("Open the window minimised."));
    parser.addOptions({profile, start, stop, toggle, minimized});

    // parse() reports an error through its result, where process() would print it and exit. An
    // error outranks help: an unknown option next to --help is refused.
    if (!parser.parse(arguments)) {
        return refusal(parser.errorText());
    }
    // addHelpOption also knows --help-all (Qt's own options as well): both show the help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Only the file name is shown: "/usr/bin/pressiva" becomes "pressiva".
        const QString program =
            arguments.isEmpty() ? PROGRAM_NAME : QFileInfo(arguments.first()).fileName();
        CommandLine result;
        result.outcome = CommandLine::Outcome::show_help;
        // Without a QCoreApplication the parser cannot know the program's name.
        result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.outcome = CommandLine::Outcome::show_version;
        result.text = QStringLiteral("Pressiva %1\n").arg(QStringLiteral(PRESSIVA_VERSION));
        return result;
    }
    // A bare word is not taken as a profile name: "pressiva work" is refused.
    if (!parser.positionalArguments().isEmpty()) {
        return refusal(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    }
    // value() alone would silently use the last of several names, so the occurrences are counted
    // first.
    if (parser.values(profile).size() > 1) {
        return refusal(QStringLiteral("--profile can be given only once."));
    }
    // Counts the different options, not their occurrences: "--start --start" gives 1 and passes,
    // "--start --stop" gives 2 and is refused.
    const int actions =
        int(parser.isSet(start)) + int(parser.isSet(stop)) + int(parser.isSet(toggle));
    if (actions > 1) {
        return refusal(QStringLiteral("Choose only one of --start, --stop and --toggle."));
    }

    CommandLine result;
    // Without the option the profile stays unset, which differs from an empty name: that one is
    // passed on and looked up.
    if (parser.isSet(profile)) {
        result.request.profile = parser.value(profile);
    }
    if (parser.isSet(start)) {
        result.request.action = RunAction::start;
    } else if (parser.isSet(stop)) {
        result.request.action = RunAction::stop;
    } else if (parser.isSet(toggle)) {
        result.request.action = RunAction::toggle;
    }
    result.request.minimized = parser.isSet(minimized);
    return result;
}

} // namespace pressiva::app
