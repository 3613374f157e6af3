#include "profile_write_counter.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace pressiva::ui::testing {

// The kernel queues an event when the change is made, so every write that has returned is
// there to read.
struct ProfileWriteCounter::Watch {
    int fd = -1;
    std::string file_name;

    ~Watch() {
        if (fd >= 0)
            close(fd);
    }
};

ProfileWriteCounter::ProfileWriteCounter(const QString& profiles_path)
    : watch_(std::make_unique<Watch>()) {
    watch_->file_name = QFileInfo(profiles_path).fileName().toStdString();
    watch_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_->fd < 0) {
        ADD_FAILURE() << "inotify_init1: " << std::strerror(errno);
        return;
    }
    const QByteArray folder = QFileInfo(profiles_path).absolutePath().toLocal8Bit();
    // A replacement (QSaveFile renames its temporary file over the old one) arrives as
    // IN_MOVED_TO, a write in place as IN_CLOSE_WRITE.
    if (inotify_add_watch(watch_->fd, folder.constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        ADD_FAILURE() << "inotify_add_watch " << folder.constData() << ": " << std::strerror(errno);
}

ProfileWriteCounter::~ProfileWriteCounter() = default;

int ProfileWriteCounter::writes() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(watch_->fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0 && watch_->file_name == event->name)
                ++writes_;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return writes_;
}

} // namespace pressiva::ui::testing
