#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace pressiva::test_support {

// An Xvfb of the test's own, on a free display number, stopped when the object goes. For
// servers set up differently from the one the tests run on (for example without XTEST).
class ScratchXServer {
public:
    // Starts Xvfb with `extra_arguments` and waits until it accepts connections. Throws
    // std::runtime_error when it does not come up.
    explicit ScratchXServer(const std::vector<std::string>& extra_arguments);
    ~ScratchXServer();

    ScratchXServer(const ScratchXServer&) = delete;
    ScratchXServer& operator=(const ScratchXServer&) = delete;

    const std::string& display_name() const { return display_name_; }

private:
    void stop();

    pid_t pid_ = -1;
    std::string display_name_;
};

} // namespace pressiva::test_support
