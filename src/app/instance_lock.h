#pragma once

// The lock that makes a copy the one copy: the system ties it to the open file, so it ends
// with the process however that ends (a crash and SIGKILL included). No process number is
// written or trusted: a number that a later process reuses can never keep the lock held. One
// implementation per platform, chosen by the build.

#include <QString>
#include <memory>

namespace pressiva::app {

class InstanceLock {
public:
    enum class Attempt {
        acquired,       // this process holds the lock until the object goes
        held_elsewhere, // a live process holds it
        failed,         // the lock file cannot be opened; error() says why
    };

    explicit InstanceLock(QString path);
    ~InstanceLock(); // releases the lock; the file stays for the next copy
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when no process holds it, without waiting.
    Attempt try_lock();
    const QString& path() const { return path_; }
    // The system's reason of the last failed attempt.
    const QString& error() const { return error_; }

private:
    struct Handle;
    QString path_;
    QString error_;
    std::unique_ptr<Handle> handle_; // set while the lock is held
};

} // namespace pressiva::app
