/*
 * Starts hold_keys as a child process with pipes on its standard input and output, and returns
 * from the constructor only once the child has printed "held". From then on a test can signal the
 * child or close its input, and collect how it ended as a short text. Each wait polls waitpid
 * against a deadline. Collect the child's own end before waiting for an orphan, because the orphan
 * wait accepts any child of this process.
 */
#include "holding_process.h"

#include <array>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pressiva::test_support {
namespace {

constexpr std::chrono::seconds HELD_TIMEOUT{20};
constexpr std::chrono::milliseconds REAP_POLL{5};

// SIGKILL gives "signal 9" and exit(0) gives "exit 0", the texts that tests compare with.
std::string describe(int status) {
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

std::optional<std::string> reap(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended > 0) {
            return describe(status);
        }
        // With no child left to wait for, the answer is a text, so callers can tell it from
        // nullopt, which means one still runs.
        if (ended < 0) {
            return "none left";
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(REAP_POLL);
    }
}

// Reads until "held\n" arrives; false at the end of the output or after the timeout.
bool read_held(int output) {
    const auto deadline = std::chrono::steady_clock::now() + HELD_TIMEOUT;
    std::string text;
    while (text.find("held\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{output, POLLIN, 0};
        // A negative timeout would make poll wait forever, so a passed deadline is caught first.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        std::array<char, 64> bytes{};
        const ssize_t got = read(output, bytes.data(), bytes.size());
        if (got <= 0) {
            return false;
        }
        // The pieces are joined because one read may end in the middle of "held\n".
        text.append(bytes.data(), static_cast<std::size_t>(got));
    }
    return true;
}

} // namespace

HoldingProcess::HoldingProcess(const std::string& guardian_program,
                               const std::vector<std::string>& keys, bool tapping) {
    // Orphaned descendants now become children of this process, which lets wait_for_orphan reap a
    // guardian whose parent died.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::array<int, 2> input{-1, -1};
    std::array<int, 2> output{-1, -1};
    // Close-on-exec keeps the child from inheriting the write end of its own input, which would
    // stop it from ever seeing the end of that input.
    if (pipe2(input.data(), O_CLOEXEC) != 0 || pipe2(output.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create pipes for hold_keys");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> words{HOLD_KEYS_EXE};
    if (tapping) {
        words.emplace_back("--tap");
    }
    words.push_back(guardian_program);
    words.insert(words.end(), keys.begin(), keys.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, HOLD_KEYS_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // With this copy closed, read_held sees the end of the output if the child quits early.
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " HOLD_KEYS_EXE);
    }
    // A throwing constructor runs no destructor, so the child and pipes are cleaned up here.
    if (!read_held(output_)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(input_);
        close(output_);
        throw std::runtime_error("hold_keys did not hold its keys");
    }
}

HoldingProcess::~HoldingProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) {
        close(input_);
    }
    close(output_);
}

void HoldingProcess::ask_to_exit() {
    close(input_);
    input_ = -1;
}

std::optional<std::string> HoldingProcess::wait_for_end(std::chrono::milliseconds timeout) {
    std::optional<std::string> ended = reap(pid_, timeout);
    if (ended) {
        // The destructor must not signal or wait for a process already reaped.
        pid_ = -1;
    }
    return ended;
}

std::optional<std::string> HoldingProcess::wait_for_orphan(std::chrono::milliseconds timeout) {
    return reap(-1, timeout);
}

} // namespace pressiva::test_support
