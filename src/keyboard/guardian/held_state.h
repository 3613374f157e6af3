#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace pressiva::keyboard::guardian {

// A key that Pressiva holds down, as the guardian would let go of it. X11: `code` is the
// keycode. Windows: the virtual-key code, the scan code and the SendInput flags of the key-down
// event (without KEYEVENTF_KEYUP), which the key-up repeats.
struct GuardedKey {
    std::uint32_t code = 0;
    std::uint32_t scan = 0;
    std::uint32_t flags = 0;

    friend auto operator<=>(const GuardedKey&, const GuardedKey&) = default;
};

// What Pressiva holds on the display at one moment: what its guardian undoes if it dies.
struct HeldState {
    std::vector<GuardedKey> keys_down;                     // in the order they went down
    std::map<std::uint32_t, std::uint32_t> bound_keycodes; // spare keycode -> its keysym
    bool said_goodbye = false; // Pressiva ended in order: nothing is left to undo

    friend bool operator==(const HeldState&, const HeldState&) = default;
};

} // namespace pressiva::keyboard::guardian
