/*
 * Builds the data folder's path from base_folder() and creates it on request. locate_app_dir only
 * computes the path; get_app_dir adds the creation and, on failure, the cause found by
 * why_mkpath_failed; get_config_path goes through get_app_dir, so it can throw too.
 */
#include "storage/app_paths.h"

#include "storage/base_folder.h"
#include "storage/profile.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace pressiva::storage {
namespace {

// QDir::mkpath only says that it failed. Name the cause: a file standing where a folder
// belongs, or the system's reason (permission denied, read-only file system, ...).
QString why_mkpath_failed(const QString& folder) {
    QFileInfo ancestor(QFileInfo(folder).absoluteFilePath());
    // Climbs to the nearest existing ancestor: for /a/b/c where /a/b is a file, c is missing and b
    // is reported.
    for (; !ancestor.isRoot(); ancestor.setFile(ancestor.path())) {
        // exists() is false for a dangling link, so isSymLink() is needed to stop there.
        if (ancestor.exists() || ancestor.isSymLink()) {
            if (!ancestor.isDir()) {
                return QStringLiteral("'%1' is a file, not a folder")
                    .arg(QDir::toNativeSeparators(ancestor.filePath()));
            }
            break;
        }
    }
    // Tries the creation again for its error code; if this attempt reports none, the general text
    // below is used.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
        return QString::fromLocal8Bit(error.message());
    }
    return QStringLiteral("the folder could not be created");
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
