/*
 * Writes and reads the shared table without a lock. The writer fills the other words of a free
 * slot first and then publishes it with a release store to its order or keysym, which the reader
 * loads with acquire before it looks at the rest. Zeroing that same word frees the slot and leaves
 * the others stale. A HeldTableWriter has to exist before the table is read, since its constructor
 * stamps the layout that read_held_state() checks first.
 */
#include "keyboard/guardian/held_table.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace pressiva::keyboard::guardian {
namespace {

void store(std::uint32_t& word, std::uint32_t value, std::memory_order order) {
    std::atomic_ref<std::uint32_t>(word).store(value, order);
}

// The table is read through a read-only mapping: a load never writes.
std::uint32_t load(const std::uint32_t& word) {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(word))
        .load(std::memory_order_acquire);
}

// A freed slot still carries its old code, scan and flags, so the order has to be tested too.
// Plain reads are enough here: only the writer calls this, on words that it stored itself.
bool holds(const HeldTable::KeySlot& slot, const GuardedKey& key) {
    return slot.order != 0 && slot.code == key.code && slot.scan == key.scan &&
           slot.flags == key.flags;
}

} // namespace

HeldTableWriter::HeldTableWriter(HeldTable& table) : table_(table) {
    for (HeldTable::KeySlot& slot : table_.keys) {
        store(slot.order, 0, std::memory_order_relaxed);
    }
    for (HeldTable::KeycodeSlot& slot : table_.keycodes) {
        store(slot.keysym, 0, std::memory_order_relaxed);
    }
    store(table_.goodbye, 0, std::memory_order_relaxed);
    // The layout goes last, with release order, so that a reader who sees it also sees the slots
    // emptied above.
    store(table_.layout, HeldTable::LAYOUT, std::memory_order_release);
}

bool HeldTableWriter::key_going_down(const GuardedKey& key) {
    // A key pressed again while down keeps its place: a single key-up lets it go.
    if (std::any_of(table_.keys.begin(), table_.keys.end(),
                    [&](const HeldTable::KeySlot& slot) { return holds(slot, key); })) {
        return true;
    }
    for (HeldTable::KeySlot& slot : table_.keys) {
        if (slot.order == 0) {
            store(slot.code, key.code, std::memory_order_relaxed);
            store(slot.scan, key.scan, std::memory_order_relaxed);
            store(slot.flags, key.flags, std::memory_order_relaxed);
            // Slots are reused, so their position says nothing about age. With A in slot 0 (order
            // 1) and B in slot 1 (order 2), letting go of A and pressing C puts C in slot 0 with
            // order 3, and the reader's sort still lists B before C.
            store(slot.order, next_order_++, std::memory_order_release);
            return true;
        }
    }
    return false;
}

void HeldTableWriter::key_gone_up(const GuardedKey& key) {
    for (HeldTable::KeySlot& slot : table_.keys) {
        if (holds(slot, key)) {
            store(slot.order, 0, std::memory_order_release);
        }
    }
}

bool HeldTableWriter::keycode_binding(std::uint32_t keycode, std::uint32_t keysym) {
    HeldTable::KeycodeSlot* free = nullptr;
    for (HeldTable::KeycodeSlot& slot : table_.keycodes) {
        if (slot.keysym != 0 && slot.keycode == keycode) {
            store(slot.keysym, keysym, std::memory_order_release);
            return true;
        }
        // The search goes on past a free slot, because a later one may already hold this keycode;
        // filling the free one at once could leave two slots for the same keycode.
        if (slot.keysym == 0 && free == nullptr) {
            free = &slot;
        }
    }
    if (free == nullptr) {
        return false;
    }
    store(free->keycode, keycode, std::memory_order_relaxed);
    store(free->keysym, keysym, std::memory_order_release);
    return true;
}

void HeldTableWriter::keycode_emptied(std::uint32_t keycode) {
    for (HeldTable::KeycodeSlot& slot : table_.keycodes) {
        if (slot.keysym != 0 && slot.keycode == keycode) {
            store(slot.keysym, 0, std::memory_order_release);
        }
    }
}

void HeldTableWriter::say_goodbye() {
    store(table_.goodbye, 1, std::memory_order_release);
}

HeldState read_held_state(const HeldTable& table) {
    HeldState state;
    if (load(table.layout) != HeldTable::LAYOUT) {
        state.said_goodbye = true;
        return state;
    }
    state.said_goodbye = load(table.goodbye) != 0;
    std::vector<std::pair<std::uint32_t, GuardedKey>> down;
    for (const HeldTable::KeySlot& slot : table.keys) {
        if (const std::uint32_t order = load(slot.order); order != 0) {
            down.emplace_back(order,
                              GuardedKey{load(slot.code), load(slot.scan), load(slot.flags)});
        }
    }
    std::sort(down.begin(), down.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, key] : down) {
        state.keys_down.push_back(key);
    }
    for (const HeldTable::KeycodeSlot& slot : table.keycodes) {
        if (const std::uint32_t keysym = load(slot.keysym); keysym != 0) {
            state.bound_keycodes[load(slot.keycode)] = keysym;
        }
    }
    return state;
}

} // namespace pressiva::keyboard::guardian
