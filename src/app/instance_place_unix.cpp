// The lock and the socket live in $XDG_RUNTIME_DIR when it is private to the user, otherwise
// in a folder of Pressiva's own under the temporary folder. Every user can create names in
// the temporary folder, so that folder is checked after it is made or found: a folder that
// another user made first, or a link, is refused rather than used.

#include "app/instance_place.h"
#include "keyboard/linux/file_descriptor.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pressiva::app {
namespace {

using keyboard::linux_input::FileDescriptor;

constexpr mode_t PRIVATE_MODE = S_IRWXU; // 0700
constexpr mode_t PERMISSION_BITS = 07777;

QString system_error(int error_number) {
    return QString::fromLocal8Bit(std::strerror(error_number));
}

QString octal(mode_t mode) {
    return QStringLiteral("0%1").arg(mode & PERMISSION_BITS, 3, 8, QLatin1Char('0'));
}

[[noreturn]] void refuse(const QString& message) {
    throw InstancePlaceError(message.toStdString());
}

// A directory itself, not a link to one, owned by this user and closed to everyone else.
bool is_private_folder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == getuid() &&
           (status.st_mode & PERMISSION_BITS) == PRIVATE_MODE;
}

// $XDG_RUNTIME_DIR when it names a private folder. Its bytes must be text in the system's
// encoding: Qt would name a look-alike folder in place of one that is not.
QString runtime_folder() {
    const QByteArray bytes = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = QFile::decodeName(bytes);
    struct stat status {};
    if (bytes.isEmpty() || !bytes.startsWith('/') || QFile::encodeName(folder) != bytes ||
        lstat(bytes.constData(), &status) != 0 || !is_private_folder(status)) {
        return {};
    }
    return folder;
}

// Makes `folder` with mode 0700, or finds it, and checks what stands there without following a
// link: it must be a folder that this user owns and only this user can enter.
void make_private_folder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    const bool made = mkdir(path.constData(), PRIVATE_MODE) == 0;
    if (!made && errno != EEXIST) {
        refuse(QStringLiteral("Cannot create the folder '%1' for Pressiva's lock: %2")
                   .arg(folder, system_error(errno)));
    }
    const QString remedy =
        QStringLiteral("set XDG_RUNTIME_DIR to a folder that only you can use (mode 0700)");
    FileDescriptor fd(open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP || errno == ENOTDIR) {
            refuse(QStringLiteral("'%1' should be a folder of Pressiva's own but is a link or a "
                                  "file; Pressiva will not use it. Remove it, or %2.")
                       .arg(folder, remedy));
        }
        refuse(QStringLiteral("Cannot open the folder '%1' for Pressiva's lock: %2")
                   .arg(folder, system_error(errno)));
    }
    struct stat status {};
    if (fstat(fd.get(), &status) != 0) {
        refuse(QStringLiteral("Cannot check the folder '%1' for Pressiva's lock: %2")
                   .arg(folder, system_error(errno)));
    }
    if (status.st_uid != getuid()) {
        refuse(QStringLiteral("The folder '%1' for Pressiva's lock was made by another user "
                              "(uid %2); Pressiva will not use it. Have it removed, or %3.")
                   .arg(folder, QString::number(status.st_uid), remedy));
    }
    // A umask can take bits from a new folder's mode, never add any.
    if (made && (status.st_mode & PERMISSION_BITS) != PRIVATE_MODE &&
        fchmod(fd.get(), PRIVATE_MODE) == 0) {
        status.st_mode = (status.st_mode & ~PERMISSION_BITS) | PRIVATE_MODE;
    }
    if (!is_private_folder(status)) {
        refuse(QStringLiteral("The folder '%1' for Pressiva's lock is open to other users (mode "
                              "%2); Pressiva will not use it. Remove it so that Pressiva makes "
                              "it anew, or %3.")
                   .arg(folder, octal(status.st_mode), remedy));
    }
}

} // namespace

QString user_identity() {
    return QString::number(getuid());
}

QString private_instance_folder() {
    if (QString runtime = runtime_folder(); !runtime.isEmpty()) {
        return runtime;
    }
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("pressiva-%1").arg(getuid()));
    make_private_folder(folder);
    return folder;
}

QString server_name_in(const QString& folder, const QString& base) {
    return QDir(folder).filePath(base + QStringLiteral(".socket"));
}

} // namespace pressiva::app
