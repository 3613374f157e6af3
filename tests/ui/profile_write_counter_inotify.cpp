#include "command_test_support.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace pressiva::ui::testing {

ProfileWriteCounter::ProfileWriteCounter(const QString& profiles_path)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      file_name_(QFileInfo(profiles_path).fileName().toStdString()) {
    if (fd_ < 0) {
        ADD_FAILURE() << "inotify_init1: " << std::strerror(errno);
        return;
    }
    const QByteArray folder = QFileInfo(profiles_path).absolutePath().toLocal8Bit();
    // A replacement (QSaveFile renames its temporary file over the old one) arrives as
    // IN_MOVED_TO, a write in place as IN_CLOSE_WRITE.
    if (inotify_add_watch(fd_, folder.constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        ADD_FAILURE() << "inotify_add_watch " << folder.constData() << ": " << std::strerror(errno);
}

ProfileWriteCounter::~ProfileWriteCounter() {
    if (fd_ >= 0)
        close(fd_);
}

int ProfileWriteCounter::writes() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0 && file_name_ == event->name)
                ++writes_;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return writes_;
}

} // namespace pressiva::ui::testing
