#pragma once

#include <QString>

namespace pressiva::storage {

// The folder that holds the data folder: APPDATA when it is set and not empty, otherwise the
// home folder (base_folder_unix.cpp, base_folder_windows.cpp). Throws StorageError when it
// cannot be named.
QString base_folder();

} // namespace pressiva::storage
