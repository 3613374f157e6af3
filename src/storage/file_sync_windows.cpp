#include "storage/file_sync.h"

#include <QtGlobal>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace pressiva::storage {

std::optional<QString> sync_file_data(int fd) {
    // QFileDevice::handle() is a C runtime descriptor over the file's own handle.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
        return qt_error_string(static_cast<int>(GetLastError()));
    }
    return std::nullopt;
}

} // namespace pressiva::storage
