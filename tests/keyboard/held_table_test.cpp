/*
 * Checks the fixed-size table through which one process publishes its held keys and bound keycodes
 * for another to read. A HeldTableWriter clears the table and then updates its slots, while
 * read_held_state rebuilds an ordered state from the raw memory alone. Parameterised cases run a
 * list of writer steps and compare what is read back; the other tests cover a full table, a
 * half-written slot, a goodbye and an unknown layout. The last test covers the guardian's answer
 * line, which is separate from the table.
 */
#include "keyboard/guardian/guardian_answer.h"
#include "keyboard/guardian/held_table.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace pressiva::keyboard::guardian {
namespace {

const GuardedKey A{38, 0, 0};
const GuardedKey B{56, 0, 0};
const GuardedKey SHIFT{50, 0, 0};
const GuardedKey SPARE{248, 0, 0};
constexpr std::uint32_t SSHARP = 0xdf;
constexpr std::uint32_t EURO = 0x20ac;

using Step = std::function<void(HeldTableWriter&)>;

// Each helper returns a step to be run later on the test's own writer, so its arguments are
// captured by value.
Step down(GuardedKey key) {
    return [key](HeldTableWriter& writer) { writer.key_going_down(key); };
}
Step up(GuardedKey key) {
    return [key](HeldTableWriter& writer) { writer.key_gone_up(key); };
}
Step bind(std::uint32_t keycode, std::uint32_t keysym) {
    return [=](HeldTableWriter& writer) { writer.keycode_binding(keycode, keysym); };
}
Step empty(std::uint32_t keycode) {
    return [=](HeldTableWriter& writer) { writer.keycode_emptied(keycode); };
}

// Steps to run on a fresh writer and the state expected afterwards, with keys in the order of
// their presses.
struct TableCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<GuardedKey> keys_down;
    std::map<std::uint32_t, std::uint32_t> bound;
};

void PrintTo(const TableCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldTableReads : public testing::TestWithParam<TableCase> {};

TEST_P(HeldTableReads, WhatWasWritten) {
    const TableCase& c = GetParam();
    // Left over from an earlier writer, as memory reused may be: a new writer clears it.
    auto table = std::make_unique<HeldTable>();
    // The filler makes every field non-zero, so any slot the writer's constructor failed to clear
    // could show up as a key or binding that no step made.
    std::memset(table.get(), 0x5a, sizeof(HeldTable));
    HeldTableWriter writer(*table);
    for (const Step& step : c.steps) {
        step(writer);
    }
    EXPECT_EQ(read_held_state(*table), (HeldState{c.keys_down, c.bound, false}));
}

// In the freed-slot case, A goes up and SHIFT is pressed after B. The result must be B, SHIFT even
// if SHIFT lands in A's old slot, so the reader has to go by the stored order and not by slot
// position.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HeldTableReads,
    testing::Values(
        TableCase{"nothing", {}, {}, {}},
        TableCase{
            "keys in the order they went down", {down(B), down(SHIFT), down(A)}, {B, SHIFT, A}, {}},
        TableCase{"a key up is no longer down", {down(A), down(B), up(A)}, {B}, {}},
        TableCase{"a key pressed twice goes up with one release",
                  {down(A), down(B), down(A), up(A)},
                  {B},
                  {}},
        TableCase{"a release of a key not down changes nothing", {down(A), up(B)}, {A}, {}},
        TableCase{"a freed slot taken again keeps the order of the presses",
                  {down(A), down(B), up(A), down(SHIFT)},
                  {B, SHIFT},
                  {}},
        TableCase{"a Windows key is the same key only with the same flags",
                  {down({0x41, 0x1e, 0}), up({0x41, 0x1e, 0x8})},
                  {{0x41, 0x1e, 0}},
                  {}},
        TableCase{"a spare keycode bound and held",
                  {bind(248, SSHARP), down(SPARE)},
                  {SPARE},
                  {{248, SSHARP}}},
        TableCase{"a spare keycode bound again takes its new keysym",
                  {bind(248, SSHARP), bind(248, EURO)},
                  {},
                  {{248, EURO}}},
        TableCase{"a spare keycode released and emptied",
                  {bind(248, SSHARP), down(SPARE), down(A), up(SPARE), empty(248)},
                  {A},
                  {}}),
    [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(HeldTable, AFullTableRefusesMoreAndKeepsWhatItHolds) {
    auto table = std::make_unique<HeldTable>();
    HeldTableWriter writer(*table);
    std::vector<GuardedKey> keys;
    // The codes are all different because pressing a held key again would not use up another slot.
    for (std::uint32_t code = 1; code <= HeldTable::KEY_SLOTS; ++code) {
        EXPECT_TRUE(writer.key_going_down({code, 0, 0}));
        keys.push_back({code, 0, 0});
    }
    // A refusal is reported by the return value; the comparison with the collected keys below
    // shows that no held key was evicted to make room.
    EXPECT_FALSE(writer.key_going_down({1000, 0, 0}));
    // Keycodes have their own slots, so bindings still succeed while the key slots are full.
    for (std::uint32_t keycode = 1; keycode <= HeldTable::KEYCODE_SLOTS; ++keycode) {
        EXPECT_TRUE(writer.keycode_binding(keycode, SSHARP));
    }
    EXPECT_FALSE(writer.keycode_binding(1000, SSHARP));
    const HeldState held = read_held_state(*table);
    EXPECT_EQ(held.keys_down, keys);
    EXPECT_EQ(held.bound_keycodes.size(), HeldTable::KEYCODE_SLOTS);
}

// The writer may die between any two of its stores: a slot whose key was written but whose
// order was not yet is no key.
TEST(HeldTable, AKeyIsDownOnlyOnceItsOrderIsWritten) {
    auto table = std::make_unique<HeldTable>();
    HeldTableWriter writer(*table);
    writer.key_going_down(A);
    // Imitates a writer stopped halfway: the key's fields are filled in but the order, the first
    // field, is still 0. The reader must return A alone.
    table->keys[1] = {0, B.code, B.scan, B.flags};
    // The same for a binding: the keycode is there, but the zero in the first field keeps it from
    // counting.
    table->keycodes[0] = {0, 248};
    EXPECT_EQ(read_held_state(*table), (HeldState{{A}, {}, false}));
}

TEST(HeldTable, GoodbyeAndAForeignLayoutLeaveNothingToUndo) {
    auto table = std::make_unique<HeldTable>();
    HeldTableWriter writer(*table);
    writer.key_going_down(A);
    // Said while A is still down, so the flag must be readable whatever the slots hold.
    writer.say_goodbye();
    EXPECT_TRUE(read_held_state(*table).said_goodbye);

    // A new writer on the same memory starts over and clears the earlier goodbye, so the result
    // below comes from the layout number alone.
    HeldTableWriter again(*table);
    again.key_going_down(A);
    // With a layout it does not know, the reader cannot interpret the slots, so it reports no keys
    // and a goodbye, and A is not returned.
    table->layout = HeldTable::LAYOUT + 1;
    EXPECT_EQ(read_held_state(*table), (HeldState{{}, {}, true}));
}

TEST(GuardianAnswer, SaysReadyOrWhyNot) {
    EXPECT_EQ(failure_in_answer("ready"), std::nullopt);
    const std::string ready = ready_answer();
    // The encoded answer is one line; without its last character it must read as ready, just like
    // the literal above.
    EXPECT_EQ(failure_in_answer(ready.substr(0, ready.size() - 1)), std::nullopt);
    const std::string failure = failure_answer("it cannot open\nthe X display ':7'");
    EXPECT_EQ(failure.back(), '\n');
    EXPECT_EQ(failure_in_answer(failure.substr(0, failure.size() - 1)),
              "it cannot open the X display ':7'");
    EXPECT_EQ(failure_in_answer("hello"), "it answered \"hello\"");
}

} // namespace
} // namespace pressiva::keyboard::guardian
