/*
 * Runs a low-level keyboard hook on a thread of its own and collects what it sees for a test
 * thread to query. The constructor starts the thread and blocks until it reports success or
 * failure; from then on each hook call appends an event under the mutex and wakes waiters. The
 * destructor ends the message loop, which also removes the hook.
 */
#include "keyboard_hook_recorder.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace pressiva::keyboard::win32::test_support {
namespace {

// The hook procedure gets no user pointer; it runs on the recorder's own thread, so a
// thread-local pointer finds the recorder without any state shared between threads.
thread_local KeyboardHookRecorder* hook_owner = nullptr;

struct HookDeleter {
    void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};
using HookHandle = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookDeleter>;

} // namespace

KeyboardHookRecorder::KeyboardHookRecorder() {
    thread_ = std::thread([this] { pump_messages(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_ || failed_; });
    if (failed_) {
        lock.unlock();
        // The destructor does not run when the constructor throws, and destroying a thread that is
        // still joinable would terminate the program.
        thread_.join();
        throw std::runtime_error("Could not install a low-level keyboard hook (error " +
                                 std::to_string(GetLastError()) + ")");
    }
}

KeyboardHookRecorder::~KeyboardHookRecorder() {
    // thread_id_ can be read without the lock: it was written before ready_ was set, and the
    // constructor waited for that. Joining ensures that no hook call can still use this object.
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
}

void KeyboardHookRecorder::pump_messages() {
    hook_owner = this;
    // A local, so the hook is removed on this same thread when the function returns.
    const HookHandle hook(
        SetWindowsHookExW(WH_KEYBOARD_LL, &hook_procedure, GetModuleHandleW(nullptr), 0));
    MSG message;
    // Creates the thread's message queue, so that WM_QUIT can be posted to it.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    {
        const std::scoped_lock lock(mutex_);
        thread_id_ = GetCurrentThreadId();
        ready_ = hook != nullptr;
        failed_ = hook == nullptr;
    }
    changed_.notify_all();
    if (!hook) {
        return;
    }
    // Stops on WM_QUIT, which yields 0, and on an error, which yields -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
}

LRESULT CALLBACK KeyboardHookRecorder::hook_procedure(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && hook_owner) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        hook_owner->record({key->vkCode, key->scanCode, (key->flags & LLKHF_EXTENDED) != 0,
                            message == WM_KEYUP || message == WM_SYSKEYUP,
                            (key->flags & LLKHF_INJECTED) != 0});
    }
    // Passing the event on keeps the recorder an observer: the keys still reach other hooks and
    // programs.
    return CallNextHookEx(nullptr, code, message, data);
}

void KeyboardHookRecorder::record(const HookedKeyEvent& event) {
    {
        const std::scoped_lock lock(mutex_);
        events_.push_back(event);
    }
    changed_.notify_all();
}

std::vector<HookedKeyEvent> KeyboardHookRecorder::events() const {
    const std::scoped_lock lock(mutex_);
    return events_;
}

std::vector<DWORD> KeyboardHookRecorder::key_downs() const {
    const std::scoped_lock lock(mutex_);
    std::vector<DWORD> keys;
    for (const HookedKeyEvent& event : events_) {
        if (!event.key_up) {
            keys.push_back(event.virtual_key);
        }
    }
    return keys;
}

// Takes no lock because the wait predicate calls it with mutex_ already held, and std::mutex
// cannot be locked twice by one thread.
std::size_t KeyboardHookRecorder::key_down_count() const {
    std::size_t count = 0;
    for (const HookedKeyEvent& event : events_) {
        count += event.key_up ? 0 : 1;
    }
    return count;
}

bool KeyboardHookRecorder::wait_for_key_downs(std::size_t count,
                                              std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Counts events since the start or the last clear(), not distinct keys, so downs recorded
    // before the call count too.
    return changed_.wait_for(lock, timeout, [&] { return key_down_count() >= count; });
}

void KeyboardHookRecorder::clear() {
    const std::scoped_lock lock(mutex_);
    events_.clear();
}

} // namespace pressiva::keyboard::win32::test_support
