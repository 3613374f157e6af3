// The lock file opened without sharing: while a process has it open, every other open fails
// with a sharing violation, and Windows closes it when the process ends in any way.

#include "app/instance_lock.h"
#include "keyboard/windows/win32_api.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace pressiva::app {

struct InstanceLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;

    explicit Handle(HANDLE opened) : file(opened) {}
    ~Handle() { CloseHandle(file); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() = default; // closing the file releases the lock

InstanceLock::Attempt InstanceLock::try_lock() {
    if (handle_) {
        return Attempt::acquired;
    }
    const std::wstring native = QDir::toNativeSeparators(path_).toStdWString();
    // Not inherited by child processes, so none of them can keep the lock after this one.
    HANDLE file = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, /*dwShareMode=*/0,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Access is also denied while a copy of an older version removes its lock file.
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
            (error == ERROR_ACCESS_DENIED && QFileInfo::exists(path_))) {
            return Attempt::held_elsewhere;
        }
        error_ = qt_error_string(static_cast<int>(error));
        return Attempt::failed;
    }
    handle_ = std::make_unique<Handle>(file);
    return Attempt::acquired;
}

} // namespace pressiva::app
