// The guardian as a child process that waits on a handle of Pressiva's process and on a pipe
// that carries nothing and breaks when Pressiva closes it (goodbye) or ends: TerminateProcess
// runs none of Pressiva's code, but ends the wait at once. It answers on a second pipe, and
// reads the table from a file mapping. Each handle is passed by its number on the command
// line and inherited by the guardian alone.

#include "keyboard/guardian/guardian_answer.h"
#include "keyboard/guardian/guardian_process.h"
#include "keyboard/windows/win32_api.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pressiva::keyboard::guardian {
namespace {

// How long the end of a guardian is waited for after its channel has closed; it ends at once
// then, having nothing to do.
constexpr DWORD EXIT_WAIT_MS = 500;
constexpr DWORD ANSWER_POLL_MS = 5;
constexpr std::size_t MAX_ANSWER_BYTES = 200;

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::string system_message(DWORD error) {
    std::array<char, 512> text{};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string message(text.data(), length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}

std::wstring widened(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string narrowed(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

std::wstring handle_number(HANDLE handle) {
    return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle));
}

// One end of a new anonymous pipe, the other end inheritable.
struct Pipe {
    Handle read;
    Handle write;
};

Pipe make_pipe(bool inherit_read) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0)) {
        throw GuardianError("cannot create its channel: " + system_message(GetLastError()));
    }
    Pipe pipe{Handle(read), Handle(write)};
    SetHandleInformation(inherit_read ? read : write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return pipe;
}

class WindowsGuardian final : public GuardianProcess {
public:
    WindowsGuardian(Handle process, Handle channel, Handle answers)
        : process_(std::move(process)), channel_(std::move(channel)), answers_(std::move(answers)) {
    }

    ~WindowsGuardian() override {
        channel_.reset();
        if (process_) {
            WaitForSingleObject(process_.get(), EXIT_WAIT_MS);
        }
    }

    WindowsGuardian(const WindowsGuardian&) = delete;
    WindowsGuardian& operator=(const WindowsGuardian&) = delete;

    // Anonymous pipes cannot be waited on: the answer is looked for in short steps, once per
    // guardian.
    std::string await_ready(std::chrono::milliseconds timeout) override {
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
        std::string answer;
        while (answer.find('\n') == std::string::npos && answer.size() <= MAX_ANSWER_BYTES) {
            DWORD available = 0;
            if (!PeekNamedPipe(answers_.get(), nullptr, 0, nullptr, &available, nullptr)) {
                return "it ended as soon as it started";
            }
            if (available == 0) {
                if (GetTickCount64() >= deadline) {
                    return "it did not answer within " + std::to_string(timeout.count() / 1000) +
                           " s";
                }
                Sleep(ANSWER_POLL_MS);
                continue;
            }
            std::array<char, 64> bytes{};
            DWORD got = 0;
            if (!ReadFile(answers_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got,
                          nullptr) ||
                got == 0) {
                return "it ended as soon as it started";
            }
            answer.append(bytes.data(), got);
        }
        return failure_in_answer(answer.substr(0, answer.find('\n'))).value_or("");
    }

    bool has_ended() override {
        return !process_ || WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
    }

    void abandon() override {
        if (process_) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), INFINITE);
            process_.reset();
        }
    }

private:
    Handle process_;
    Handle channel_; // Pressiva's end of the channel, closed to say goodbye
    Handle answers_; // Pressiva's end of the guardian's answers
};

// Starts the process with `handles` as the only ones it inherits.
Handle create_process(const std::wstring& program, std::wstring command_line,
                      std::vector<HANDLE> handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        throw GuardianError("cannot pass it its channel: " + system_message(GetLastError()));
    }
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
        const DWORD error = GetLastError();
        DeleteProcThreadAttributeList(attributes);
        throw GuardianError("cannot pass it its channel: " + system_message(error));
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION started{};
    // Out of Pressiva's job where the job allows it: closing a job that kills its processes
    // would otherwise end the guardian together with Pressiva.
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_BREAKAWAY_FROM_JOB;
    BOOL created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                  flags, nullptr, nullptr, &startup.StartupInfo, &started);
    if (!created && GetLastError() == ERROR_ACCESS_DENIED) {
        flags &= ~static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB);
        created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                 flags, nullptr, nullptr, &startup.StartupInfo, &started);
    }
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(attributes);
    if (!created) {
        throw GuardianError(narrowed(program) + ": " + system_message(error));
    }
    CloseHandle(started.hThread);
    return Handle(started.hProcess);
}

// The table in a file mapping of the paging file, mapped here for writing.
class MappedTable final : public SharedTable {
public:
    MappedTable()
        : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(sizeof(HeldTable)), nullptr)) {
        if (!mapping_) {
            throw GuardianError("CreateFileMapping: " + system_message(GetLastError()));
        }
        table_ = static_cast<HeldTable*>(
            MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(HeldTable)));
        if (table_ == nullptr) {
            throw GuardianError("MapViewOfFile: " + system_message(GetLastError()));
        }
    }

    ~MappedTable() override { UnmapViewOfFile(table_); }

    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    HeldTable& table() override { return *table_; }
    HANDLE mapping() const { return mapping_.get(); }

private:
    Handle mapping_;
    HeldTable* table_ = nullptr;
};

// A copy of `handle` that a child process may inherit, with only the rights it needs.
Handle inheritable_copy(HANDLE handle, DWORD access, const char* what) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, access, TRUE,
                         0)) {
        throw GuardianError(std::string("cannot give it ") + what + ": " +
                            system_message(GetLastError()));
    }
    return Handle(copy);
}

} // namespace

std::unique_ptr<SharedTable> create_shared_table() {
    return std::make_unique<MappedTable>();
}

std::unique_ptr<GuardianProcess> start_guardian(const GuardianLaunch& launch, SharedTable& shared) {
    const auto* table = dynamic_cast<const MappedTable*>(&shared);
    if (table == nullptr) {
        throw GuardianError("its table is not in shared memory");
    }
    Pipe channel = make_pipe(true);
    Pipe answers = make_pipe(false);
    const Handle watched =
        inheritable_copy(GetCurrentProcess(), SYNCHRONIZE, "a handle of this process");
    const Handle mapping = inheritable_copy(table->mapping(), FILE_MAP_READ, "its table");

    const std::wstring program = launch.program.wstring();
    std::wstring command_line =
        L"\"" + program + L"\" --channel " + handle_number(channel.read.get()) + L" --answer " +
        handle_number(answers.write.get()) + L" --watch " + handle_number(watched.get()) +
        L" --table " + handle_number(mapping.get());
    for (const std::string& argument : launch.arguments) {
        command_line += L" \"" + widened(argument) + L"\"";
    }
    Handle process =
        create_process(program, command_line,
                       {channel.read.get(), answers.write.get(), watched.get(), mapping.get()});
    // The guardian's ends are its own now: an end left open here would keep the pipe from
    // breaking when the guardian goes.
    return std::make_unique<WindowsGuardian>(std::move(process), std::move(channel.write),
                                             std::move(answers.read));
}

} // namespace pressiva::keyboard::guardian
