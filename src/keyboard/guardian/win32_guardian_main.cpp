// pressiva-guardian.exe: started by Pressiva with three inherited handles on its command line:
// --channel, the pipe its records arrive on; --answer, the pipe it answers "ready" on; and
// --watch, Pressiva's process. It follows the records until Pressiva's process ends or the
// channel does. When Pressiva said goodbye first, it leaves; otherwise Pressiva died without
// its clean-up (TerminateProcess, a crash), and the guardian sends the key-ups of the keys
// still down before it leaves. It never presses a key.

#include "keyboard/guardian/guardian_records.h"
#include "keyboard/guardian/held_state.h"
#include "keyboard/windows/win32_api.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pressiva::keyboard;

// How often the records that have arrived are taken in. Nothing wakes the guardian for a
// record: a wake-up at each key event would take the processor from Pressiva at the moment a
// press is timed. Its pipe holds far more records than Pressiva sends in this time.
constexpr DWORD DRAIN_PERIOD_MS = 250;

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

// Takes in what has arrived on the channel without waiting; false once the channel has ended
// (Pressiva's end is closed and everything it wrote has been read).
bool drain_channel(HANDLE channel, guardian::RecordReader& reader, guardian::HeldState& state) {
    std::array<char, 4096> bytes{};
    while (true) {
        DWORD available = 0;
        if (!PeekNamedPipe(channel, nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            return true;
        }
        DWORD got = 0;
        const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(bytes.size()));
        if (!ReadFile(channel, bytes.data(), wanted, &got, nullptr) || got == 0) {
            return false;
        }
        for (const guardian::Record& record : reader.feed(std::string_view(bytes.data(), got))) {
            state.apply(record);
        }
    }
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

    guardian::HeldState state;
    guardian::RecordReader reader;
    while (!state.said_goodbye()) {
        // Pressiva's process ends at once however it is ended; what it wrote before is still
        // in the pipe, and is read before anything is let go of.
        const DWORD woken = WaitForSingleObject(arguments.watched, DRAIN_PERIOD_MS);
        const bool open = drain_channel(arguments.channel, reader, state);
        if (woken != WAIT_TIMEOUT || !open) {
            break;
        }
    }
    if (!state.said_goodbye()) {
        release(state);
    }
    return 0;
}
