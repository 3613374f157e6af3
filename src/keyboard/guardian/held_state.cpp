/*
 * Replays records one at a time into a picture of the keys down and the keycodes bound, and writes
 * that picture back out as records. Applying the output of as_records() to an empty state rebuilds
 * the same keys and bindings, but a goodbye is not among those records.
 */
#include "keyboard/guardian/held_state.h"

#include <algorithm>

namespace pressiva::keyboard::guardian {

void HeldState::apply(const Record& record) {
    const auto down = std::find(keys_down_.begin(), keys_down_.end(), record.key);
    switch (record.kind) {
    case Record::Kind::KeyDown:
        // A repeated key-down keeps the key's first place, so a single key-up removes it.
        if (down == keys_down_.end()) {
            keys_down_.push_back(record.key);
        }
        break;
    case Record::Kind::KeyUp:
        if (down != keys_down_.end()) {
            keys_down_.erase(down);
        }
        break;
    case Record::Kind::KeycodeBound:
        bound_[record.key.code] = record.keysym;
        break;
    case Record::Kind::KeycodeEmptied:
        bound_.erase(record.key.code);
        break;
    case Record::Kind::Goodbye:
        said_goodbye_ = true;
        break;
    }
}

std::vector<Record> HeldState::as_records() const {
    std::vector<Record> records;
    // Bindings first: a key on a spare keycode goes down only after its keycode was bound.
    for (const auto& [keycode, keysym] : bound_) {
        records.push_back({Record::Kind::KeycodeBound, {keycode, 0, 0}, keysym});
    }
    for (const GuardedKey& key : keys_down_) {
        records.push_back({Record::Kind::KeyDown, key, 0});
    }
    return records;
}

} // namespace pressiva::keyboard::guardian
