#pragma once

#include <QString>
#include <optional>

namespace pressiva::storage {

// Waits until the data written to the open file `fd` (as QFileDevice::handle() gives it) is on
// the disk. Returns the system's reason when the disk reports that it could not be stored; the
// file's content is then not to be trusted.
std::optional<QString> sync_file_data(int fd);

} // namespace pressiva::storage
