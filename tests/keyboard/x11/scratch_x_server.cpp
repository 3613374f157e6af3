/*
 * Runs a private Xvfb as a child process. The constructor picks a display number, spawns the
 * server and polls until a connection succeeds; stop() ends and reaps it. A positive pid_ means
 * there is a child still to be reaped, and it goes back to -1 once that is done.
 */
#include "scratch_x_server.h"

#include "keyboard/x11/x11_handles.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace pressiva::test_support {
namespace {

// Clear of the numbers scripts/with-xvfb.sh hands out (90..199).
constexpr int FIRST_DISPLAY_NUMBER = 300;
constexpr int LAST_DISPLAY_NUMBER = 399;
constexpr std::chrono::seconds START_TIMEOUT{15};
constexpr std::chrono::milliseconds START_POLL_INTERVAL_MS{50};

// A number counts as taken if either its lock file or its socket exists.
bool display_number_is_free(int number) {
    const std::string n = std::to_string(number);
    return !std::filesystem::exists("/tmp/.X" + n + "-lock") &&
           !std::filesystem::exists("/tmp/.X11-unix/X" + n);
}

bool accepts_connections(const std::string& display_name) {
    return keyboard::x11::DisplayPtr(XOpenDisplay(display_name.c_str())) != nullptr;
}

} // namespace

ScratchXServer::ScratchXServer(const std::vector<std::string>& extra_arguments) {
    for (int number = FIRST_DISPLAY_NUMBER; number <= LAST_DISPLAY_NUMBER; ++number) {
        if (display_number_is_free(number)) {
            display_name_ = ":" + std::to_string(number);
            break;
        }
    }
    if (display_name_.empty()) {
        throw std::runtime_error("no free X display number for a scratch Xvfb");
    }
    // Each probe below connects and leaves again; -noreset keeps the server from resetting when
    // its last client goes.
    std::vector<std::string> arguments{"Xvfb", display_name_, "-nolisten", "tcp", "-noreset"};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    // These pointers refer to the strings in `arguments`, which must stay unchanged until the
    // spawn. The list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start Xvfb");
    }
    const auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    while (!accepts_connections(display_name_)) {
        // A match means the child has ended and is now reaped, so its pid must not be signalled or
        // waited for again.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("Xvfb " + display_name_ + " exited at start");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The destructor does not run when a constructor throws, so the child is stopped here.
            stop();
            throw std::runtime_error("Xvfb " + display_name_ + " did not start in time");
        }
        std::this_thread::sleep_for(START_POLL_INTERVAL_MS);
    }
}

ScratchXServer::~ScratchXServer() {
    stop();
}

void ScratchXServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

} // namespace pressiva::test_support
