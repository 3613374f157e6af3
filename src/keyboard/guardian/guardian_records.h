#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// One thing the guardian learns from Pressiva. Pressiva writes a key-down before the key event
// leaves it and a key-up only after the key-up has reached the display server, so that the
// guardian's view never misses a key that may be down. Binding and emptying a spare keycode
// (X11) follow the same rule.
struct Record {
    enum class Kind {
        KeyDown,        // `key` is about to go down
        KeyUp,          // `key` is up again
        KeycodeBound,   // spare keycode `key.code` is about to be given `keysym`
        KeycodeEmptied, // spare keycode `key.code` holds no keysym again
        Goodbye,        // Pressiva ends in order: nothing is left to let go of
    };

    Kind kind = Kind::Goodbye;
    GuardedKey key;
    std::uint32_t keysym = 0;

    friend bool operator==(const Record&, const Record&) = default;
};

// One record as one short line of text ("down 38 0 0\n").
std::string encode_record(const Record& record);

// Splits what arrives from the channel into records. A line that is cut off by the end of the
// channel, too long or not understood is skipped: the writer died in the middle of it, and
// nothing it could have said is worth a wrong release.
class RecordReader {
public:
    // The records completed by `bytes`, in order.
    std::vector<Record> feed(std::string_view bytes);

private:
    static constexpr std::size_t MAX_LINE_BYTES = 80;

    std::string partial_;
    bool skipping_ = false; // inside a line already too long
};

// The single line the guardian answers with once it is ready to act, or why it cannot.
std::string ready_answer();
std::string failure_answer(std::string_view reason);
// Nothing when `line` (without its newline) says ready; otherwise the reason it gives.
std::optional<std::string> failure_in_answer(std::string_view line);

} // namespace pressiva::keyboard::guardian
