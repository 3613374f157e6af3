#pragma once

#include <QString>

namespace pressiva::storage {

// The per-user data folder: %APPDATA%/<app_name> when APPDATA is set and not empty, otherwise
// <home>/<app_name>. Created with every missing parent on each call; throws StorageError with
// the system's reason when that fails.
QString get_app_dir(const QString& app_name = QStringLiteral("Pressiva"));

// The path that get_app_dir() returns, without creating anything. The home folder is $HOME,
// or the user database's entry when HOME is unset or empty. Throws StorageError when the base
// folder cannot be named: no home folder at all, or a path whose bytes are not text in the
// system's encoding (Qt would name a look-alike folder in its place).
QString locate_app_dir(const QString& app_name = QStringLiteral("Pressiva"));

// get_app_dir()/profiles.json (creating the folder).
QString get_config_path();

} // namespace pressiva::storage
