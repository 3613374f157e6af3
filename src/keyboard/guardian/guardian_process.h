#pragma once

#include "keyboard/guardian/held_table.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace pressiva::keyboard::guardian {

// How to start a guardian: its program and the arguments that tell it which display to watch.
// An empty program means none.
struct GuardianLaunch {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Raised when a guardian cannot be started; the message says why, for the user.
class GuardianError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory that this process shares with the guardians it starts: one HeldTable, which outlives
// any one guardian.
class SharedTable {
public:
    virtual ~SharedTable() = default;
    virtual HeldTable& table() = 0;
};

// A running guardian and the channel to it, on this platform. The channel carries nothing: the
// guardian waits for it to end, or for this process to end, and then reads the table. Told
// goodbye there, it leaves everything as it is; otherwise it lets go of what the table holds.
class GuardianProcess {
public:
    virtual ~GuardianProcess() = default;

    // Waits up to `timeout` for the guardian's first answer. Empty when it is ready, otherwise
    // why it is not.
    virtual std::string await_ready(std::chrono::milliseconds timeout) = 0;

    // Whether the guardian has ended by itself (someone killed it, its display went away).
    virtual bool has_ended() = 0;

    // Ends a guardian that is of no use (not ready) at once, without its clean-up: keys still
    // held stay with this process, which releases them itself.
    virtual void abandon() = 0;
};

// A new table, shared with the guardians started with it; throws GuardianError.
std::unique_ptr<SharedTable> create_shared_table();

// Starts `launch` with a channel of its own and `shared`, which must come from
// create_shared_table; throws GuardianError when that fails. Destroying the result closes the
// channel and waits a moment for the guardian to end.
std::unique_ptr<GuardianProcess> start_guardian(const GuardianLaunch& launch, SharedTable& shared);

// Where the guardian that was installed with this program is: beside it, or in the folder of
// helper programs of a Linux installation. The first place when it is in neither, so that an
// error can name it.
std::filesystem::path installed_guardian_program();

} // namespace pressiva::keyboard::guardian
