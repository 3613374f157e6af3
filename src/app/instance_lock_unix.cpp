// flock() on a file in the private instance folder. The file is never removed: removing it
// while another launch waits on it would let two processes lock two different files.

#include "app/instance_lock.h"
#include "keyboard/linux/file_descriptor.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <utility>

namespace pressiva::app {

struct InstanceLock::Handle {
    keyboard::linux_input::FileDescriptor fd;
};

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() = default; // closing the file releases the lock

InstanceLock::Attempt InstanceLock::try_lock() {
    if (handle_) {
        return Attempt::acquired;
    }
    keyboard::linux_input::FileDescriptor fd(open(QFile::encodeName(path_).constData(),
                                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                                                  S_IRUSR | S_IWUSR));
    if (!fd) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return Attempt::failed;
    }
    while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Attempt::held_elsewhere;
        }
        if (errno != EINTR) {
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            return Attempt::failed;
        }
    }
    handle_ = std::make_unique<Handle>(Handle{std::move(fd)});
    return Attempt::acquired;
}

} // namespace pressiva::app
