#include "temp_dir.h"

#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pressiva::test_support {

namespace {

// Tries enough random names that a clash with folders of parallel tests cannot end the test.
constexpr int NAME_ATTEMPTS = 100;

} // namespace

TempDir::TempDir(const char* prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        const std::filesystem::path candidate =
            base / (std::string(prefix) + "-" + std::to_string(random() % 1'000'000'000'000ULL));
        std::error_code error;
        // create_directory reports false for a folder that is there already: someone else's.
        if (std::filesystem::create_directory(candidate, error) && !error) {
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("Cannot create a temporary folder under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace pressiva::test_support
