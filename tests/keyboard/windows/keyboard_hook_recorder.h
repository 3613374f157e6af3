#pragma once

#include "keyboard/windows/win32_api.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace pressiva::keyboard::win32::test_support {

// What a low-level keyboard hook saw of one key event.
struct HookedKeyEvent {
    DWORD virtual_key = 0;
    DWORD scan_code = 0;
    bool extended = false;
    bool key_up = false;
    bool injected = false;

    friend bool operator==(const HookedKeyEvent&, const HookedKeyEvent&) = default;
};

// Records every key event that reaches the system, through a WH_KEYBOARD_LL hook installed on
// a thread of its own that pumps the hook's messages (the system calls a low-level hook on the
// thread that installed it, and only while that thread reads messages).
class KeyboardHookRecorder {
public:
    // Returns once the hook is in place; throws std::runtime_error when it cannot be installed.
    KeyboardHookRecorder();
    ~KeyboardHookRecorder();

    KeyboardHookRecorder(const KeyboardHookRecorder&) = delete;
    KeyboardHookRecorder& operator=(const KeyboardHookRecorder&) = delete;

    std::vector<HookedKeyEvent> events() const;
    // The virtual keys of the key-down events, in order.
    std::vector<DWORD> key_downs() const;
    // Waits until `count` key downs are recorded or `timeout` passed; true when they were.
    bool wait_for_key_downs(std::size_t count, std::chrono::milliseconds timeout) const;
    void clear();

private:
    static LRESULT CALLBACK hook_procedure(int code, WPARAM message, LPARAM data);
    void pump_messages();
    void record(const HookedKeyEvent& event);
    std::size_t key_down_count() const; // expects mutex_ held

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<HookedKeyEvent> events_;
    bool ready_ = false;
    bool failed_ = false;
    DWORD thread_id_ = 0;
    std::thread thread_;
};

} // namespace pressiva::keyboard::win32::test_support
