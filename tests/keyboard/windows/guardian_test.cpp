// The guardian under Windows (Wine): keys held by a process that is ended with
// TerminateProcess, or that ends without releasing them, go up; the guardian ends with it.

#include "keyboard/windows/win32_api.h"
#include "keyboard_hook_recorder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tlhelp32.h>
#include <vector>

namespace pressiva::keyboard::win32 {
namespace {

using namespace std::chrono_literals;
using test_support::HookedKeyEvent;
using test_support::KeyboardHookRecorder;

constexpr DWORD HELD_TIMEOUT_MS = 30000;
constexpr DWORD END_TIMEOUT_MS = 10000;
constexpr auto HOOK_TIMEOUT = 10s;
constexpr DWORD SSHARP = 0xDF;

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

bool held(int virtual_key) {
    return (GetAsyncKeyState(virtual_key) & 0x8000) != 0;
}

// hold_keys holding "a" and "ß" under the guardian of this build. The constructor returns once
// both are down; the process is ended when the object goes.
class HoldingProcess {
public:
    HoldingProcess() {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE output_read = nullptr;
        HANDLE output_write = nullptr;
        HANDLE input_read = nullptr;
        HANDLE input_write = nullptr;
        if (!CreatePipe(&output_read, &output_write, &inherited, 0) ||
            !CreatePipe(&input_read, &input_write, &inherited, 0)) {
            throw std::runtime_error("cannot create pipes for hold_keys");
        }
        output_.reset(output_read);
        input_.reset(input_write);
        const Handle child_output(output_write);
        const Handle child_input(input_read);
        SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input_read;
        startup.hStdOutput = output_write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        // "ß" in the code page of the program's command line.
        std::string command_line =
            std::string("\"") + HOLD_KEYS_EXE + "\" \"" + PRESSIVA_GUARDIAN_EXE + "\" a \xC3\x9F";
        PROCESS_INFORMATION started{};
        if (!CreateProcessA(HOLD_KEYS_EXE, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &started)) {
            throw std::runtime_error("cannot start hold_keys");
        }
        CloseHandle(started.hThread);
        process_.reset(started.hProcess);
        pid_ = started.dwProcessId;
    }

    ~HoldingProcess() {
        if (process_) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), END_TIMEOUT_MS);
        }
    }

    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    // Reads until "held"; false when the output ends first.
    bool wait_until_held() {
        std::string text;
        std::array<char, 64> bytes{};
        DWORD got = 0;
        while (text.find("held") == std::string::npos) {
            if (!ReadFile(output_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got,
                          nullptr) ||
                got == 0) {
                return false;
            }
            text.append(bytes.data(), got);
        }
        return true;
    }

    // The guardian it started, found among the running processes as its child.
    Handle guardian() const {
        const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            if (entry.th32ParentProcessID == pid_ &&
                _wcsicmp(entry.szExeFile, L"pressiva-guardian.exe") == 0) {
                return Handle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                          entry.th32ProcessID));
            }
        }
        return nullptr;
    }

    void terminate() { TerminateProcess(process_.get(), 1); }
    void ask_to_exit() { input_.reset(); }

    // Its exit code once it has ended.
    std::optional<DWORD> wait_for_end() {
        DWORD code = 0;
        if (WaitForSingleObject(process_.get(), END_TIMEOUT_MS) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_.get(), &code)) {
            return std::nullopt;
        }
        process_.reset();
        return code;
    }

private:
    Handle process_;
    DWORD pid_ = 0;
    Handle input_;
    Handle output_;
};

struct EndCase {
    const char* name;
    bool terminated; // otherwise it ends through exit() with the keys still down
    DWORD exit_code;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldKeysOfAnEndingProcess : public testing::TestWithParam<EndCase> {};

// "ß" has no key on the US layout: it is sent as text (KEYEVENTF_UNICODE), which the hook
// sees as VK_PACKET with the character as its scan code.
TEST_P(HeldKeysOfAnEndingProcess, GoUpAndTheGuardianEnds) {
    const EndCase& c = GetParam();
    ASSERT_FALSE(held('A'));
    KeyboardHookRecorder hook;
    HoldingProcess holder;
    ASSERT_TRUE(holder.wait_until_held()) << "hold_keys did not hold its keys";
    ASSERT_TRUE(held('A'));
    const Handle guardian = holder.guardian();
    ASSERT_TRUE(guardian) << "no guardian runs";
    ASSERT_TRUE(hook.wait_for_key_downs(2, HOOK_TIMEOUT));

    if (c.terminated) {
        holder.terminate();
    } else {
        holder.ask_to_exit();
    }
    EXPECT_EQ(holder.wait_for_end(), c.exit_code);
    ASSERT_EQ(WaitForSingleObject(guardian.get(), END_TIMEOUT_MS), WAIT_OBJECT_0)
        << "the guardian still runs";
    DWORD guardian_exit = 1;
    GetExitCodeProcess(guardian.get(), &guardian_exit);
    EXPECT_EQ(guardian_exit, 0u);

    EXPECT_FALSE(held('A'));
    std::vector<HookedKeyEvent> events = hook.events();
    const auto released = [&](DWORD virtual_key, DWORD scan_code) {
        return std::any_of(events.begin(), events.end(), [&](const HookedKeyEvent& event) {
            return event.key_up && event.virtual_key == virtual_key &&
                   (scan_code == 0 || event.scan_code == scan_code);
        });
    };
    EXPECT_TRUE(released('A', 0));
    EXPECT_TRUE(released(VK_PACKET, SSHARP));
    EXPECT_EQ(hook.key_downs(), (std::vector<DWORD>{'A', VK_PACKET})) << "a key was pressed again";
}

INSTANTIATE_TEST_SUITE_P(Endings, HeldKeysOfAnEndingProcess,
                         testing::Values(EndCase{"TerminateProcess", true, 1},
                                         EndCase{"exit", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pressiva::keyboard::win32
