/*
 * Starts a program as a child process with a changed environment, then waits for it or ends it.
 * The constructor prepares the argument and environment arrays, forks and replaces the child with
 * the program, while the parent keeps the pid. Waiting polls that pid and stores the exit status
 * once the child is reaped. The destructor relies on the stored status: without one it asks the
 * child to terminate, then kills it.
 */
#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pressiva::e2e {

namespace {

constexpr auto EXIT_POLL_INTERVAL = std::chrono::milliseconds(5);
constexpr auto TERMINATE_GRACE = std::chrono::milliseconds(2000);

std::runtime_error system_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// The environment of this process with the requested changes, as "NAME=value" texts.
std::vector<std::string> child_environment(const ChildProcess::Options& options) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(options.env.begin(), options.env.end(),
                                          [&](const auto& pair) { return pair.first == name; });
        if (!replaced) {
            result.push_back(text);
        }
    }
    for (const auto& [name, value] : options.env) {
        result.push_back(name + "=" + value);
    }
    return result;
}

// The pointers refer to the strings' own storage, so `texts` must stay alive and unchanged until
// execve. The closing null marks the array's end.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// Folds both ways of ending into one number, as shells do: exit(3) gives 3, death by SIGKILL (9)
// gives 137.
int status_code(int wait_status) {
    if (WIFSIGNALED(wait_status)) {
        return 128 + WTERMSIG(wait_status);
    }
    return WEXITSTATUS(wait_status);
}

} // namespace

ChildProcess::ChildProcess(const Options& options) {
    if (options.argv.empty()) {
        throw std::invalid_argument("ChildProcess needs a program path");
    }
    // Everything the child needs is prepared before fork: after it, only exec and _exit.
    std::vector<std::string> argv_texts = options.argv;
    std::vector<std::string> env_texts = child_environment(options);
    std::vector<char*> argv = pointers_to(argv_texts);
    std::vector<char*> envp = pointers_to(env_texts);

    pid_ = fork();
    if (pid_ < 0) {
        throw system_error("fork");
    }
    if (pid_ == 0) {
        // Changing folder comes first, so a relative stderr path or program path is resolved
        // against the new folder. Status 126 means this setup failed, 127 below that the exec did.
        if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0) {
            _exit(126);
        }
        if (!options.stderr_path.empty()) {
            const int fd = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
                _exit(126);
            }
            close(fd);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // A reaped pid may already belong to another process, so it must not be signalled.
    if (exit_status_) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!wait_for_exit(TERMINATE_GRACE)) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exit_status_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_status_ = status_code(status);
            break;
        }
        if (done < 0 && errno != EINTR) {
            throw system_error("waitpid");
        }
        // Checked after waitpid, so a zero timeout still polls once; on time-out the result is
        // empty.
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(EXIT_POLL_INTERVAL);
    }
    return exit_status_;
}

} // namespace pressiva::e2e
