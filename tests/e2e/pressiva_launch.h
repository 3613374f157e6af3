#pragma once

#include "child_process.h"
#include "support/temp_dir.h"
#include "x_test_display.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pressiva::e2e {

using test_support::TempDir;

// Launches of the real program that share one user's folders: a data folder (APPDATA), a
// runtime folder (XDG_RUNTIME_DIR) and a working folder, all fresh and removed afterwards.
class PressivaLaunches {
public:
    std::filesystem::path data_folder() const { return appdata_.path() / "Pressiva"; }
    std::filesystem::path profiles_file() const { return data_folder() / "profiles.json"; }
    std::filesystem::path stderr_file(const std::string& name) const {
        return workdir_.path() / (name + ".stderr");
    }

    // Writes profiles.json before a launch reads it.
    void write_profiles(const std::string& json) const;
    std::string read_profiles() const;
    static std::string read_text(const std::filesystem::path& path);

    // The program with `arguments`; its stderr goes to stderr_file(`stderr_name`) when given.
    ChildProcess::Options options(const std::vector<std::string>& arguments,
                                  const std::string& stderr_name = {}) const;

    // The program's window once it is shown; throws when it does not appear in time.
    static WindowId wait_for_window(XTestDisplay& x, const ChildProcess& program);

private:
    TempDir appdata_;
    TempDir runtime_;
    TempDir workdir_;
};

} // namespace pressiva::e2e
