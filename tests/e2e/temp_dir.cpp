/*
 * Gives each object a new folder of its own, which is deleted with its contents when the object
 * goes.
 */
#include "temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pressiva::e2e {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pressiva-e2e-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a temporary folder: " +
                                 std::string(std::strerror(errno)));
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace pressiva::e2e
