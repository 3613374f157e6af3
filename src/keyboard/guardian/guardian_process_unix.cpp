// The guardian as a child process that reads its records from file descriptor 3, one end of a
// socket pair: unlike a pipe, a socket can be written with MSG_NOSIGNAL, so a guardian that has
// gone away makes a write fail instead of raising SIGPIPE in Pressiva.

#include "keyboard/guardian/fault_shutdown_unix.h"
#include "keyboard/guardian/guardian_process.h"
#include "keyboard/guardian/guardian_records.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pressiva::keyboard::guardian {
namespace {

// The guardian's end of the channel, as its command line does not say.
constexpr int CHANNEL_FD = 3;
// How long the end of a guardian is waited for after its channel has closed; it ends at once
// then, having nothing to do.
constexpr auto EXIT_WAIT = std::chrono::milliseconds(500);
constexpr auto EXIT_POLL = std::chrono::milliseconds(1);
constexpr std::size_t MAX_ANSWER_BYTES = 200;

std::string error_text(int error) {
    return std::strerror(error);
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

class UnixGuardian final : public GuardianProcess {
public:
    UnixGuardian(pid_t pid, int channel) : pid_(pid), channel_(channel) {
        fault_shutdown_.emplace(channel_);
    }

    ~UnixGuardian() override {
        fault_shutdown_.reset(); // before the number can be given to another file
        if (channel_ >= 0) {
            close(channel_);
        }
        if (pid_ > 0) {
            wait_for_end();
        }
    }

    UnixGuardian(const UnixGuardian&) = delete;
    UnixGuardian& operator=(const UnixGuardian&) = delete;

    bool send(std::string_view bytes) override {
        while (!bytes.empty()) {
            // Never waits: a guardian that does not read (stopped, stuck) must not hold up a
            // press. A record fits the socket's buffer many thousand times over.
            const ssize_t sent =
                ::send(channel_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    std::string await_ready(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::string answer;
        while (answer.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd channel{channel_, POLLIN, 0};
            const int ready = poll(&channel, 1, static_cast<int>(std::max(left.count(), 0L)));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return "it did not answer within " + std::to_string(timeout.count() / 1000) + " s";
            }
            std::array<char, 64> bytes{};
            const ssize_t got = recv(channel_, bytes.data(), bytes.size(), MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                return "it ended as soon as it started";
            }
            answer.append(bytes.data(), static_cast<std::size_t>(got));
            if (answer.size() > MAX_ANSWER_BYTES) {
                break;
            }
        }
        return failure_in_answer(answer.substr(0, answer.find('\n'))).value_or("");
    }

    void abandon() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    // Reaps the guardian once it has ended; one that takes longer is left to end by itself.
    void wait_for_end() {
        const auto deadline = std::chrono::steady_clock::now() + EXIT_WAIT;
        while (true) {
            const pid_t ended = waitpid(pid_, nullptr, WNOHANG);
            if (ended != 0 || std::chrono::steady_clock::now() >= deadline) {
                return; // ended, or not a child any more (SIGCHLD ignored), or late
            }
            std::this_thread::sleep_for(EXIT_POLL);
        }
    }

    pid_t pid_;
    int channel_;
    std::optional<FaultShutdown> fault_shutdown_;
};

} // namespace

std::unique_ptr<GuardianProcess> start_guardian(const GuardianLaunch& launch) {
    std::array<int, 2> ends{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        throw GuardianError("cannot create its channel: " + error_text(errno));
    }
    const int own_end = ends[0];
    const int guardian_end = ends[1];

    FileActions actions;
    // The guardian gets its channel and nothing else of this process: a copy of the X
    // connection or of the instance lock would outlive Pressiva in it.
    posix_spawn_file_actions_adddup2(actions.get(), guardian_end, CHANNEL_FD);
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing goes to the terminal: writing there from a background process group can stop
    // the writer (SIGTTOU), and a stopped guardian would let go of nothing.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(actions.get(), CHANNEL_FD + 1);

    SpawnAttributes attributes;
    // A process group of its own: Ctrl+C in a terminal, or a signal sent to Pressiva's
    // group, reaches Pressiva and not the guardian that has to clean up after it.
    posix_spawnattr_setpgroup(attributes.get(), 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(attributes.get(), &none);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);

    const std::string program = launch.program.string();
    std::vector<std::string> words{program};
    words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    close(guardian_end);
    if (error != 0) {
        close(own_end);
        throw GuardianError(program + ": " + error_text(error));
    }
    return std::make_unique<UnixGuardian>(pid, own_end);
}

} // namespace pressiva::keyboard::guardian
