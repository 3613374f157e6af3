// The line channel over a Unix domain socket, watched by QSocketNotifiers on the event loop.

#include "app/local_channel.h"
#include "keyboard/linux/file_descriptor.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using keyboard::linux_input::FileDescriptor;
using std::chrono::milliseconds;

constexpr int LISTEN_BACKLOG = 8;
constexpr size_t READ_CHUNK_BYTES = 4096;
// The time a copy gives a later launch to take its reply from the socket.
constexpr milliseconds REPLY_WRITE_TIMEOUT(1000);
// How long the server stops accepting when the process has no descriptor left: the pending
// connection keeps the socket readable, and accepting at once again would spin.
constexpr milliseconds ACCEPT_RETRY_PAUSE(200);
// Between two connects to a server whose queue is full.
constexpr milliseconds CONNECT_RETRY_INTERVAL(10);

QString system_error(int error_number) {
    return QString::fromLocal8Bit(std::strerror(error_number));
}

// The socket address of `path`; false when the path does not fit into it.
bool socket_address(const QString& path, sockaddr_un* address) {
    const QByteArray encoded = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (encoded.isEmpty() || static_cast<size_t>(encoded.size()) >= sizeof(address->sun_path)) {
        return false;
    }
    std::memcpy(address->sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

FileDescriptor new_socket(int flags) {
    return FileDescriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
}

// Whether the process at the other end of a connected socket runs as this process's user, as
// the kernel recorded it at connect() or listen().
bool peer_is_this_user(int fd) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(fd, &uid, &gid) == 0 && uid == getuid();
#endif
}

// Writes all of `bytes`, waiting on a full socket for at most `timeout`.
bool write_all(int fd, const QByteArray& bytes, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + sent,
                               static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd waiting{fd, POLLOUT, 0};
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left.count() <= 0 ||
            poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
    }
    return true;
}

// One accepted connection: collects its request line, answers it once, then closes. One that
// sends no line within the idle timeout is closed unanswered.
class Connection {
public:
    Connection(FileDescriptor fd, milliseconds idle_timeout,
               const std::function<void(Connection*)>& on_readable,
               const std::function<void(Connection*)>& on_idle)
        : fd_(std::move(fd)), notifier_(fd_.get(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this, on_readable] { on_readable(this); });
        idle_timer_.setSingleShot(true);
        QObject::connect(&idle_timer_, &QTimer::timeout, &notifier_,
                         [this, on_idle] { on_idle(this); });
        idle_timer_.start(idle_timeout);
    }

    int fd() const { return fd_.get(); }
    QByteArray& buffer() { return buffer_; }
    // Nothing more is reported once the connection is done with.
    void silence() {
        notifier_.setEnabled(false);
        idle_timer_.stop();
    }

private:
    FileDescriptor fd_;
    QSocketNotifier notifier_;
    QTimer idle_timer_;
    QByteArray buffer_;
};

} // namespace

struct LineServer::Impl {
    qint64 max_line_bytes;
    milliseconds idle_timeout;
    QString path;
    FileDescriptor listener;
    std::unique_ptr<QSocketNotifier> accept_notifier;
    Answer answer;
    std::list<std::unique_ptr<Connection>> connections; // the oldest first

    void accept_all() {
        for (;;) {
            FileDescriptor fd(
                accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    pause_accepting();
                }
                return;
            }
            if (!peer_is_this_user(fd.get())) {
                continue; // closed unread: another user's process gets no answer
            }
            if (connections.size() >= static_cast<size_t>(MAX_OPEN_CONNECTIONS)) {
                drop(connections.front().get());
            }
            connections.push_back(std::make_unique<Connection>(
                std::move(fd), idle_timeout, [this](Connection* ready) { read_from(ready); },
                [this](Connection* idle) { drop(idle); }));
            // A launch writes its line right after connecting: it may be there already.
            read_from(connections.back().get());
        }
    }

    void pause_accepting() {
        accept_notifier->setEnabled(false);
        QTimer::singleShot(ACCEPT_RETRY_PAUSE, accept_notifier.get(),
                           [notifier = accept_notifier.get()] { notifier->setEnabled(true); });
    }

    // Reads what has arrived; answers once a whole line is there. A connection that closes
    // first, or sends more than a request can be, is dropped.
    void read_from(Connection* connection) {
        QByteArray& buffer = connection->buffer();
        char chunk[READ_CHUNK_BYTES];
        for (;;) {
            const ssize_t n = recv(connection->fd(), chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer.append(chunk, n);
                if (buffer.contains('\n') || buffer.size() > max_line_bytes) {
                    break;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return; // the rest of the line comes later
            }
            drop(connection); // closed or failed before a whole line
            return;
        }
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0 || end > max_line_bytes) {
            drop(connection);
            return;
        }
        connection->silence();
        const QByteArray reply = answer(buffer.left(end + 1));
        // A dialog's event loop inside the answer may have let the connection go meanwhile.
        if (!holds(connection)) {
            return;
        }
        write_all(connection->fd(), reply, REPLY_WRITE_TIMEOUT);
        drop(connection); // closing after the reply tells the launch that it is complete
    }

    bool holds(const Connection* connection) const {
        for (const auto& held : connections) {
            if (held.get() == connection) {
                return true;
            }
        }
        return false;
    }

    void drop(Connection* connection) {
        for (auto it = connections.begin(); it != connections.end(); ++it) {
            if (it->get() != connection) {
                continue;
            }
            connection->silence();
            // Deleted later: the notifier or timer that reported it may still be inside its
            // signal.
            std::shared_ptr<Connection> done(std::move(*it));
            connections.erase(it);
            QMetaObject::invokeMethod(
                accept_notifier.get(), [done] {}, Qt::QueuedConnection);
            return;
        }
    }
};

LineServer::LineServer(qint64 max_line_bytes, milliseconds idle_timeout)
    : impl_(std::make_unique<Impl>()) {
    impl_->max_line_bytes = max_line_bytes;
    impl_->idle_timeout = idle_timeout;
}

LineServer::~LineServer() {
    if (impl_->listener) {
        impl_->connections.clear();
        impl_->accept_notifier.reset();
        impl_->listener.reset();
        unlink(QFile::encodeName(impl_->path).constData());
    }
}

bool LineServer::listen(const QString& name, Answer answer, QString* error) {
    auto fail = [error](const QString& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    sockaddr_un address{};
    if (!socket_address(name, &address)) {
        return fail(QStringLiteral("The socket path '%1' is too long.").arg(name));
    }
    FileDescriptor listener = new_socket(SOCK_NONBLOCK);
    if (!listener) {
        return fail(system_error(errno));
    }
    // Only the lock holder gets here, so a socket that exists is a crashed copy's.
    unlink(address.sun_path);
    // Owner only, from the moment the socket file exists: set on the socket before it is bound.
    fchmod(listener.get(), S_IRUSR | S_IWUSR);
    if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 ||
        ::listen(listener.get(), LISTEN_BACKLOG) != 0) {
        const int reason = errno;
        unlink(address.sun_path);
        return fail(system_error(reason));
    }
    impl_->path = name;
    impl_->answer = std::move(answer);
    impl_->listener = std::move(listener);
    impl_->accept_notifier =
        std::make_unique<QSocketNotifier>(impl_->listener.get(), QSocketNotifier::Read);
    connect(impl_->accept_notifier.get(), &QSocketNotifier::activated, this,
            [this] { impl_->accept_all(); });
    return true;
}

Exchange exchange_line(const QString& name, const QByteArray& line, milliseconds connect_timeout,
                       milliseconds reply_timeout, qint64 max_line_bytes) {
    // A local connect is answered at once: refused or missing means nobody listens. A server
    // whose queue is full refuses with EAGAIN until it accepts again.
    sockaddr_un address{};
    FileDescriptor fd = new_socket(SOCK_NONBLOCK);
    if (!fd || !socket_address(name, &address)) {
        return {};
    }
    const auto connect_deadline = Clock::now() + connect_timeout;
    while (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN || Clock::now() >= connect_deadline) {
            return {};
        }
        std::this_thread::sleep_for(CONNECT_RETRY_INTERVAL);
    }
    // The request goes only to a copy of this user: a socket that another user made in its
    // place must learn nothing, and its reply must not be taken for the copy's.
    if (!peer_is_this_user(fd.get())) {
        return {ExchangeOutcome::other_user, {}};
    }
    if (!write_all(fd.get(), line, reply_timeout)) {
        return {ExchangeOutcome::no_answer, {}};
    }
    const auto deadline = Clock::now() + reply_timeout;
    QByteArray received;
    char chunk[READ_CHUNK_BYTES];
    while (!received.contains('\n')) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd waiting{fd.get(), POLLIN, 0};
        if (received.size() > max_line_bytes || left.count() <= 0 ||
            poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            return {ExchangeOutcome::no_answer, {}};
        }
        const ssize_t n = recv(fd.get(), chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            return {ExchangeOutcome::no_answer, {}};
        }
        if (n > 0) {
            received.append(chunk, n);
        }
    }
    const qsizetype end = received.indexOf('\n');
    if (end > max_line_bytes) {
        return {ExchangeOutcome::no_answer, {}};
    }
    return {ExchangeOutcome::answered, received.left(end + 1)};
}

} // namespace pressiva::app
