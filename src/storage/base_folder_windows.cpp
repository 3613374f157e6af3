/*
 * Falls back to the home folder, as an unset APPDATA reads as empty.
 */
#include "storage/base_folder.h"

#include <QDir>

namespace pressiva::storage {

QString base_folder() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    return appdata.isEmpty() ? QDir::homePath() : appdata;
}

} // namespace pressiva::storage
