#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pressiva::test_support {

// One key event as an X client received it.
struct RecordedKeyEvent {
    bool down = false;
    std::string keysym_name; // XKeysymToString: "a", "A", "space", "F1", "Shift_L", "U044F"
    unsigned long keysym = 0;
    unsigned keycode = 0;
    std::uint32_t server_time_ms = 0; // the X server's timestamp of the event
    std::int64_t received_ms = 0;     // CLOCK_MONOTONIC (steady_clock) when it was read
};

// "down a 123456" / "up a 123457": direction, keysym name, received_ms.
std::string format_event_line(const RecordedKeyEvent& event);

// A tiny X client for tests: a window that holds the keyboard focus and records the key
// presses and releases it receives. The constructor returns once the window has the focus,
// so keys sent afterwards reach it.
//
// Keysyms are looked up with the state of each event, so Shift+1 reads "exclam". An
// auto-repeated press of a key already down is dropped, and a release carries the keysym of
// its press, even when the key was bound only for that press and the map has changed since.
class XKeyRecorder {
public:
    // Connects to `display_name`, or to $DISPLAY when it is empty. Throws std::runtime_error
    // when there is no display or the window does not get the focus.
    explicit XKeyRecorder(const std::string& display_name = {});
    ~XKeyRecorder();

    XKeyRecorder(const XKeyRecorder&) = delete;
    XKeyRecorder& operator=(const XKeyRecorder&) = delete;

    // The next key event, waiting up to `timeout` for it.
    std::optional<RecordedKeyEvent> next_event(std::chrono::milliseconds timeout);

    // Up to `count` key events, fewer when `timeout` passes first.
    std::vector<RecordedKeyEvent> collect(std::size_t count, std::chrono::milliseconds timeout);

private:
    class Client;
    std::unique_ptr<Client> client_;
};

} // namespace pressiva::test_support
