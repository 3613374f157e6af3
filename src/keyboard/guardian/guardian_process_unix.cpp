// The guardian as a child process. File descriptor 3 is its channel, one end of a socket pair
// that carries only its answer: it waits for the channel to hang up, which happens when
// Pressiva ends, however it ends. File descriptor 4 is the memory that holds the table.

#include "keyboard/guardian/fault_shutdown_unix.h"
#include "keyboard/guardian/guardian_answer.h"
#include "keyboard/guardian/guardian_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pressiva::keyboard::guardian {
namespace {

// The guardian's end of the channel and its table, as its command line does not say.
constexpr int CHANNEL_FD = 3;
constexpr int TABLE_FD = 4;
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

    bool has_ended() override {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) {
            pid_ = -1; // reaped, or not a child any more (SIGCHLD ignored)
        }
        return pid_ <= 0;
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

// The table in memory of its own (memfd), mapped here for writing.
class MappedTable final : public SharedTable {
public:
    MappedTable() : fd_(memfd_create("pressiva-held-keys", MFD_CLOEXEC)) {
        if (fd_ < 0) {
            throw GuardianError("memfd_create: " + error_text(errno));
        }
        if (ftruncate(fd_, sizeof(HeldTable)) != 0) {
            const int error = errno;
            close(fd_);
            throw GuardianError("ftruncate: " + error_text(error));
        }
        void* memory = mmap(nullptr, sizeof(HeldTable), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (memory == MAP_FAILED) {
            const int error = errno;
            close(fd_);
            throw GuardianError("mmap: " + error_text(error));
        }
        table_ = static_cast<HeldTable*>(memory);
    }

    ~MappedTable() override {
        munmap(table_, sizeof(HeldTable));
        close(fd_);
    }

    MappedTable(const MappedTable&) = delete;
    MappedTable& operator=(const MappedTable&) = delete;

    HeldTable& table() override { return *table_; }
    int fd() const { return fd_; }

private:
    int fd_;
    HeldTable* table_ = nullptr;
};

} // namespace

std::unique_ptr<SharedTable> create_shared_table() {
    return std::make_unique<MappedTable>();
}

std::unique_ptr<GuardianProcess> start_guardian(const GuardianLaunch& launch, SharedTable& shared) {
    const auto* table = dynamic_cast<const MappedTable*>(&shared);
    if (table == nullptr) {
        throw GuardianError("its table is not in shared memory");
    }
    std::array<int, 2> ends{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        throw GuardianError("cannot create its channel: " + error_text(errno));
    }
    const int own_end = ends[0];
    // Above the numbers they go to in the guardian, so that moving one there never overwrites
    // the other.
    const int guardian_end = fcntl(ends[1], F_DUPFD_CLOEXEC, TABLE_FD + 1);
    const int table_fd = fcntl(table->fd(), F_DUPFD_CLOEXEC, TABLE_FD + 1);
    close(ends[1]);
    const auto close_copies = [&] {
        close(guardian_end);
        close(table_fd);
    };
    if (guardian_end < 0 || table_fd < 0) {
        const int error = errno;
        close_copies();
        close(own_end);
        throw GuardianError("cannot pass it its channel: " + error_text(error));
    }

    FileActions actions;
    // The guardian gets its channel and table and nothing else of this process: a copy of the
    // X connection or of the instance lock would outlive Pressiva in it.
    posix_spawn_file_actions_adddup2(actions.get(), guardian_end, CHANNEL_FD);
    posix_spawn_file_actions_adddup2(actions.get(), table_fd, TABLE_FD);
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing goes to the terminal: writing there from a background process group can stop
    // the writer (SIGTTOU), and a stopped guardian would let go of nothing.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(actions.get(), TABLE_FD + 1);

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
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    close_copies();
    if (error != 0) {
        close(own_end);
        throw GuardianError(program + ": " + error_text(error));
    }
    return std::make_unique<UnixGuardian>(pid, own_end);
}

} // namespace pressiva::keyboard::guardian
