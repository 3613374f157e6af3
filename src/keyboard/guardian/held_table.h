#pragma once

#include "keyboard/guardian/held_state.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace pressiva::keyboard::guardian {

// What Pressiva holds on the display, kept in memory that it shares with its guardian: the keys
// down and the spare keycodes bound. Pressiva writes a key before it goes down (a keycode before
// it is bound) and takes it out once it is up again (emptied), so that the table never misses
// anything that may be held; the guardian reads it once Pressiva has gone. A write is a few
// stores to memory: it costs a press nothing and wakes nobody.
//
// Plain 32-bit words, stored and loaded through std::atomic_ref: two processes map the same
// bytes, and the writer may die between any two of its stores. A slot counts once its last
// word (the order, the keysym) is set, and that word is stored last.
struct HeldTable {
    static constexpr std::uint32_t LAYOUT = 0x31544750; // "PGT1": this layout
    static constexpr std::size_t KEY_SLOTS = 64;
    static constexpr std::size_t KEYCODE_SLOTS = 32;

    struct KeySlot {
        std::uint32_t order; // 0: free; otherwise when the key went down, counted from 1
        std::uint32_t code;
        std::uint32_t scan;
        std::uint32_t flags;
    };
    struct KeycodeSlot {
        std::uint32_t keysym; // 0 (NoSymbol): free
        std::uint32_t keycode;
    };

    std::uint32_t layout;
    std::uint32_t goodbye;
    std::array<KeySlot, KEY_SLOTS> keys;
    std::array<KeycodeSlot, KEYCODE_SLOTS> keycodes;
};

// Pressiva's side of a table: one writer at a time.
class HeldTableWriter {
public:
    // Starts `table` empty.
    explicit HeldTableWriter(HeldTable& table);

    // False when every slot is taken: that key, or keycode, goes unguarded.
    bool key_going_down(const GuardedKey& key);
    void key_gone_up(const GuardedKey& key);
    bool keycode_binding(std::uint32_t keycode, std::uint32_t keysym);
    void keycode_emptied(std::uint32_t keycode);
    // Pressiva ends in order: the guardian leaves everything as it is.
    void say_goodbye();

private:
    HeldTable& table_;
    std::uint32_t next_order_ = 1;
};

// The guardian's side: what `table` says is held, the keys in the order they went down. A
// table of another layout says goodbye: what it holds cannot be read.
HeldState read_held_state(const HeldTable& table);

} // namespace pressiva::keyboard::guardian
