/*
 * Checks how text typed into the run option fields becomes values, with one table of cases for
 * each kind of field. Whole numbers go through clamp_to, which yields a number for whatever text
 * the tables hold, while parse_run_option_minutes and parse_toggle_key can also refuse their text
 * by throwing a FormError. For a refusal the whole message is compared, so a change of wording in
 * the rules has to be made here as well. Each table row runs as a test of its own, and the PrintTo
 * overloads show its input when it fails.
 */
#include "keyboard/logo_key_label.h"
#include "ui/form_error.h"
#include "ui/form_rules.h"
#include "ui/run_option_rules.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace pressiva::ui {
namespace {

using namespace Qt::StringLiterals;

// A row points at the rule it tests and carries that rule's name as text, since a pointer alone
// would say nothing in a failure message.
struct NumberCase {
    const NumberRule* rule;
    const char* rule_name;
    QString text;
    long long expected;
};

// The quotation marks make blanks at the ends and empty text visible in the output.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.rule_name << "(«" << c.text.toStdString() << "»)";
}

// Shared by two tables: the run limits in Table and the interval settings in IntervalRows.
class RunOptionNumbers : public ::testing::TestWithParam<NumberCase> {};

// Unreadable text gives the default, numbers out of range their nearest bound.
TEST_P(RunOptionNumbers, FallBackToTheDefaultAndClampToTheBounds) {
    EXPECT_EQ(clamp_to(GetParam().text, *GetParam().rule), GetParam().expected);
}

// Expands to two initialisers, the rule's address and its name as a string, so the two cannot
// drift apart: RULE(HOLD_MS) becomes &run_numbers::HOLD_MS, "HOLD_MS". They fill the first two
// fields of NumberCase, whose order must therefore stay.
#define RULE(row) &run_numbers::row, #row

// HOLD_MS shows the difference between default and bound: "abc" gives the default 30, but "0" is a
// readable number and is raised to the lower bound 10. The fraction is dropped, so " 45.9 " gives
// 45. "1e400" is too large for a double and counts as unreadable, giving 30 and not the upper
// bound 60000. An underscore between digits is accepted, so "1_000" is 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, RunOptionNumbers,
    ::testing::Values(
        NumberCase{RULE(HOLD_MS), u"250"_s, 250}, NumberCase{RULE(HOLD_MS), u" 45.9 "_s, 45},
        NumberCase{RULE(HOLD_MS), u""_s, 30}, NumberCase{RULE(HOLD_MS), u"abc"_s, 30},
        NumberCase{RULE(HOLD_MS), u"0"_s, 10}, NumberCase{RULE(HOLD_MS), u"9"_s, 10},
        NumberCase{RULE(HOLD_MS), u"60001"_s, 60000}, NumberCase{RULE(HOLD_MS), u"1e400"_s, 30},
        NumberCase{RULE(MAX_PRESSES), u""_s, 0}, NumberCase{RULE(MAX_PRESSES), u"x"_s, 0},
        NumberCase{RULE(MAX_PRESSES), u"-5"_s, 0}, NumberCase{RULE(MAX_PRESSES), u"1_000"_s, 1000},
        NumberCase{RULE(MAX_PRESSES), u"1000000"_s, 999999},
        NumberCase{RULE(MAX_MINUTES), u""_s, 0}, NumberCase{RULE(MAX_MINUTES), u"nan"_s, 0},
        NumberCase{RULE(MAX_MINUTES), u"90"_s, 90}, NumberCase{RULE(MAX_MINUTES), u"-0.5"_s, 0},
        NumberCase{RULE(MAX_MINUTES), u"1e6"_s, 100000}));

// The interval numbers read by the same rule, each by its own row.
INSTANTIATE_TEST_SUITE_P(IntervalRows, RunOptionNumbers,
                         ::testing::Values(NumberCase{RULE(INTERVAL_FIXED_S), u"abc"_s, 13},
                                           NumberCase{RULE(INTERVAL_FIXED_S), u"0"_s, 1},
                                           NumberCase{RULE(INTERVAL_FIXED_S), u"2000000"_s, 999999},
                                           NumberCase{RULE(INTERVAL_MIN_S), u""_s, 10},
                                           NumberCase{RULE(INTERVAL_MAX_S), u"x"_s, 18},
                                           NumberCase{RULE(SMART_BASE_S), u"inf"_s, 13},
                                           NumberCase{RULE(SMART_JITTER_PCT), u"x"_s, 12},
                                           NumberCase{RULE(SMART_JITTER_PCT), u"-5"_s, 0},
                                           NumberCase{RULE(SMART_JITTER_PCT), u"95"_s, 80}));

#undef RULE

// A row either expects a number and its text in the field, or a refusal, for which the third value
// is not looked at and can be left out.
struct MinutesCase {
    QString text;
    std::optional<double> expected; // nothing: refused
    QString shown = u""_s;          // what the field shows afterwards
};

void PrintTo(const MinutesCase& c, std::ostream* os) {
    *os << "«" << c.text.toStdString() << "»";
}

class RunOptionMinutes : public ::testing::TestWithParam<MinutesCase> {};

// The runtime limit keeps the fraction that the other numbers drop: half a minute is thirty
// seconds, not no limit. Out of range is pulled in, unreadable text refused.
TEST_P(RunOptionMinutes, KeepTheirFractionAndShowWhatIsKept) {
    const MinutesCase& c = GetParam();
    const QString field = u"Stop after M minutes"_s;
    if (!c.expected) {
        try {
            parse_run_option_minutes(c.text, field, run_numbers::MAX_MINUTES);
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const FormError& error) {
            // The message quotes the text without its outer blanks, so " half " appears as 'half',
            // and it names the bounds of the rule passed in.
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      u"Stop after M minutes: '%1' is not a number; enter 0 to 100000."_s.arg(
                          c.text.trimmed()));
        }
        return;
    }
    const double minutes = parse_run_option_minutes(c.text, field, run_numbers::MAX_MINUTES);
    // An exact comparison works here, as the expected values are the doubles nearest to the same
    // decimal text or a bound of the rule.
    EXPECT_EQ(minutes, *c.expected);
    // Checks the way back to the field. For "-0" only this line can notice a kept sign, because
    // -0.0 and 0 compare equal as numbers but the field must show "0".
    EXPECT_EQ(minutes_text(minutes), c.shown);
}

// Empty text is accepted as 0, unlike other text that is not a number. Values beyond a bound are
// moved to it, so "100000.5" becomes 100000 and "-0.5" becomes 0. A decimal comma and a clock time
// are refused rather than read up to the first odd character, which would turn "1:30" into 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RunOptionMinutes,
    ::testing::Values(MinutesCase{u"0.5"_s, 0.5, u"0.5"_s},
                      MinutesCase{u" .25 "_s, 0.25, u"0.25"_s},
                      MinutesCase{u"1.5e1"_s, 15, u"15"_s}, MinutesCase{u"90"_s, 90, u"90"_s},
                      MinutesCase{u"0.0001"_s, 0.0001, u"0.0001"_s}, MinutesCase{u""_s, 0, u"0"_s},
                      MinutesCase{u"-0.5"_s, 0, u"0"_s}, MinutesCase{u"-0"_s, 0, u"0"_s},
                      MinutesCase{u"1e6"_s, 100000, u"100000"_s},
                      MinutesCase{u"100000.5"_s, 100000, u"100000"_s},
                      MinutesCase{u"1:30"_s, std::nullopt}, MinutesCase{u"0,5"_s, std::nullopt},
                      MinutesCase{u" half "_s, std::nullopt}, MinutesCase{u"nan"_s, std::nullopt}));

// The messages name the logo key by this label, so the expected texts are built from it instead of
// spelling out one name.
const std::string LOGO_KEY(keyboard::logo_key_label());
// The usual hint at the end of a refusal. The Examples table covers the two cases where it
// differs: refusing f6 suggests f7, and refusing ctrl+shift+s suggests ctrl+alt+s.
const std::string EXAMPLE = "Example: f6 or ctrl+shift+s";

// The toggle key is judged against the stop key and the keys that the run presses. An expected
// empty string means that the field may stay empty, which is not the same as nothing, a refusal.
struct HotkeyCase {
    QString text;
    QString stop_key;
    std::vector<std::string> keys;
    std::optional<QString> expected; // nothing: refused
    std::string message = "";        // the refusal's message
};

void PrintTo(const HotkeyCase& c, std::ostream* os) {
    *os << "«" << c.text.toStdString() << "» with stop key «" << c.stop_key.toStdString() << "»";
}

class ToggleKey : public ::testing::TestWithParam<HotkeyCase> {};

TEST_P(ToggleKey, IsTrimmedLowerCasedOrRefused) {
    const HotkeyCase& c = GetParam();
    if (c.expected) {
        // The result is the typed text trimmed and lower-cased, not a canonical spelling: "left
        // alt + page up" keeps its inner blanks.
        EXPECT_EQ(parse_toggle_key(c.text, c.stop_key, c.keys), *c.expected);
        return;
    }
    try {
        parse_toggle_key(c.text, c.stop_key, c.keys);
        // FAIL leaves the test body at once, and is reached only when the hotkey was accepted.
        FAIL() << "accepted";
    } catch (const FormError& error) {
        // Comparing with a std::string compares the characters, not the pointer that what()
        // returns.
        EXPECT_EQ(error.what(), c.message);
    }
}

// The stop key is compared by the keys it means, not by its spelling: "ctrl + f12" equals
// "ctrl+f12" and "escape" equals "esc". The modifiers count as well, so f12 and ctrl+f12 can stand
// side by side as start and stop keys. With the keys "a" and "f5", the hotkey f5 is refused
// because of the second one, and the message names that one. Blanks include the wide U+3000, so a
// field holding only such characters counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Table, ToggleKey,
    ::testing::Values(
        HotkeyCase{u""_s, u"f12"_s, {"e"}, u""_s},
        HotkeyCase{u" \t\u3000"_s, u"f12"_s, {"e"}, u""_s},
        HotkeyCase{u" F6 "_s, u"f12"_s, {"e"}, u"f6"_s},
        HotkeyCase{u"Ctrl+Shift+S"_s, u"f12"_s, {"e"}, u"ctrl+shift+s"_s},
        HotkeyCase{u"left alt + page up"_s, u"f12"_s, {"e"}, u"left alt + page up"_s},
        HotkeyCase{u"ctrl+f12"_s, u"f12"_s, {"e"}, u"ctrl+f12"_s},
        HotkeyCase{u"f12"_s, u"ctrl+f12"_s, {"e"}, u"f12"_s},
        HotkeyCase{u"F12"_s,
                   u"f12"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'f12' is the stop key; choose another. Example: f6 or "
                   "ctrl+shift+s"},
        HotkeyCase{u"ctrl + f12"_s,
                   u"ctrl+f12"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'ctrl + f12' is the stop key; choose another. Example: "
                   "f6 or ctrl+shift+s"},
        HotkeyCase{u"escape"_s,
                   u"esc"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'escape' is the stop key; choose another. Example: f6 or "
                   "ctrl+shift+s"},
        HotkeyCase{u"f99"_s,
                   u"f12"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'f99' cannot be used: Unknown key name 'f99'. Example: f6 "
                   "or ctrl+shift+s"},
        HotkeyCase{u"ctrl+shift"_s,
                   u"f12"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'ctrl+shift' cannot be used: a hotkey needs a key besides "
                   "Shift, Ctrl, Alt and " +
                       LOGO_KEY + ". Example: f6 or ctrl+shift+s"},
        HotkeyCase{u"f5"_s,
                   u"f12"_s,
                   {"a", "f5"},
                   std::nullopt,
                   "Start/stop hotkey 'f5' is one of the keys ('f5'); a run would stop itself. "
                   "Choose another. Example: f6 or ctrl+shift+s"},
        // The same keys in another spelling, and the left or right modifier alike.
        HotkeyCase{u"Ctrl+F5"_s,
                   u"f12"_s,
                   {"left ctrl + f5"},
                   std::nullopt,
                   "Start/stop hotkey 'ctrl+f5' is one of the keys ('left ctrl + f5'); a run "
                   "would stop itself. Choose another. Example: f6 or ctrl+shift+s"},
        // A key pressed after the hotkey's modifiers sends it, whatever comes after it.
        HotkeyCase{u"ctrl+f5"_s,
                   u"f12"_s,
                   {"ctrl+f5+a"},
                   std::nullopt,
                   "Start/stop hotkey 'ctrl+f5' is one of the keys ('ctrl+f5+a'); a run would "
                   "stop itself. Choose another. Example: f6 or ctrl+shift+s"},
        // The key alone or with other modifiers does not.
        HotkeyCase{
            u"ctrl+f5"_s, u"f12"_s, {"f5", "shift+f5", "ctrl+alt+f5", "f5+ctrl"}, u"ctrl+f5"_s},
        HotkeyCase{u"a+b"_s,
                   u"f12"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'a+b' cannot be used: a hotkey holds at most one key "
                   "besides Shift, Ctrl, Alt and " +
                       LOGO_KEY + ". Example: f6 or ctrl+shift+s"}));

// A key that types a character, alone or with Shift, would be taken from every program.
std::string takes_typing(const std::string& hotkey, const std::string& example = EXAMPLE) {
    // The hotkey is given as the message shows it, already lower-cased: the row that types "A"
    // passes "a".
    return "Start/stop hotkey '" + hotkey +
           "' types a character, so every program would lose that key; use a function key or "
           "a combination with Ctrl, Alt or " +
           LOGO_KEY + ". " + example;
}

// Shift does not rescue a typing key, so "shift+1" is refused like "a", and space and the numpad
// digits count as typing too. Ctrl, Alt or the logo key makes the same letters acceptable, also
// together with Shift as in "alt+shift+a". Keys that type no character, such as pause, insert and
// the function keys, need no modifier.
INSTANTIATE_TEST_SUITE_P(
    TypingKeys, ToggleKey,
    ::testing::Values(
        HotkeyCase{u"A"_s, u"f12"_s, {"e"}, std::nullopt, takes_typing("a")},
        HotkeyCase{u"shift+1"_s, u"f12"_s, {"e"}, std::nullopt, takes_typing("shift+1")},
        HotkeyCase{u"space"_s, u"f12"_s, {"e"}, std::nullopt, takes_typing("space")},
        HotkeyCase{u"numpad 5"_s, u"f12"_s, {"e"}, std::nullopt, takes_typing("numpad 5")},
        HotkeyCase{u"ctrl+s"_s, u"f12"_s, {"e"}, u"ctrl+s"_s},
        HotkeyCase{u"alt+shift+a"_s, u"f12"_s, {"e"}, u"alt+shift+a"_s},
        HotkeyCase{u"windows+a"_s, u"f12"_s, {"e"}, u"windows+a"_s},
        HotkeyCase{u"pause"_s, u"f12"_s, {"e"}, u"pause"_s},
        HotkeyCase{u"shift+f6"_s, u"f12"_s, {"e"}, u"shift+f6"_s},
        HotkeyCase{u"insert"_s, u"f12"_s, {"e"}, u"insert"_s}));

// The example never suggests the hotkey it refuses.
INSTANTIATE_TEST_SUITE_P(
    Examples, ToggleKey,
    ::testing::Values(
        HotkeyCase{u"f6"_s,
                   u"f6"_s,
                   {"e"},
                   std::nullopt,
                   "Start/stop hotkey 'f6' is the stop key; choose another. Example: f7 or "
                   "ctrl+shift+s"},
        HotkeyCase{u"ctrl+shift+s"_s,
                   u"f12"_s,
                   {"ctrl+shift+s"},
                   std::nullopt,
                   "Start/stop hotkey 'ctrl+shift+s' is one of the keys ('ctrl+shift+s'); a run "
                   "would stop itself. Choose another. Example: f6 or ctrl+alt+s"}));

} // namespace
} // namespace pressiva::ui
