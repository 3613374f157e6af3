// pressiva-guardian.exe: started by Pressiva with three inherited handles on its command line:
// --channel, the pipe its records arrive on; --answer, the pipe it answers "ready" on; and
// --watch, Pressiva's process. It follows the records until Pressiva's process ends or the
// channel does. When Pressiva said goodbye first, it leaves; otherwise Pressiva died without
// its clean-up (TerminateProcess, a crash), and the guardian sends the key-ups of the keys
// still down before it leaves. It never presses a key.

#include "keyboard/guardian/guardian_records.h"
#include "keyboard/guardian/held_state.h"
#include "keyboard/windows/win32_api.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pressiva::keyboard;

// Pressiva's end of the channel closes with its process; a copy of it held by another process
// must not hold the clean-up up for longer than this.
constexpr DWORD CHANNEL_END_GRACE_MS = 100;

struct Arguments {
    HANDLE channel = nullptr;
    HANDLE answer = nullptr;
    HANDLE watched = nullptr;
};

Arguments parse_arguments(const char* command_line) {
    Arguments arguments;
    std::istringstream words(command_line);
    std::string word;
    std::uintptr_t value = 0;
    while (words >> word) {
        HANDLE* target = word == "--channel"  ? &arguments.channel
                         : word == "--answer" ? &arguments.answer
                         : word == "--watch"  ? &arguments.watched
                                              : nullptr;
        if (target != nullptr && words >> value) {
            *target = reinterpret_cast<HANDLE>(value);
        }
    }
    return arguments;
}

// The records read so far, shared by the reading thread and the main thread.
class FollowedState {
public:
    void apply(const std::vector<guardian::Record>& records) {
        const std::lock_guard lock(mutex_);
        for (const guardian::Record& record : records) {
            state_.apply(record);
        }
    }
    guardian::HeldState snapshot() const {
        const std::lock_guard lock(mutex_);
        return state_;
    }
    bool said_goodbye() const {
        const std::lock_guard lock(mutex_);
        return state_.said_goodbye();
    }

private:
    mutable std::mutex mutex_;
    guardian::HeldState state_;
};

// Reads records until the channel ends or Pressiva says goodbye, then sets `ended`.
void follow_channel(HANDLE channel, FollowedState& followed, HANDLE ended) {
    guardian::RecordReader reader;
    std::array<char, 4096> bytes{};
    DWORD got = 0;
    while (!followed.said_goodbye() &&
           ReadFile(channel, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
           got > 0) {
        followed.apply(reader.feed(std::string_view(bytes.data(), got)));
    }
    SetEvent(ended);
}

void release(const guardian::HeldState& state) {
    std::vector<INPUT> key_ups;
    const auto& keys = state.keys_down();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(key->code);
        input.ki.wScan = static_cast<WORD>(key->scan);
        input.ki.dwFlags = key->flags | KEYEVENTF_KEYUP;
        key_ups.push_back(input);
    }
    if (!key_ups.empty()) {
        SendInput(static_cast<UINT>(key_ups.size()), key_ups.data(), sizeof(INPUT));
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
    const Arguments arguments = parse_arguments(command_line);
    if (arguments.channel == nullptr || arguments.watched == nullptr) {
        return 2;
    }
    if (arguments.answer != nullptr) {
        const std::string ready = guardian::ready_answer();
        DWORD written = 0;
        WriteFile(arguments.answer, ready.data(), static_cast<DWORD>(ready.size()), &written,
                  nullptr);
        CloseHandle(arguments.answer);
    }

    FollowedState followed;
    const HANDLE channel_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader(follow_channel, arguments.channel, std::ref(followed), channel_ended);
    reader.detach(); // it may stay blocked in ReadFile; the process ends without it

    const std::array<HANDLE, 2> awaited{arguments.watched, channel_ended};
    const DWORD woken =
        WaitForMultipleObjects(static_cast<DWORD>(awaited.size()), awaited.data(), FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) {
        // Pressiva's process has ended: what it wrote before is still in the pipe.
        WaitForSingleObject(channel_ended, CHANNEL_END_GRACE_MS);
    }
    const guardian::HeldState state = followed.snapshot();
    if (!state.said_goodbye()) {
        release(state);
    }
    // Not a return: the reading thread may still wait in ReadFile.
    ExitProcess(0);
}
