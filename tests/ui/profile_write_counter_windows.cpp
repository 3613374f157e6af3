#include "keyboard/windows/win32_api.h"
#include "profile_write_counter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace pressiva::ui::testing {

namespace {

// A marker file made in the watched folder and removed again: its creation is the last event
// that writes() waits for. Its name is not one of QSaveFile's temporary names.
constexpr wchar_t MARKER_NAME[] = L"write-counter.mark";
constexpr DWORD MARKER_PATIENCE_MS = 10000;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle owned(HANDLE handle) {
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

} // namespace

// Windows reports a folder's changes to a read that is waiting for them; the system delivers
// them later than the change (Wine's server reads them from inotify in its own time). So
// writes() makes a marker file after the writes it counts and reads events until the marker's
// creation arrives: the changes come in order, so every earlier write has arrived by then.
struct ProfileWriteCounter::Watch {
    std::wstring file_name;
    QString marker_path;
    Handle folder;
    Handle event;
    OVERLAPPED overlapped{};
    alignas(DWORD) std::array<std::byte, 16384> buffer{};
    bool reading = false;

    bool start_read() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.get();
        // A QSaveFile write ends in a rename over the file (a new file too); a file created
        // under the name in place arrives as an addition.
        reading =
            ReadDirectoryChangesW(folder.get(), buffer.data(), buffer.size(), FALSE,
                                  FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr) != 0;
        if (!reading)
            ADD_FAILURE() << "ReadDirectoryChangesW failed: error " << GetLastError();
        return reading;
    }

    ~Watch() {
        if (reading) {
            CancelIoEx(folder.get(), &overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(folder.get(), &overlapped, &ignored, TRUE);
        }
    }
};

ProfileWriteCounter::ProfileWriteCounter(const QString& profiles_path)
    : watch_(std::make_unique<Watch>()) {
    const QFileInfo file(profiles_path);
    watch_->file_name = file.fileName().toStdWString();
    watch_->marker_path =
        file.absolutePath() + QLatin1Char('/') + QString::fromWCharArray(MARKER_NAME);
    const std::wstring folder = QDir::toNativeSeparators(file.absolutePath()).toStdWString();
    watch_->folder = owned(CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    watch_->event = owned(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!watch_->folder || !watch_->event) {
        ADD_FAILURE() << "cannot watch " << file.absolutePath().toStdString() << ": error "
                      << GetLastError();
        return;
    }
    watch_->start_read();
}

ProfileWriteCounter::~ProfileWriteCounter() = default;

int ProfileWriteCounter::writes() {
    Watch& watch = *watch_;
    if (!watch.reading)
        return writes_;
    QFile marker(watch.marker_path);
    if (!marker.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot make " << watch.marker_path.toStdString();
        return writes_;
    }
    marker.close();

    bool marker_seen = false;
    const ULONGLONG deadline = GetTickCount64() + MARKER_PATIENCE_MS;
    while (!marker_seen && watch.reading) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline ||
            WaitForSingleObject(watch.event.get(), static_cast<DWORD>(deadline - now)) !=
                WAIT_OBJECT_0) {
            ADD_FAILURE() << "the folder's changes did not arrive within " << MARKER_PATIENCE_MS
                          << " ms";
            break;
        }
        DWORD got = 0;
        watch.reading = false;
        if (!GetOverlappedResult(watch.folder.get(), &watch.overlapped, &got, FALSE)) {
            ADD_FAILURE() << "reading the folder's changes failed: error " << GetLastError();
            break;
        }
        if (got == 0) {
            ADD_FAILURE() << "the folder's changes overflowed the buffer";
            break;
        }
        for (DWORD offset = 0;;) {
            const auto* change =
                reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watch.buffer.data() + offset);
            const std::wstring name(change->FileName, change->FileNameLength / sizeof(wchar_t));
            const bool created = change->Action == FILE_ACTION_RENAMED_NEW_NAME ||
                                 change->Action == FILE_ACTION_ADDED;
            if (created && name == watch.file_name)
                ++writes_;
            if (change->Action == FILE_ACTION_ADDED && name == MARKER_NAME)
                marker_seen = true;
            if (change->NextEntryOffset == 0)
                break;
            offset += change->NextEntryOffset;
        }
        watch.start_read();
    }
    QFile::remove(watch.marker_path);
    return writes_;
}

} // namespace pressiva::ui::testing
