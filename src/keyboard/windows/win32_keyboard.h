#pragma once

#include "keyboard/keyboard.h"
#include "keyboard/windows/win32_api.h"

#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pressiva::keyboard::win32 {

// The Windows keyboard: SendInput for key events (virtual-key code and scan code of the
// keyboard layout of the window in front), GetAsyncKeyState for the held state.
class Win32Keyboard final : public Keyboard {
public:
    // Hands events to the system and returns how many it accepted, as SendInput does.
    using SendInputFn = std::function<UINT(std::span<INPUT> events)>;

    // `send_input` replaces SendInput in tests that need the system to refuse events.
    explicit Win32Keyboard(SendInputFn send_input = system_send_input);

    bool is_available() const override { return true; }
    std::string unavailable_reason() const override { return {}; }
    void press(const KeyCombination& keys) override;
    void release(const KeyCombination& keys) override;
    // GetAsyncKeyState costs no round trip to anything, so the held state is polled rather than
    // watched (watch() keeps its default: null).
    bool is_pressed(const KeyCombination& keys) override;

    static UINT system_send_input(std::span<INPUT> events);

private:
    // Sends `events`. When the system takes only part of them, lets go of the keys that did go
    // down, so none stays stuck, and throws KeyboardError saying what to do.
    void send_or_throw(std::vector<INPUT> events, const std::string& name);

    SendInputFn send_input_;
    std::mutex pressed_mutex_;
    // The key-down events of each pressed combination, by its name. Releasing replays them as
    // key ups, so a key is released as it was pressed even when the layout changed in between.
    std::map<std::string, std::vector<INPUT>> pressed_;
};

} // namespace pressiva::keyboard::win32
