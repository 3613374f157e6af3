#pragma once

#include "keyboard/guardian/guardian_records.h"

#include <cstdint>
#include <map>
#include <vector>

namespace pressiva::keyboard::guardian {

// What Pressiva holds on the display at one moment, as its records describe it: the keys down
// and the spare keycodes bound. The guardian keeps one to know what to undo; Pressiva keeps
// one too, to bring a guardian started later up to date.
class HeldState {
public:
    void apply(const Record& record);

    // The keys down, in the order they went down. A key pressed again while down counts once:
    // a single key-up lets it go.
    const std::vector<GuardedKey>& keys_down() const { return keys_down_; }
    // Spare keycode -> the keysym it was given.
    const std::map<std::uint32_t, std::uint32_t>& bound_keycodes() const { return bound_; }
    // Whether Pressiva said goodbye: it ended in order and left nothing to undo.
    bool said_goodbye() const { return said_goodbye_; }

    // The records that bring an empty state to this one (without a goodbye).
    std::vector<Record> as_records() const;

private:
    std::vector<GuardedKey> keys_down_;
    std::map<std::uint32_t, std::uint32_t> bound_;
    bool said_goodbye_ = false;
};

} // namespace pressiva::keyboard::guardian
