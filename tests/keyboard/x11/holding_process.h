#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pressiva::test_support {

// The hold_keys program holding `keys` down under the guardian `guardian_program`, started
// for a test; with `tapping`, it lets go of them and presses them again over and over (its
// --tap). The constructor returns once the keys are down. Killed and reaped when the
// object goes, so that a failed check leaves no stray process on the display.
//
// This process becomes the reaper of orphans, so that the guardian, which outlives its
// parent, ends as a child of the test and can be waited for.
class HoldingProcess {
public:
    HoldingProcess(const std::string& guardian_program, const std::vector<std::string>& keys,
                   bool tapping = false);
    ~HoldingProcess();
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Lets it end as it would by itself: its standard input ends and it calls exit().
    void ask_to_exit();

    // How it ended ("exit 0", "signal 9"), or nothing when it still runs after `timeout`.
    std::optional<std::string> wait_for_end(std::chrono::milliseconds timeout);

    // How the next orphan handed to this process ended, which is the guardian once the
    // holding process has gone; "none left" when this process has no child any more (the
    // holding process waited for its guardian itself); nothing when one still runs after
    // `timeout`.
    static std::optional<std::string> wait_for_orphan(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int input_ = -1;  // its standard input
    int output_ = -1; // its standard output
};

} // namespace pressiva::test_support
