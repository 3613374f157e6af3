#include "storage/app_paths.h"

#include "storage/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace pressiva::storage {
namespace {

// QDir::mkpath only says that it failed. Name the cause: a file standing where a folder
// belongs, or the system's reason (permission denied, read-only file system, ...).
QString why_mkpath_failed(const QString& folder) {
    QFileInfo ancestor(QFileInfo(folder).absoluteFilePath());
    for (; !ancestor.isRoot(); ancestor.setFile(ancestor.path())) {
        if (ancestor.exists() || ancestor.isSymLink()) {
            if (!ancestor.isDir()) {
                return QStringLiteral("'%1' is a file, not a folder")
                    .arg(QDir::toNativeSeparators(ancestor.filePath()));
            }
            break;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
        return QString::fromLocal8Bit(error.message());
    }
    return QStringLiteral("the folder could not be created");
}

#ifdef Q_OS_UNIX
// A folder named by an environment variable, as its bytes name it. Qt decodes file names from
// the locale's encoding and puts U+FFFD in place of bytes that are not text in it; such a path
// names another folder, so it is refused instead of used.
QString folder_from_bytes(const char* variable, const QByteArray& bytes) {
    const QString folder = QFile::decodeName(bytes);
    if (QFile::encodeName(folder) != bytes) {
        throw StorageError(QStringLiteral("The folder in %1 ('%2') is not valid text in this "
                                          "system's encoding; Pressiva cannot use it")
                               .arg(QLatin1String(variable), folder)
                               .toStdString());
    }
    return folder;
}

// The home folder from the user database: a session started without HOME still has one, and
// the file-system root is never it.
QString home_from_user_database() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
        throw StorageError("HOME is not set and the user database names no home folder");
    }
    return folder_from_bytes("the user database", QByteArray(found->pw_dir));
}
#endif

QString base_folder() {
#ifdef Q_OS_UNIX
    if (const QByteArray appdata = qgetenv("APPDATA"); !appdata.isEmpty()) {
        return folder_from_bytes("APPDATA", appdata);
    }
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty()) {
        return folder_from_bytes("HOME", home);
    }
    return home_from_user_database();
#else
    const QString appdata = qEnvironmentVariable("APPDATA");
    return appdata.isEmpty() ? QDir::homePath() : appdata;
#endif
}

} // namespace

QString locate_app_dir(const QString& app_name) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(base_folder()).filePath(app_name)));
}

QString get_app_dir(const QString& app_name) {
    const QString folder = QDir::fromNativeSeparators(locate_app_dir(app_name));
    if (!QDir().mkpath(folder)) {
        throw StorageError(QStringLiteral("Could not create the data folder '%1': %2")
                               .arg(QDir::toNativeSeparators(folder), why_mkpath_failed(folder))
                               .toStdString());
    }
    return QDir::toNativeSeparators(folder);
}

QString get_config_path() {
    return QDir::toNativeSeparators(QDir(get_app_dir()).filePath(QStringLiteral("profiles.json")));
}

} // namespace pressiva::storage
