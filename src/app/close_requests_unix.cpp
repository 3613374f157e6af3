// Signals become close requests through a pipe: the handler only writes one byte to it, which
// is safe in a signal handler, and a QSocketNotifier on the other end emits the request on
// the event loop.

#include "app/close_requests.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace pressiva::app {
namespace {

constexpr std::array<int, 4> CLOSE_SIGNALS{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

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
        struct sigaction action {};
        action.sa_handler = on_close_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < CLOSE_SIGNALS.size(); ++i) {
            sigaction(CLOSE_SIGNALS[i], &action, &previous_[i]);
        }
    }

    ~Platform() {
        for (std::size_t i = 0; i < CLOSE_SIGNALS.size(); ++i) {
            sigaction(CLOSE_SIGNALS[i], &previous_[i], nullptr);
        }
        signal_pipe_write_fd = -1;
        notifier_.reset();
        close(fds_[0]);
        close(fds_[1]);
    }

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    void drain() {
        std::array<char, 64> bytes{};
        while (read(fds_[0], bytes.data(), bytes.size()) > 0) {
        }
    }

    std::array<int, 2> fds_{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, CLOSE_SIGNALS.size()> previous_{};
};

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>(this)) {}

CloseRequests::~CloseRequests() = default;

} // namespace pressiva::app
