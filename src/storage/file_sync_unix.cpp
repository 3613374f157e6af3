#include "storage/file_sync.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pressiva::storage {

std::optional<QString> sync_file_data(int fd) {
    // The data and the size, not the times: what a later read of the file needs.
    while (fdatasync(fd) != 0) {
        if (errno != EINTR) {
            return QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    return std::nullopt;
}

} // namespace pressiva::storage
