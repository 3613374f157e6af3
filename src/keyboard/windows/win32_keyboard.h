#pragma once

#include "keyboard/guardian/guardian_link.h"
#include "keyboard/keyboard.h"
#include "keyboard/windows/win32_api.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pressiva::keyboard::win32 {

// The Windows keyboard: SendInput for key events (virtual-key code and scan code of the
// keyboard layout of the window in front), GetAsyncKeyState for the held state. A guardian
// process sends the key-ups of the keys still down if this process is ended without its own
// clean-up (TerminateProcess, a crash; see guardian/guardian_link.h).
class Win32Keyboard final : public Keyboard {
public:
    // Hands events to the system and returns how many it accepted, as SendInput does.
    using SendInputFn = std::function<UINT(std::span<INPUT> events)>;

    // `send_input` replaces SendInput in tests that need the system to refuse events. Keys are
    // guarded by the guardian program `guardian_program`, or by none when it is empty.
    explicit Win32Keyboard(SendInputFn send_input = system_send_input,
                           const std::filesystem::path& guardian_program = {});

    bool is_available() const override { return true; }
    std::string unavailable_reason() const override { return {}; }
    void press(const KeyCombination& keys) override;
    void release(const KeyCombination& keys) override;
    // GetAsyncKeyState costs no round trip to anything, so the held state is polled rather than
    // watched (watch() keeps its default: null).
    bool is_pressed(const KeyCombination& keys) override;
    std::string protect_held_keys() override { return guardian_.protect(); }

    static UINT system_send_input(std::span<INPUT> events);

private:
    // Tells the guardian's table that `events` go down, or are up (key-ups, or key-downs that
    // never went out).
    void note_going_down(const std::vector<INPUT>& events);
    void note_gone_up(const std::vector<INPUT>& events);

    // Sends `events`. When the system takes only part of them, lets go of the keys that did go
    // down, so none stays stuck, and throws KeyboardError saying what to do.
    void send_or_throw(std::vector<INPUT> events, const std::string& name);

    SendInputFn send_input_;
    std::mutex pressed_mutex_;
    // The key-down events of each pressed combination, by its name. Releasing replays them as
    // key ups, so a key is released as it was pressed even when the layout changed in between.
    std::map<std::string, std::vector<INPUT>> pressed_;
    // Held from a key event's note in the table to its sending, so that the table follows the
    // events of two threads in the order they happen.
    std::mutex sending_mutex_;
    guardian::GuardianLink guardian_;
};

} // namespace pressiva::keyboard::win32
