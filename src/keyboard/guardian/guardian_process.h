#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A running guardian and the channel to it, on this platform. The guardian ends when the
// channel closes: having said goodbye, it leaves everything as it is; otherwise it lets go of
// what the records say is still held.
class GuardianProcess {
public:
    virtual ~GuardianProcess() = default;

    // Hands `bytes` to the guardian without waiting for it. False when it is gone or does not
    // keep up: the channel is of no use any more.
    virtual bool send(std::string_view bytes) = 0;

    // Waits up to `timeout` for the guardian's first answer. Empty when it is ready, otherwise
    // why it is not.
    virtual std::string await_ready(std::chrono::milliseconds timeout) = 0;

    // Ends a guardian that is of no use (gone, stuck or not ready) at once, without its
    // clean-up: keys still held stay with this process, which releases them itself.
    virtual void abandon() = 0;
};

// Starts `launch` with a channel of its own; throws GuardianError when that fails. Destroying
// the result closes the channel and waits a moment for the guardian to end.
std::unique_ptr<GuardianProcess> start_guardian(const GuardianLaunch& launch);

// Where the guardian that was installed with this program is: beside it, or in the folder of
// helper programs of a Linux installation. The first place when it is in neither, so that an
// error can name it.
std::filesystem::path installed_guardian_program();

} // namespace pressiva::keyboard::guardian
