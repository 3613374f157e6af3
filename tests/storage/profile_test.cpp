/*
 * Checks how a profile record is read from JSON by from_dict and written back by to_dict. Table
 * rows pair a JSON text with a small edit of the default record, or with the exact text of a
 * refusal, and one parameterized test body runs each table. Another table covers the options that
 * to_dict leaves out at their defaults, and the last test joins both directions by comparing
 * records after a round trip. The tests share no state, so their order does not matter. The
 * PrintTo overloads make GoogleTest print records and cases readably when a check fails.
 */
#include "storage/profile.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace pressiva::storage {

// Readable failure output for records.
void PrintTo(const Profile& p, std::ostream* os) {
    const RunSettings& s = p.settings;
    *os << "{name=" << p.name.toStdString() << " keys=[";
    // The key is taken by reference because the separator check compares addresses, and a copy
    // would never be the last element itself. Addresses also stay right where texts repeat: {"a",
    // "a"} prints as a|a. An empty list prints as [], since back() is then never called.
    for (const std::string& key : s.keys) {
        *os << key << (&key == &s.keys.back() ? "" : "|");
    }
    *os << "] stop_key=" << s.stop_key << " interval_mode=" << s.interval_mode.text() << " "
        << s.interval_fixed << "/" << s.interval_min << "/" << s.interval_max << "/" << s.smart_base
        << "/" << s.smart_jitter_pct << " auto_start=" << p.auto_start << " hold_ms=" << s.hold_ms
        << " max_presses=" << s.max_presses << " max_minutes=" << s.max_minutes
        << " toggle_key=" << p.toggle_key.toStdString() << "}";
}

namespace {

using namespace Qt::StringLiterals;

// The record from_dict gives for an object without members.
Profile default_record() {
    // A plain Profile starts with an empty key list, but from_dict puts a single "e" in its place.
    // Without the key added here, even the row for {} would fail.
    Profile p;
    p.settings.keys = {"e"};
    return p;
}

// One accepted document. The row states only how the result differs from default_record(), so an
// empty lambda claims that the input leaves the defaults untouched.
struct FromDictCase {
    const char* input;
    // Edits a fresh default record in place. A changed default therefore needs no edit in rows
    // that do not touch that field.
    std::function<void(Profile&)> expected_change;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type. Without it a failing row would be shown as raw bytes, because a std::function
// cannot be printed.
void PrintTo(const FromDictCase& c, std::ostream* os) {
    *os << c.input;
}

class FromDictConverts : public ::testing::TestWithParam<FromDictCase> {};

// The whole record is compared, not just the member under test, so a conversion that also disturbs
// another field fails too. An exception from from_dict fails the row as well, since nothing here
// catches it.
TEST_P(FromDictConverts, MembersIntoFields) {
    Profile expected = default_record();
    GetParam().expected_change(expected);
    EXPECT_EQ(Profile::from_dict(Json::parse(GetParam().input)), expected);
}

// Real numbers lose their fraction towards zero: 13.7 gives 13, -2.5 gives -2 and 0.9 gives 0.
// Texts may hold a plus sign and surrounding white space, Unicode spaces included. Names and key
// names given as other JSON types become their compact JSON text, so [1, "a", {}] turns into
// [1,"a",{}]. The truth test looks at the JSON value and not at its meaning: the texts "false" and
// "0" are both true, while 0, 0.0, null and empty containers are false.
INSTANTIATE_TEST_SUITE_P(Table, FromDictConverts,
                         ::
                             testing::
                                 Values(FromDictCase{R"({})", [](Profile&) {}},
                                        FromDictCase{R"({"unknown": 1, "more": {"x": []}})",
                                                     [](Profile&) {}},
                                        // Text conversion.
                                        FromDictCase{R"({"name": ""})",
                                                     [](Profile& p) { p.name = ""; }},
                                        FromDictCase{R"({"name": "Über"})",
                                                     [](Profile& p) { p.name = u"Über"_s; }},
                                        FromDictCase{R"({"name": 12})",
                                                     [](Profile& p) { p.name = "12"; }},
                                        FromDictCase{R"({"name": -3})",
                                                     [](Profile& p) { p.name = "-3"; }},
                                        FromDictCase{R"({"name": 1.5})",
                                                     [](Profile& p) { p.name = "1.5"; }},
                                        FromDictCase{R"({"name": true})",
                                                     [](Profile& p) { p.name = "true"; }},
                                        FromDictCase{R"({"name": null})",
                                                     [](Profile& p) { p.name = "null"; }},
                                        FromDictCase{R"({"name": [1, "a", {}]})",
                                                     [](Profile& p) { p.name = R"([1,"a",{}])"; }},
                                        FromDictCase{R"({"stop_key": ""})",
                                                     [](Profile& p) { p.settings.stop_key = ""; }},
                                        FromDictCase{
                                            R"({"stop_key": " F12 "})",
                                            [](Profile& p) { p.settings.stop_key = " f12 "; }},
                                        FromDictCase{
                                            R"({"stop_key": "ÄÖ"})",
                                            [](Profile& p) { p.settings.stop_key = "äö"; }},
                                        FromDictCase{
                                            R"({"stop_key": 12})",
                                            [](Profile& p) { p.settings.stop_key = "12"; }},
                                        FromDictCase{R"({"interval_mode": "Random"})",
                                                     [](Profile& p) {
                                                         // Mode names are matched with their case, unlike
                                                         // stop_key, which is lower-cased. The expected value
                                                         // is built from the same stored text, because
                                                         // "Random" with a capital is not the random mode.
                                                         p.settings.interval_mode =
                                                             IntervalModeSetting::from_stored_text(
                                                                 "Random");
                                                     }},
                                        FromDictCase{R"({"interval_mode": " smart "})",
                                                     [](Profile& p) {
                                                         // Surrounding spaces are part of the stored text and
                                                         // are not trimmed, so this is not the plain "smart"
                                                         // setting either.
                                                         p.settings.interval_mode =
                                                             IntervalModeSetting::from_stored_text(
                                                                 " smart ");
                                                     }},
                                        // Keys.
                                        FromDictCase{R"({"keys": null})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": []})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": ""})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": false})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": 0})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": 0.0})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": {}})", [](Profile&) {}},
                                        FromDictCase{R"({"keys": "ab"})",
                                                     [](Profile& p) {
                                                         // A text in place of the list is split into one key
                                                         // per character, so "ab" means the two keys a and b
                                                         // and not one key named ab.
                                                         p.settings.keys = {"a", "b"};
                                                     }},
                                        FromDictCase{R"({"keys": "x😀"})",
                                                     [](Profile& p) {
                                                         // The split goes by code point. The emoji takes four
                                                         // bytes in UTF-8 and two units in UTF-16, yet it
                                                         // must come out as one key; a split by bytes would
                                                         // give five broken keys for this text.
                                                         p.settings.keys = {"x", "😀"};
                                                     }},
                                        FromDictCase{R"({"keys": [" E ", ""]})",
                                                     [](Profile& p) {
                                                         // Items of a list are taken exactly as written, with
                                                         // no trimming, lower-casing or dropping. Only a list
                                                         // without items falls back to the default key.
                                                         p.settings.keys = {" E ", ""};
                                                     }},
                                        FromDictCase{R"({"keys": ["space", "F1", "space"]})",
                                                     [](Profile& p) {
                                                         // Order and repeats carry meaning and are kept, so
                                                         // the list must not be turned into a set. "F1" also
                                                         // keeps its capital here, while the same text as
                                                         // stop_key would become "f1".
                                                         p.settings.keys = {"space", "F1", "space"};
                                                     }},
                                        FromDictCase{R"({"keys": {"b": 1, "a": null}})",
                                                     [](Profile& p) {
                                                         // An object gives its member names as keys and its
                                                         // values are ignored, even null. The names come in
                                                         // document order, b before a, so the JSON type must
                                                         // not sort its members.
                                                         p.settings.keys = {"b", "a"};
                                                     }},
                                        // Number conversion.
                                        FromDictCase{
                                            R"({"interval_fixed": 13.7})",
                                            [](Profile& p) { p.settings.interval_fixed = 13; }},
                                        FromDictCase{
                                            R"({"interval_min": -2.5})",
                                            [](Profile& p) { p.settings.interval_min = -2; }},
                                        FromDictCase{
                                            R"({"interval_max": 0.9})",
                                            [](Profile& p) { p.settings.interval_max = 0; }},
                                        FromDictCase{
                                            R"({"smart_base": "15"})",
                                            [](Profile& p) { p.settings.smart_base = 15; }},
                                        FromDictCase{
                                            R"({"smart_base": " +15 "})",
                                            [](Profile& p) { p.settings.smart_base = 15; }},
                                        FromDictCase{
                                            "{\"smart_base\": \"\\u00a0-7\\u3000\\n\"}",
                                            [](Profile& p) { p.settings.smart_base = -7; }},
                                        FromDictCase{
                                            R"({"smart_jitter_pct": true})",
                                            [](Profile& p) { p.settings.smart_jitter_pct = 1; }},
                                        FromDictCase{
                                            R"({"smart_jitter_pct": false})",
                                            [](Profile& p) { p.settings.smart_jitter_pct = 0; }},
                                        FromDictCase{
                                            R"({"interval_fixed": -5})",
                                            [](Profile& p) { p.settings.interval_fixed = -5; }},
                                        FromDictCase{R"({"interval_fixed": 9223372036854775807})",
                                                     [](Profile& p) {
                                                         // The largest 64-bit value has to arrive exactly. A
                                                         // detour through double would round it up to
                                                         // 9223372036854775808, which no longer fits.
                                                         p.settings.interval_fixed =
                                                             9223372036854775807LL;
                                                     }},
                                        FromDictCase{
                                            R"({"interval_fixed": "-9223372036854775808"})",
                                            [](Profile& p) {
                                                // The smallest value is written as a subtraction
                                                // because 9223372036854775808 without its sign does
                                                // not fit a long long, and the minus is applied only
                                                // after the literal has been read.
                                                p.settings.interval_fixed =
                                                    -9223372036854775807LL - 1;
                                            }},
                                        FromDictCase{R"({"interval_fixed": -9.2e18})",
                                                     [](Profile& p) {
                                                         // A real of this size is still accepted because its
                                                         // magnitude stays below 2^63, about 9.22e18. The
                                                         // refusal table has 1e19 for the other side of that
                                                         // bound.
                                                         p.settings.interval_fixed =
                                                             -9200000000000000000LL;
                                                     }},
                                        // Truth test.
                                        FromDictCase{R"({"auto_start": "false"})",
                                                     [](Profile& p) { p.auto_start = true; }},
                                        FromDictCase{R"({"auto_start": "0"})",
                                                     [](Profile& p) { p.auto_start = true; }},
                                        FromDictCase{R"({"auto_start": 1})",
                                                     [](Profile& p) { p.auto_start = true; }},
                                        FromDictCase{R"({"auto_start": [0]})",
                                                     [](Profile& p) { p.auto_start = true; }},
                                        FromDictCase{R"({"auto_start": 0})", [](Profile&) {}},
                                        FromDictCase{R"({"auto_start": 0.0})", [](Profile&) {}},
                                        FromDictCase{R"({"auto_start": ""})", [](Profile&) {}},
                                        FromDictCase{R"({"auto_start": []})", [](Profile&) {}},
                                        FromDictCase{R"({"auto_start": {}})", [](Profile&) {}},
                                        FromDictCase{R"({"auto_start": null})", [](Profile&) {}},
                                        // Run options: numbers and a key name, as above.
                                        FromDictCase{R"({"hold_ms": 250})",
                                                     [](Profile& p) { p.settings.hold_ms = 250; }},
                                        FromDictCase{R"({"hold_ms": " 45 "})",
                                                     [](Profile& p) { p.settings.hold_ms = 45; }},
                                        FromDictCase{R"({"hold_ms": 30})", [](Profile&) {}},
                                        FromDictCase{
                                            R"({"max_presses": 99.9})",
                                            [](Profile& p) { p.settings.max_presses = 99; }},
                                        FromDictCase{
                                            R"({"max_presses": -1})",
                                            [](Profile& p) { p.settings.max_presses = -1; }},
                                        FromDictCase{
                                            R"({"max_minutes": true})",
                                            [](Profile& p) { p.settings.max_minutes = 1; }},
                                        // Minutes keep their fraction: half a minute is a
                                        // limit, not none.
                                        FromDictCase{
                                            R"({"max_minutes": 0.5})",
                                            [](Profile& p) { p.settings.max_minutes = 0.5; }},
                                        FromDictCase{
                                            R"({"max_minutes": "45"})",
                                            [](Profile& p) { p.settings.max_minutes = 45; }},
                                        FromDictCase{R"({"toggle_key": "Ctrl+F6"})",
                                                     [](Profile& p) { p.toggle_key = "ctrl+f6"; }},
                                        FromDictCase{R"({"toggle_key": " F6 "})",
                                                     [](Profile& p) { p.toggle_key = " f6 "; }},
                                        FromDictCase{R"({"toggle_key": 7})",
                                                     [](Profile& p) { p.toggle_key = "7"; }},
                                        FromDictCase{R"({"toggle_key": ""})", [](Profile&) {}}));

// One document that from_dict must refuse, with the complete message expected for it.
struct FromDictFailure {
    const char* input;
    // Compared character by character, so rewording a message in from_dict means changing its rows
    // here too.
    const char* message;
};

void PrintTo(const FromDictFailure& c, std::ostream* os) {
    *os << c.input;
}

class FromDictRefuses : public ::testing::TestWithParam<FromDictFailure> {};

// A refusal has to be a StorageError with the right text and has to leave the input as it was.
// Another exception type passes the handler by and fails the test.
TEST_P(FromDictRefuses, WithAMessageNamingMemberAndValue) {
    const Json data = Json::parse(GetParam().input);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): what the refusal must leave
    const Json before = data;
    // EXPECT_THROW would check only the type, so the call is wrapped by hand to get at the
    // message.
    try {
        Profile::from_dict(data);
        // FAIL() also returns from the test body, so the comparison with the earlier copy runs
        // only after a refusal.
        FAIL() << "from_dict accepted " << GetParam().input;
    } catch (const StorageError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(data, before);
}

// Messages name the member first and then the value found, and list items are counted from one:
// ["a", 1] fails at item 2. Whole-number texts are read more strictly than numbers, so "15.0" is
// refused although the number 13.7 is accepted and cut. The overflow rows sit one step outside the
// 64-bit range, at 9223372036854775808 and -9223372036854775809. For keys, 0 and false count as no
// keys, while 5 and true are refused. Only max_minutes asks for "a number", because it keeps
// fractions.
INSTANTIATE_TEST_SUITE_P(
    Table, FromDictRefuses,
    ::testing::Values(
        FromDictFailure{R"({"interval_fixed": "abc"})",
                        "interval_fixed: expected a whole number, got the text 'abc'"},
        FromDictFailure{R"({"interval_fixed": "15.0"})",
                        "interval_fixed: expected a whole number, got the text '15.0'"},
        FromDictFailure{R"({"interval_min": ""})",
                        "interval_min: expected a whole number, got the text ''"},
        FromDictFailure{R"({"interval_min": " - 5"})",
                        "interval_min: expected a whole number, got the text ' - 5'"},
        FromDictFailure{R"({"interval_min": "1_000"})",
                        "interval_min: expected a whole number, got the text '1_000'"},
        FromDictFailure{R"({"interval_max": null})",
                        "interval_max: expected a whole number, got null"},
        FromDictFailure{R"({"smart_base": [13]})",
                        "smart_base: expected a whole number, got an array"},
        FromDictFailure{R"({"smart_jitter_pct": {"v": 12}})",
                        "smart_jitter_pct: expected a whole number, got an object"},
        FromDictFailure{R"({"interval_fixed": 9223372036854775808})",
                        "interval_fixed: the number 9223372036854775808 is too large for a "
                        "whole number"},
        FromDictFailure{R"({"interval_fixed": 1e19})",
                        "interval_fixed: the number 1e+19 is too large for a whole number"},
        FromDictFailure{R"({"interval_fixed": "9223372036854775808"})",
                        "interval_fixed: the text '9223372036854775808' holds a number too "
                        "large for a whole number"},
        FromDictFailure{R"({"interval_fixed": "-9223372036854775809"})",
                        "interval_fixed: the text '-9223372036854775809' holds a number too "
                        "large for a whole number"},
        FromDictFailure{R"({"hold_ms": "long"})",
                        "hold_ms: expected a whole number, got the text 'long'"},
        FromDictFailure{R"({"max_presses": null})",
                        "max_presses: expected a whole number, got null"},
        FromDictFailure{R"({"max_minutes": [30]})", "max_minutes: expected a number, got an array"},
        FromDictFailure{R"({"max_minutes": null})", "max_minutes: expected a number, got null"},
        FromDictFailure{R"({"keys": 5})", "keys: expected a list of key names, got the number 5"},
        FromDictFailure{R"({"keys": -0.5})",
                        "keys: expected a list of key names, got the number -0.5"},
        FromDictFailure{R"({"keys": true})", "keys: expected a list of key names, got true"},
        FromDictFailure{R"({"keys": ["a", 1]})",
                        "keys: expected key names (texts), got the number 1 as item 2"},
        FromDictFailure{R"({"keys": [null]})",
                        "keys: expected key names (texts), got null as item 1"},
        FromDictFailure{R"([])", "A profile must be a JSON object, got an array"},
        FromDictFailure{R"("profile")", "A profile must be a JSON object, got the text 'profile'"},
        FromDictFailure{R"(5)", "A profile must be a JSON object, got the number 5"},
        FromDictFailure{R"(true)", "A profile must be a JSON object, got true"},
        FromDictFailure{R"(null)", "A profile must be a JSON object, got null"}));

// A mode text that names no mode exactly runs as the smart mode but stays as it was stored.
TEST(FromDict, KeepsAModeTextThatNamesNoModeAndWritesItBack) {
    // Each literal becomes a std::string, so the checks below compare characters and not pointers.
    // "Random" and "Fixed" differ from real mode names only by their capital, which is enough to
    // miss the match.
    for (const std::string text : {"Random", " smart ", "Fixed", "turbo", ""}) {
        Json data = Json::object();
        data["interval_mode"] = text;
        const Profile profile = Profile::from_dict(data);
        // The setting holds two things that may disagree: the mode to run with and the text as
        // stored. Here the mode falls back to Smart while the text stays, for instance "turbo".
        EXPECT_EQ(profile.settings.interval_mode.mode(), IntervalMode::Smart) << text;
        EXPECT_EQ(profile.settings.interval_mode.text(), text);
        // Writing must use the stored text. Writing the name of the fallback mode would silently
        // replace the user's entry on the next save.
        EXPECT_EQ(profile.to_dict()["interval_mode"], text);
    }
}

TEST(FromDict, RefusesNonFiniteRealsHeldInMemory) {
    // The file parser never produces them, but a document built in code can hold them.
    Json data = Json::object();
    // Assigning a double stores a real directly, without passing through any JSON text.
    data["interval_fixed"] = std::numeric_limits<double>::infinity();
    // The refusal has to come before the conversion, because casting an infinite or NaN double to
    // an integer is undefined behaviour in C++.
    EXPECT_THROW(Profile::from_dict(data), StorageError);
    // NaN needs its own check: it compares false with any bound, so a test for "too small or too
    // large" alone would let it pass.
    data["interval_fixed"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Profile::from_dict(data), StorageError);
}

TEST(FromDict, ShortensLongTextsInMessages) {
    // Far longer than the bound checked below, so the message can stay under it only if the value
    // is cut.
    const std::string long_text(500, 'x');
    Json data = Json::object();
    data["interval_fixed"] = long_text;
    try {
        Profile::from_dict(data);
        FAIL() << "from_dict accepted a long text";
    } catch (const StorageError& error) {
        // The bound covers the whole message, not just the quoted value. The words up to the
        // opening quote, as in the refusal table, already take 55 characters, which leaves about
        // 60 for the text.
        EXPECT_LT(std::string(error.what()).size(), 120u) << error.what();
    }
}

// Comparing the dumped text also fixes the order of the members, which a comparison of parsed
// objects might not show.
TEST(ToDict, WritesMembersInFieldOrderAndEmptyKeysAsE) {
    Profile p;
    p.name = "Work";
    // The key list is still empty here and is written as ["e"], the same key that from_dict uses
    // for an empty list. The run options are at their defaults and so do not appear.
    EXPECT_EQ(p.to_dict().dump(),
              R"({"name":"Work","keys":["e"],"stop_key":"f12","interval_mode":"fixed",)"
              R"("interval_fixed":13,"interval_min":10,"interval_max":18,"smart_base":13,)"
              R"("smart_jitter_pct":12,"auto_start":false})");
    // The second half moves fields off their defaults, to show that the first result was not made
    // of constants. The negative interval must be written as it is, without being raised to a
    // minimum.
    p.settings.keys = {"space", "f1"};
    p.auto_start = true;
    p.settings.interval_fixed = -4;
    const Json dict = p.to_dict();
    EXPECT_EQ(dict["keys"].dump(), R"(["space","f1"])");
    EXPECT_EQ(dict["interval_fixed"], -4);
    EXPECT_EQ(dict["auto_start"], true);
}

// A change to a default profile together with the JSON that this change must add at the end.
struct RunOptionCase {
    std::function<void(Profile&)> change;
    // Starts with a comma when it is not empty, since it is appended directly to the fixed
    // members.
    const char* written_after_auto_start; // compact JSON of the members after "auto_start"
};

// The marks around the text keep a row that expects no extra members visible in the output.
void PrintTo(const RunOptionCase& c, std::ostream* os) {
    *os << "writes «" << c.written_after_auto_start << "»";
}

class ToDictRunOptions : public ::testing::TestWithParam<RunOptionCase> {};

// Run options appear only when they differ from their defaults, always after the members
// that a profile without them has, so older files and profiles that do not use them keep
// their bytes.
TEST_P(ToDictRunOptions, AreWrittenOnlyWhenNotAtTheirDefaults) {
    Profile p;
    p.name = "Work";
    GetParam().change(p);
    // Left without its closing brace, so the expected extra members can be joined on before the
    // brace is added.
    const std::string without_options =
        R"({"name":"Work","keys":["e"],"stop_key":"f12","interval_mode":"fixed",)"
        R"("interval_fixed":13,"interval_min":10,"interval_max":18,"smart_base":13,)"
        R"("smart_jitter_pct":12,"auto_start":false)";
    EXPECT_EQ(p.to_dict().dump(), without_options + GetParam().written_after_auto_start + "}");
}

// Being left out depends on equality with the default and not on being zero: hold_ms 30 is
// dropped, while hold_ms 0 is written. Whole minutes are written as integers, 5 and not 5.0, and
// fractions as reals. Negative zero compares equal to zero, so it counts as the default and adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ToDictRunOptions,
    ::testing::Values(
        RunOptionCase{[](Profile&) {}, ""},
        RunOptionCase{[](Profile& p) { p.settings.hold_ms = 30; }, ""},
        RunOptionCase{[](Profile& p) { p.settings.hold_ms = 10; }, R"(,"hold_ms":10)"},
        RunOptionCase{[](Profile& p) { p.settings.max_presses = 100; }, R"(,"max_presses":100)"},
        RunOptionCase{[](Profile& p) { p.settings.max_minutes = 5; }, R"(,"max_minutes":5)"},
        RunOptionCase{[](Profile& p) { p.settings.max_minutes = 0.5; }, R"(,"max_minutes":0.5)"},
        RunOptionCase{[](Profile& p) { p.settings.max_minutes = -0.0; }, ""},
        RunOptionCase{[](Profile& p) { p.toggle_key = "f6"; }, R"(,"toggle_key":"f6")"},
        RunOptionCase{[](Profile& p) {
                          // The fields are set in the reverse of the expected order, which shows
                          // that the order of the output comes from to_dict and not from the
                          // assignments.
                          p.toggle_key = "ctrl+f6";
                          p.settings.max_minutes = 30;
                          p.settings.max_presses = -1;
                          p.settings.hold_ms = 0;
                      },
                      R"(,"hold_ms":0,"max_presses":-1,"max_minutes":30,"toggle_key":"ctrl+f6")"}));

// Holds only for records that from_dict can produce: at least one key, and stop_key and toggle_key
// already in lower case. Values added here must respect that, or the comparison fails without a
// fault in either function.
TEST(ToDict, FromDictGivesTheRecordBack) {
    Profile plain;
    plain.settings.keys = {"e"};
    Profile unusual;
    // Mixes characters that must be escaped in JSON text (tab, quote, backslash) with non-ASCII
    // ones, so the trip through dump and parse is exercised as well.
    unusual.name = u"Über 😀 \t\"\\"_s;
    unusual.settings.keys = {"😀", " E ", "", "ctrl+shift+s"};
    unusual.settings.stop_key = "é";
    // A text that names no mode must survive the trip too, and not come back as the mode it runs
    // as.
    unusual.settings.interval_mode = IntervalModeSetting::from_stored_text("Turbo");
    // Both ends of the 64-bit range would lose digits or overflow if a step stored them as double.
    unusual.settings.interval_fixed = std::numeric_limits<long long>::min();
    unusual.settings.interval_min = std::numeric_limits<long long>::max();
    unusual.settings.interval_max = 0;
    unusual.settings.smart_base = -1;
    unusual.settings.smart_jitter_pct = 80;
    unusual.auto_start = true;
    unusual.settings.hold_ms = 60000;
    unusual.settings.max_presses = 999999;
    // This field is floating-point, and -2^63 is a power of two that a double holds exactly. The
    // largest long long would not do: it rounds up to 2^63 and no longer fits a whole number.
    unusual.settings.max_minutes = std::numeric_limits<long long>::min();
    unusual.toggle_key = u"ctrl+é"_s;
    Profile unnamed;
    unnamed.name = "";
    unnamed.settings.keys = {"a", "a"};
    Profile random;
    random.settings.keys = {"q"};
    random.settings.interval_mode = IntervalMode::Random;
    // One third has no finite binary or decimal form, so the text must carry enough digits for the
    // parser to arrive at the very same double.
    random.settings.max_minutes = 1.0 / 3.0;
    for (const Profile& p : {plain, unusual, unnamed, random}) {
        // The first check goes through the JSON value only and the second also through its text.
        // If just the second fails, the loss lies in dumping or parsing and not in the two
        // conversions.
        EXPECT_EQ(Profile::from_dict(p.to_dict()), p);
        EXPECT_EQ(Profile::from_dict(Json::parse(p.to_dict().dump())), p);
    }
}

} // namespace
} // namespace pressiva::storage
