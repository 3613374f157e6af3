/*
 * Turns key combinations into SendInput events and keeps the guardian's table in step with them. A
 * press builds key-down events under the foreground layout, notes them with the guardian, sends
 * them and files them under the combination's name; a release looks them up by that name and sends
 * them back as key-ups. The held state is read straight from Windows and touches none of this. The
 * two mutexes are never held together: press takes the sending one first and release the pressed
 * one first, so nesting them could deadlock.
 */
#include "keyboard/windows/win32_keyboard.h"

#include "keyboard/guardian/guardian_process.h"
#include "keyboard/key_names.h"
#include "keyboard/windows/key_events.h"

#include <utility>

namespace pressiva::keyboard {
namespace win32 {
namespace {

// GetAsyncKeyState sets the most significant bit while the key is down.
constexpr SHORT KEY_DOWN_BIT = static_cast<SHORT>(0x8000);

// Characters and scan codes depend on the layout of the program that receives the keys, which
// may differ from Pressiva's own (each thread has its own layout on Windows).
HKL foreground_layout() {
    const HWND foreground = GetForegroundWindow();
    // Thread 0 means the calling thread to GetKeyboardLayout, so with no window in front our own
    // layout is used.
    const DWORD thread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const HKL layout = GetKeyboardLayout(thread);
    return layout ? layout : GetKeyboardLayout(0);
}

std::string blocked_message(const std::string& name) {
    return "Windows blocked the key events of '" + name +
           "'. The program with the keyboard focus probably runs with higher rights than "
           "Pressiva, or the screen is locked. Run Pressiva with the same rights as the target "
           "program (for example as administrator).";
}

// A key as the guardian lets go of it: the flags of its key-down.
guardian::GuardedKey guarded(const INPUT& event) {
    // Dropping the key-up flag gives both directions of a key the same entry: flags 0x000A (scan
    // code, key up) become 0x0008, as noted on the way down.
    return {event.ki.wVk, event.ki.wScan, event.ki.dwFlags & ~static_cast<DWORD>(KEYEVENTF_KEYUP)};
}

} // namespace

Win32Keyboard::Win32Keyboard(SendInputFn send_input, const std::filesystem::path& guardian_program)
    : send_input_(std::move(send_input)),
      guardian_(guardian_program.empty() ? guardian::GuardianLaunch{}
                                         : guardian::GuardianLaunch{guardian_program, {}}) {}

void Win32Keyboard::note_going_down(const std::vector<INPUT>& events) {
    for (const INPUT& event : events) {
        guardian_.key_going_down(guarded(event));
    }
}

void Win32Keyboard::note_gone_up(const std::vector<INPUT>& events) {
    for (const INPUT& event : events) {
        guardian_.key_gone_up(guarded(event));
    }
}

UINT Win32Keyboard::system_send_input(std::span<INPUT> events) {
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

void Win32Keyboard::press(const KeyCombination& keys) {
    const std::string name = combination_name(keys);
    std::vector<INPUT> events = key_down_events(keys, foreground_layout());
    {
        const std::scoped_lock sending(sending_mutex_);
        // Noted before sending, so the guardian already knows the keys if this process dies in
        // between.
        note_going_down(events);
        try {
            send_or_throw(events, name);
        } catch (...) {
            note_gone_up(events); // what went down was let go of again
            throw;
        }
    }
    const std::scoped_lock lock(pressed_mutex_);
    // Reached only when every event was accepted; pressing the same name again replaces its entry.
    pressed_[name] = std::move(events);
}

void Win32Keyboard::release(const KeyCombination& keys) {
    const std::string name = combination_name(keys);
    std::vector<INPUT> events;
    {
        const std::scoped_lock lock(pressed_mutex_);
        if (const auto found = pressed_.find(name); found != pressed_.end()) {
            events = reversed_as_key_ups(found->second);
            pressed_.erase(found);
        }
    }
    // Nothing is stored under this name, so the key-ups are worked out from the layout now in
    // front.
    if (events.empty()) {
        events = key_up_events(keys, foreground_layout());
    }
    const std::scoped_lock sending(sending_mutex_);
    // A refused release leaves its keys in the guardian's care.
    send_or_throw(events, name);
    note_gone_up(events);
}

bool Win32Keyboard::is_pressed(const KeyCombination& keys) {
    const std::vector<int> virtual_keys =
        held_state_keys(keys, foreground_layout(), combination_name(keys));
    for (const int key : virtual_keys) {
        // Only the top bit counts: a result of 0x0001 masks to 0 and reads as up.
        if ((GetAsyncKeyState(key) & KEY_DOWN_BIT) == 0) {
            return false;
        }
    }
    return true;
}

void Win32Keyboard::send_or_throw(std::vector<INPUT> events, const std::string& name) {
    const UINT accepted = send_input_(events);
    if (accepted >= events.size()) {
        return;
    }
    std::vector<INPUT> stuck;
    // The accepted events are the first ones in order. If Ctrl down, C down stops after 1, only
    // Ctrl is let go of; a refused release holds only key-ups, so nothing is sent back.
    for (UINT i = 0; i < accepted; ++i) {
        if ((events[i].ki.dwFlags & KEYEVENTF_KEYUP) == 0) {
            stuck.push_back(events[i]);
        }
    }
    if (!stuck.empty()) {
        std::vector<INPUT> let_go = reversed_as_key_ups(stuck);
        send_input_(let_go);
    }
    throw KeyboardError(blocked_message(name));
}

} // namespace win32

std::unique_ptr<Keyboard> create_system_keyboard() {
    return create_system_keyboard(guardian::installed_guardian_program());
}

std::unique_ptr<Keyboard> create_system_keyboard(const std::filesystem::path& guardian_program) {
    // The sender is spelled out, though it is the default, because the guardian path comes after
    // it.
    return std::make_unique<win32::Win32Keyboard>(win32::Win32Keyboard::system_send_input,
                                                  guardian_program);
}

} // namespace pressiva::keyboard
