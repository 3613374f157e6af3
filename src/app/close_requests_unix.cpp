// Signals become close requests through a pipe: the handler only writes one byte to it, which
// is safe in a signal handler, and a QSocketNotifier on the other end emits the request on
// the event loop.
//
// The signals of a fault in this process (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS,
// SIGTRAP) are no close requests: after one, nothing in the process can be trusted to close a
// window, so it ends at once, and the guardian (keyboard/guardian) lets go of the keys it held.

#include "app/close_requests.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pressiva::app {
namespace {

// Asked to end: a logout, kill, Ctrl+C or Ctrl+\ in a terminal.
constexpr std::array<int, 4> CLOSE_SIGNALS{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The other signals that end a process that does not handle them, and that come from outside
// rather than from a fault: they end the program as a close request too, so that no run stops
// in the middle of a press. One that the program was started with ignored (nohup, a shell's
// trap '') stays ignored, and one that a library already handles stays with it.
std::vector<int> other_ending_signals() {
    std::vector<int> numbers{SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                             SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) {
        numbers.push_back(real_time);
    }
    return numbers;
}

bool left_at_default(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
           (current.sa_flags & SA_SIGINFO) == 0;
}

// The pipe's write end for the handler. A signal handler receives no context, so this one
// value is process-wide; CloseRequests sets it while it exists.
volatile sig_atomic_t signal_pipe_write_fd = -1;

extern "C" void on_close_signal(int signal_number) {
    const int saved_errno = errno;
    const int fd = signal_pipe_write_fd;
    if (fd >= 0) {
        const auto byte = static_cast<char>(signal_number);
        // A full pipe already holds a pending request; losing this byte loses nothing.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved_errno;
}

} // namespace

class CloseRequests::Platform {
public:
    explicit Platform(CloseRequests* owner) {
        if (pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error("Cannot create the pipe for close signals");
        }
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, owner, [this, owner] {
            drain();
            emit owner->close_requested();
        });
        signal_pipe_write_fd = fds_[1];
        for (const int signal_number : CLOSE_SIGNALS) {
            take_over(signal_number);
        }
        for (const int signal_number : other_ending_signals()) {
            if (left_at_default(signal_number)) {
                take_over(signal_number);
            }
        }
    }

    ~Platform() {
        for (const auto& [signal_number, previous] : previous_) {
            sigaction(signal_number, &previous, nullptr);
        }
        signal_pipe_write_fd = -1;
        notifier_.reset();
        close(fds_[0]);
        close(fds_[1]);
    }

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    void take_over(int signal_number) {
        struct sigaction action {};
        action.sa_handler = on_close_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        struct sigaction previous {};
        if (sigaction(signal_number, &action, &previous) == 0) {
            previous_.emplace_back(signal_number, previous);
        }
    }

    void drain() {
        std::array<char, 64> bytes{};
        while (read(fds_[0], bytes.data(), bytes.size()) > 0) {
        }
    }

    std::array<int, 2> fds_{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::pair<int, struct sigaction>> previous_; // of each signal taken over
};

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>(this)) {}

CloseRequests::~CloseRequests() = default;

} // namespace pressiva::app
