/*
 * Checks the text protocol that carries key events to a guardian, the guardian's one-line answer,
 * and the state built from the events. Records are encoded as lines, and a reader fed with
 * arbitrary pieces of the stream returns the complete ones while passing over lines it cannot
 * parse. Applying records in order gives the keys down, the bound keycodes and the goodbye. That
 * state can be turned back into records, and the parameterised test replays these into a second
 * state to show that nothing is lost.
 */
#include "keyboard/guardian/guardian_records.h"
#include "keyboard/guardian/held_state.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pressiva::keyboard::guardian {
namespace {

using Kind = Record::Kind;

// The 0xffffffff code is the largest 32-bit value and must survive the round trip; one more,
// 4294967296, is among the malformed lines below.
const std::vector<Record> EVERY_KIND = {
    {Kind::KeycodeBound, {248, 0, 0}, 0x1000000 + 0xdf},
    {Kind::KeyDown, {248, 0, 0}, 0},
    {Kind::KeyDown, {0x41, 0x1e, 0x8}, 0}, // a Windows key: virtual key, scan code, flags
    {Kind::KeyUp, {0xffffffff, 0xffff, 0x4}, 0},
    {Kind::KeycodeEmptied, {248, 0, 0}, 0},
    {Kind::Goodbye, {}, 0},
};

std::string encoded(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records) {
        bytes += encode_record(record);
    }
    return bytes;
}

TEST(GuardianRecords, ReadBackAsWrittenHoweverTheBytesArriveSplit) {
    const std::string bytes = encoded(EVERY_KIND);
    // Both bounds are included, so the first or the second piece is empty once. In between, the
    // reader has to keep an unfinished line, even half a number, until the next feed.
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        RecordReader reader;
        std::vector<Record> records = reader.feed(std::string_view(bytes).substr(0, split));
        const std::vector<Record> rest = reader.feed(std::string_view(bytes).substr(split));
        records.insert(records.end(), rest.begin(), rest.end());
        EXPECT_EQ(records, EVERY_KIND) << "split at byte " << split;
    }
}

TEST(GuardianRecords, LinesNotUnderstoodAreSkippedAndTheNextOnesRead) {
    const Record down{Kind::KeyDown, {38, 0, 0}, 0};
    // These cover too few or too many fields, a sign, a value over 32 bits, doubled or trailing
    // spaces, wrong case, unknown words, an empty line, an overlong line and a carriage return,
    // which is not stripped.
    const std::string malformed[] = {
        "down 38",       "down 38 0 0 0",
        "down -1 0 0",   "down 4294967296 0 0",
        "down 38  0 0",  "down 38 0 0 ",
        "down x 0 0",    "up",
        "bind 248",      "empty",
        "empty 248 1",   "bye now",
        "press 38 0 0",  "",
        "DOWN 38 0 0",   std::string(200, '7'),
        "down 38 0 0\r",
    };
    for (const std::string& line : malformed) {
        RecordReader reader;
        // The valid record follows in the same feed, so a bad line may cost nothing beyond its own
        // newline.
        EXPECT_EQ(reader.feed(line + "\n" + encode_record(down)), std::vector<Record>{down})
            << "after \"" << line << "\"";
    }
}

TEST(GuardianRecords, ALineCutOffByTheEndOfTheChannelIsNotRead) {
    RecordReader reader;
    EXPECT_TRUE(reader.feed("down 38 0 0").empty());
    // Still without a newline, the two pieces join into one unfinished line, so the second feed
    // yields nothing either.
    EXPECT_TRUE(reader.feed("up 38 0").empty());
}

TEST(GuardianRecords, AnswersSayReadyOrWhyNot) {
    EXPECT_EQ(failure_in_answer("ready"), std::nullopt);
    // A newline ends an answer, so one inside the reason has to become a space or the reader would
    // see only the first half.
    const std::string failure = failure_answer("it cannot open\nthe X display ':7'");
    EXPECT_EQ(failure.back(), '\n');
    // The reader of an answer takes the line without its final newline, which is cut off here.
    EXPECT_EQ(failure_in_answer(failure.substr(0, failure.size() - 1)),
              "it cannot open the X display ':7'");
    // Anything other than the known forms counts as a failure and is quoted, so an unexpected
    // program in the guardian's place is reported.
    EXPECT_EQ(failure_in_answer("hello"), "it answered \"hello\"");
}

// Records to apply and the state expected after them; keys_down is compared in order, bound maps a
// keycode to its keysym.
struct StateCase {
    const char* name;
    std::vector<Record> records;
    std::vector<GuardedKey> keys_down;
    std::map<std::uint32_t, std::uint32_t> bound;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of its raw bytes.
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

const GuardedKey A{38, 0, 0};
const GuardedKey B{56, 0, 0};
const GuardedKey SHIFT{50, 0, 0};
const GuardedKey SPARE{248, 0, 0};
constexpr std::uint32_t SSHARP = 0xdf;

Record down(GuardedKey key) {
    return {Kind::KeyDown, key, 0};
}
Record up(GuardedKey key) {
    return {Kind::KeyUp, key, 0};
}

class HeldStateFollows : public testing::TestWithParam<StateCase> {};

TEST_P(HeldStateFollows, TheRecords) {
    const StateCase& c = GetParam();
    HeldState state;
    for (const Record& record : c.records) {
        state.apply(record);
    }
    EXPECT_EQ(state.keys_down(), c.keys_down);
    EXPECT_EQ(state.bound_keycodes(), c.bound);
    EXPECT_FALSE(state.said_goodbye());

    // A guardian started later learns the same state from as_records().
    HeldState caught_up;
    // The replay needs current state only, not history: after down A, down B, down A, up A, it has
    // to leave just B down.
    for (const Record& record : state.as_records()) {
        caught_up.apply(record);
    }
    EXPECT_EQ(caught_up.keys_down(), c.keys_down);
    EXPECT_EQ(caught_up.bound_keycodes(), c.bound);
}

// Pressing a held key again adds no second entry, so one release removes it. The generated names
// use the index because GoogleTest does not accept the spaces in the case names.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HeldStateFollows,
    testing::Values(
        StateCase{"nothing", {}, {}, {}},
        StateCase{
            "keys in the order they went down", {down(B), down(SHIFT), down(A)}, {B, SHIFT, A}, {}},
        StateCase{"a key up is no longer down", {down(A), down(B), up(A)}, {B}, {}},
        StateCase{"a key pressed twice goes up with one release",
                  {down(A), down(B), down(A), up(A)},
                  {B},
                  {}},
        StateCase{"a release of a key not down changes nothing", {down(A), up(B)}, {A}, {}},
        StateCase{"a Windows key is the same key only with the same flags",
                  {down({0x41, 0x1e, 0}), up({0x41, 0x1e, 0x8})},
                  {{0x41, 0x1e, 0}},
                  {}},
        StateCase{"a spare keycode bound and held",
                  {{Kind::KeycodeBound, SPARE, SSHARP}, down(SPARE)},
                  {SPARE},
                  {{248, SSHARP}}},
        StateCase{"a spare keycode released and emptied",
                  {{Kind::KeycodeBound, SPARE, SSHARP},
                   down(SPARE),
                   down(A),
                   up(SPARE),
                   {Kind::KeycodeEmptied, SPARE, 0}},
                  {A},
                  {}}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(HeldState, GoodbyeIsKept) {
    HeldState state;
    state.apply(down(A));
    // The key is still down when the goodbye arrives, so the flag does not depend on an empty
    // state.
    state.apply({Kind::Goodbye, {}, 0});
    EXPECT_TRUE(state.said_goodbye());
}

} // namespace
} // namespace pressiva::keyboard::guardian
