// The line channel over a Unix domain socket, watched by QSocketNotifiers on the event loop.

#include "app/local_channel.h"
#include "keyboard/linux/file_descriptor.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using keyboard::linux_input::FileDescriptor;
using std::chrono::milliseconds;

constexpr int LISTEN_BACKLOG = 8;
constexpr size_t READ_CHUNK_BYTES = 4096;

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

// One accepted connection: collects its request line, answers it once, then closes.
class Connection {
public:
    Connection(FileDescriptor fd, std::function<void(Connection*)> on_readable)
        : fd_(std::move(fd)), notifier_(fd_.get(), QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this, on_readable] { on_readable(this); });
    }

    int fd() const { return fd_.get(); }
    QByteArray& buffer() { return buffer_; }

private:
    FileDescriptor fd_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
};

// The time a copy gives a later launch to take its reply from the socket.
constexpr milliseconds REPLY_WRITE_TIMEOUT(1000);

} // namespace

struct LineServer::Impl {
    qint64 max_line_bytes;
    QString path;
    FileDescriptor listener;
    std::unique_ptr<QSocketNotifier> accept_notifier;
    Answer answer;
    std::map<Connection*, std::unique_ptr<Connection>> connections;

    void accept_all() {
        for (;;) {
            FileDescriptor fd(
                accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd) {
                return; // EAGAIN: none left; any other error ends this round only
            }
            auto connection = std::make_unique<Connection>(
                std::move(fd), [this](Connection* ready) { read_from(ready); });
            Connection* key = connection.get();
            connections.emplace(key, std::move(connection));
        }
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
        write_all(connection->fd(), answer(buffer.left(end + 1)), REPLY_WRITE_TIMEOUT);
        drop(connection); // closing after the reply tells the launch that it is complete
    }

    void drop(Connection* connection) {
        // Deleted later: the notifier that reported it is still inside its signal.
        auto found = connections.find(connection);
        if (found == connections.end()) {
            return;
        }
        std::shared_ptr<Connection> done(std::move(found->second));
        connections.erase(found);
        QMetaObject::invokeMethod(
            accept_notifier.get(), [done] {}, Qt::QueuedConnection);
    }
};

LineServer::LineServer(qint64 max_line_bytes) : impl_(std::make_unique<Impl>()) {
    impl_->max_line_bytes = max_line_bytes;
}

LineServer::~LineServer() {
    if (impl_->listener) {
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
    // A local connect is answered at once: refused or missing means nobody listens. The
    // timeout covers a listener whose queue is full.
    sockaddr_un address{};
    FileDescriptor fd = new_socket(SOCK_NONBLOCK);
    if (!fd || !socket_address(name, &address)) {
        return {};
    }
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        pollfd waiting{fd.get(), POLLOUT, 0};
        int pending_error = 0;
        socklen_t length = sizeof pending_error;
        if (errno != EAGAIN && errno != EINPROGRESS) {
            return {};
        }
        if (poll(&waiting, 1, static_cast<int>(connect_timeout.count())) <= 0 ||
            getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &pending_error, &length) != 0 ||
            pending_error != 0) {
            return {};
        }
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
    return {ExchangeOutcome::answered, received.left(received.indexOf('\n') + 1)};
}

} // namespace pressiva::app
