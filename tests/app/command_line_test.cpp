// Reading the command line, and the one-line form in which a request travels to the running
// copy and its reply comes back.

#include "app/command_line.h"
#include "app/launch_actions.h"
#include "app/launch_request.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace pressiva::app {
namespace {

using Outcome = CommandLine::Outcome;

struct ParseCase {
    const char* label;
    QStringList arguments; // without the program
    Outcome outcome;
    LaunchRequest request;   // for Outcome::launch
    const char* text_starts; // for the other outcomes: how `text` begins
};

// GoogleTest finds this overload through the namespace of ParseCase, so it has to stay there.
// Failure messages then name the row by its label instead of dumping its bytes.
void PrintTo(const ParseCase& parse_case, std::ostream* out) {
    *out << parse_case.label;
}

// An empty `profile` optional means that no profile was given, while an optional holding an empty
// string means that an empty name was. The rows "stop" and "empty profile name" rely on the two
// comparing as different.
LaunchRequest request_of(std::optional<QString> profile, RunAction action, bool minimized) {
    return {std::move(profile), action, minimized};
}

// Launch rows compare the whole request, so an option that also changed an unrelated field would
// fail its row. The text of the other rows is only a prefix, which lets the help row name the
// usage line without repeating the option list.
const ParseCase PARSE_CASES[] = {
    {"nothing", {}, Outcome::launch, {}, ""},
    {"profile",
     {"--profile", "Work"},
     Outcome::launch,
     request_of("Work", RunAction::none, false),
     ""},
    {"profile with =",
     {"--profile=Über Spiel"},
     Outcome::launch,
     request_of(QStringLiteral("Über Spiel"), RunAction::none, false),
     ""},
    {"empty profile name",
     {"--profile", ""},
     Outcome::launch,
     request_of(QString(), RunAction::none, false),
     ""},
    {"start with profile",
     {"--start", "--profile", "Work"},
     Outcome::launch,
     request_of("Work", RunAction::start, false),
     ""},
    {"stop", {"--stop"}, Outcome::launch, request_of(std::nullopt, RunAction::stop, false), ""},
    {"toggle minimised",
     {"--toggle", "--minimized"},
     Outcome::launch,
     request_of(std::nullopt, RunAction::toggle, true),
     ""},
    {"help", {"--help"}, Outcome::show_help, {}, "Usage: pressiva [options]"},
    {"help wins over the rest", {"--start", "-h"}, Outcome::show_help, {}, "Usage: pressiva"},
    {"version", {"--version"}, Outcome::show_version, {}, "Pressiva " PRESSIVA_VERSION "\n"},
    {"unknown option",
     {"--bogus"},
     Outcome::refuse,
     {},
     "Unknown option 'bogus'. See pressiva --help."},
    {"profile without a name",
     {"--profile"},
     Outcome::refuse,
     {},
     "Missing value after '--profile'. See pressiva --help."},
    {"two run commands",
     {"--start", "--stop"},
     Outcome::refuse,
     {},
     "Choose only one of --start, --stop and --toggle. See pressiva --help."},
    {"two profiles",
     {"--profile", "A", "--profile", "B"},
     Outcome::refuse,
     {},
     "--profile can be given only once. See pressiva --help."},
    {"stray argument",
     {"Work"},
     Outcome::refuse,
     {},
     "Unexpected argument 'Work'. See pressiva --help."},
};

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLine, GivesTheOutcomeAndRequest) {
    const ParseCase& parse_case = GetParam();
    // The rows leave out the program, so its path is put in front here, in the place where argv
    // has it.
    const CommandLine result =
        parse_command_line(QStringList{QStringLiteral("/usr/bin/pressiva")} + parse_case.arguments);
    // Stops the row at a wrong outcome, since the checks below choose what to inspect by the
    // expected one. The text is printed because a refusal explains itself there.
    ASSERT_EQ(result.outcome, parse_case.outcome) << result.text.toStdString();
    if (parse_case.outcome == Outcome::launch) {
        EXPECT_EQ(result.request, parse_case.request);
        return;
    }
    EXPECT_TRUE(result.text.startsWith(QString::fromUtf8(parse_case.text_starts)))
        << result.text.toStdString();
    // The rule is limited to refusals: the expected version text itself contains a line break.
    if (parse_case.outcome == Outcome::refuse) {
        EXPECT_FALSE(result.text.contains(QLatin1Char('\n'))) << "a refusal is one line";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLine, ::testing::ValuesIn(PARSE_CASES));

TEST(ParseCommandLineHelp, NamesEveryOption) {
    const QString help =
        parse_command_line({QStringLiteral("pressiva"), QStringLiteral("--help")}).text;
    // The spellings are searched for anywhere in the help, so its order and wording may change
    // freely. The list is kept by hand, and a new option is covered only once it is added here.
    for (const char* option : {"--profile <name>", "--start", "--stop", "--toggle", "--minimized",
                               "--version", "--help"}) {
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    }
}

TEST(LaunchWire, RequestsAndRepliesSurviveTheTrip) {
    // The requests cover a default one, a name with quotes, a line break and non-ASCII letters, an
    // empty name, and a plain one. The empty name must come back as a name, not as a missing
    // profile.
    for (const LaunchRequest& request :
         {LaunchRequest{},
          request_of(QStringLiteral("Ünï \"quoted\"\nline"), RunAction::toggle, true),
          request_of(QString(), RunAction::stop, false),
          request_of("Work", RunAction::start, false)}) {
        const QByteArray line = encode_request(request);
        EXPECT_TRUE(line.endsWith('\n'));
        // Together with the check above, this shows that the only line break is the one that ends
        // the message, so the break inside the name has to travel in escaped form.
        EXPECT_EQ(line.count('\n'), 1) << "one line, whatever the name holds";
        EXPECT_EQ(decode_request(line), request);
    }
    const LaunchReply reply{EXIT_USAGE, QStringLiteral("No profile named 'X'.")};
    // Compares the decoded reply as a whole, so a lost status fails as surely as a lost message.
    EXPECT_EQ(decode_reply(encode_reply(reply)), reply);
}

struct TerminalCase {
    QString text;
    QString printed;
};

// Prints the expected text, in which control characters are already escaped, so the description of
// a row puts no raw ones on the terminal.
void PrintTo(const TerminalCase& c, std::ostream* out) {
    *out << c.printed.toStdString();
}

class TerminalSafe : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalSafe, WritesControlCharactersAsEscapesAndKeepsTheRest) {
    EXPECT_EQ(terminal_safe(GetParam().text), GetParam().printed);
}

// The doubled backslashes make the expected text hold the four characters \x1b where the input
// holds the single character 0x1b. Escapes have two lower-case hex digits, so a tab becomes \x09.
// The last row guards the other side: U+00A0 comes directly after the C1 range, which ends at
// U+009F, and must stay unchanged, as must letters and emoji.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalSafe,
    ::testing::Values(
        TerminalCase{QStringLiteral("No profile named 'Work'."),
                     QStringLiteral("No profile named 'Work'.")},
        TerminalCase{QStringLiteral("\x1b[2J\x1b]0;title\a"),
                     QStringLiteral("\\x1b[2J\\x1b]0;title\\x07")},
        TerminalCase{QStringLiteral("a\tb\r\nc\x7f"), QStringLiteral("a\\x09b\\x0d\\x0ac\\x7f")},
        TerminalCase{QString(QChar(0)) + QChar(0x9b) + QStringLiteral("2J"),
                     QStringLiteral("\\x00\\x9b2J")}, // NUL; CSI of the C1 set
        TerminalCase{QStringLiteral("Über ✓ 😀 \u00a0"), QStringLiteral("Über ✓ 😀 \u00a0")}));

// The lines fail at different depths: no text, text that is not JSON, JSON that is not an object,
// an unknown action, and a profile of the wrong type. In the last one the action is valid, so a
// single bad field must sink the whole request rather than be dropped.
TEST(LaunchWire, GarbageIsNoRequest) {
    for (const char* line : {"", "not json\n", "[]\n", "{\"action\": \"explode\"}\n",
                             "{\"action\": \"start\", \"profile\": 5}\n"}) {
        EXPECT_EQ(decode_request(line), std::nullopt) << line;
    }
    // A readable message does not make up for a missing status: the reply is refused as a whole.
    EXPECT_EQ(decode_reply("{\"message\": \"no status\"}\n"), std::nullopt);
}

} // namespace
} // namespace pressiva::app
