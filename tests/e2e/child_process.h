#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace pressiva::e2e {

// A program started for the test. Killed and reaped when the object goes, so a failed check
// never leaves a stray process on the shared display.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;                        // argv[0] is the program path
        std::vector<std::pair<std::string, std::string>> env; // set or replaced
        std::string working_dir;                              // empty: the test's own
        std::string stderr_path;                              // empty: the test's stderr
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The exit status once the program has ended, or nothing when it still runs after
    // `timeout`. A program ended by a signal reports 128 + the signal number.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
};

} // namespace pressiva::e2e
