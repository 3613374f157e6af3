#pragma once

#include <QString>
#include <memory>

namespace pressiva::ui::testing {

// Counts the times the profiles file is written (created, replaced or written in place),
// watching its folder from construction on: through inotify on Linux, through
// ReadDirectoryChangesW on Windows.
class ProfileWriteCounter {
public:
    explicit ProfileWriteCounter(const QString& profiles_path);
    ~ProfileWriteCounter();
    ProfileWriteCounter(const ProfileWriteCounter&) = delete;
    ProfileWriteCounter& operator=(const ProfileWriteCounter&) = delete;

    // Writes completed since construction.
    int writes();

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
    int writes_ = 0;
};

} // namespace pressiva::ui::testing
