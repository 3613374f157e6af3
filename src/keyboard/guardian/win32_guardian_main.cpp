// pressiva-guardian.exe: started by Pressiva with four inherited handles on its command line:
// --channel, a pipe that carries nothing and breaks when Pressiva ends or says goodbye;
// --answer, the pipe it answers "ready" on; --watch, Pressiva's process; --table, the memory
// that holds the table of what Pressiva holds (held_table.h). It sleeps until Pressiva's
// process ends or the channel breaks. When Pressiva said goodbye in the table, it leaves;
// otherwise Pressiva died without its clean-up (TerminateProcess, a crash), and the guardian
// sends the key-ups of the keys still down before it leaves. It never presses a key.

#include "keyboard/guardian/guardian_answer.h"
#include "keyboard/guardian/held_table.h"
#include "keyboard/windows/win32_api.h"

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pressiva::keyboard;

struct Arguments {
    HANDLE channel = nullptr;
    HANDLE answer = nullptr;
    HANDLE watched = nullptr;
    HANDLE table = nullptr;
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
                         : word == "--table"  ? &arguments.table
                                              : nullptr;
        if (target != nullptr && words >> value) {
            *target = reinterpret_cast<HANDLE>(value);
        }
    }
    return arguments;
}

void answer(HANDLE pipe, const std::string& line) {
    DWORD written = 0;
    WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(pipe);
}

// Nothing is ever written to the channel: a read returns once it breaks.
void wait_for_channel_end(HANDLE channel, HANDLE ended) {
    std::array<char, 64> bytes{};
    DWORD got = 0;
    while (ReadFile(channel, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
    }
    SetEvent(ended);
}

void release(const guardian::HeldState& held) {
    std::vector<INPUT> key_ups;
    for (auto key = held.keys_down.rbegin(); key != held.keys_down.rend(); ++key) {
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
    if (arguments.channel == nullptr || arguments.watched == nullptr ||
        arguments.table == nullptr || arguments.answer == nullptr) {
        return 2;
    }
    const void* mapped =
        MapViewOfFile(arguments.table, FILE_MAP_READ, 0, 0, sizeof(guardian::HeldTable));
    if (mapped == nullptr) {
        answer(arguments.answer,
               guardian::failure_answer("it cannot read Pressiva's table of held keys"));
        return 1;
    }
    const auto& table = *static_cast<const guardian::HeldTable*>(mapped);
    answer(arguments.answer, guardian::ready_answer());

    const HANDLE channel_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread(wait_for_channel_end, arguments.channel, channel_ended).detach();
    const std::array<HANDLE, 2> awaited{arguments.watched, channel_ended};
    WaitForMultipleObjects(static_cast<DWORD>(awaited.size()), awaited.data(), FALSE, INFINITE);

    if (const guardian::HeldState held = guardian::read_held_state(table); !held.said_goodbye) {
        release(held);
    }
    // Not a return: the thread that waits for the channel may still wait in ReadFile.
    ExitProcess(0);
}
