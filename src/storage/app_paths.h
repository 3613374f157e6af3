#pragma once

#include <QString>

namespace pressiva::storage {

// The per-user data folder: %APPDATA%/<app_name> when APPDATA is set and not empty, otherwise
// <home>/<app_name>. Created with every missing parent on each call; throws StorageError with
// the system's reason when that fails.
QString get_app_dir(const QString& app_name = QStringLiteral("Pressiva"));

// get_app_dir()/profiles.json (creating the folder).
QString get_config_path();

} // namespace pressiva::storage
