#include "keyboard/windows/win32_keyboard.h"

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

} // namespace

Win32Keyboard::Win32Keyboard(SendInputFn send_input) : send_input_(std::move(send_input)) {}

UINT Win32Keyboard::system_send_input(std::span<INPUT> events) {
    return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

void Win32Keyboard::press(const KeyCombination& keys) {
    const std::string name = combination_name(keys);
    std::vector<INPUT> events = key_down_events(keys, foreground_layout());
    send_or_throw(events, name);
    const std::scoped_lock lock(pressed_mutex_);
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
    if (events.empty()) {
        events = key_up_events(keys, foreground_layout());
    }
    send_or_throw(std::move(events), name);
}

bool Win32Keyboard::is_pressed(const KeyCombination& keys) {
    const std::vector<int> virtual_keys =
        held_state_keys(keys, foreground_layout(), combination_name(keys));
    for (const int key : virtual_keys) {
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
    return std::make_unique<win32::Win32Keyboard>();
}

} // namespace pressiva::keyboard
