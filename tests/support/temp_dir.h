#pragma once

#include <filesystem>

namespace pressiva::test_support {

// A fresh folder under the system's temporary folder, readable by its owner alone, removed
// with everything in it when the object goes.
class TempDir {
public:
    // `prefix` starts the folder's name ("pressiva-udev"); a random part follows. Throws
    // std::runtime_error when no folder can be made.
    explicit TempDir(const char* prefix = "pressiva-test");
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as text, for APIs that take one.
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

} // namespace pressiva::test_support
