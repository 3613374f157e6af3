#include "storage/base_folder.h"
#include "storage/profile.h"

#include <QByteArray>
#include <QFile>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pressiva::storage {
namespace {

// A folder named by an environment variable, as its bytes name it. Qt decodes file names from
// the locale's encoding and puts U+FFFD in place of bytes that are not text in it; such a path
// names another folder, so it is refused instead of used.
QString folder_from_bytes(const char* variable, const QByteArray& bytes) {
    QString folder = QFile::decodeName(bytes);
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

} // namespace

QString base_folder() {
    if (const QByteArray appdata = qgetenv("APPDATA"); !appdata.isEmpty()) {
        return folder_from_bytes("APPDATA", appdata);
    }
    if (const QByteArray home = qgetenv("HOME"); !home.isEmpty()) {
        return folder_from_bytes("HOME", home);
    }
    return home_from_user_database();
}

} // namespace pressiva::storage
