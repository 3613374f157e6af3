// The line channel over a named pipe, through QLocalServer and QLocalSocket. The pipe admits
// this user only (its access list names no one else), so no other user's process can connect.

#include "app/local_channel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <deque>

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One line of at most `max_line_bytes` before its line break; nothing for a longer one, which
// QIODevice::readLine would cut short without saying so.
std::optional<QByteArray> take_line(QLocalSocket& socket, qint64 max_line_bytes) {
    QByteArray line = socket.readLine(max_line_bytes + 2); // reads up to one byte less
    if (!line.endsWith('\n')) {
        return std::nullopt;
    }
    return line;
}

std::optional<QByteArray> read_line(QLocalSocket& socket, milliseconds timeout,
                                    qint64 max_line_bytes) {
    const auto deadline = Clock::now() + timeout;
    while (!socket.canReadLine()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || socket.bytesAvailable() > max_line_bytes ||
            !socket.waitForReadyRead(static_cast<int>(left.count()))) {
            return std::nullopt;
        }
    }
    return take_line(socket, max_line_bytes);
}

} // namespace

struct LineServer::Impl {
    qint64 max_line_bytes;
    milliseconds idle_timeout;
    QLocalServer server;
    Answer answer;
    std::deque<QPointer<QLocalSocket>> connections; // the oldest first

    void accept(QLocalSocket* socket) {
        forget_closed();
        if (connections.size() >= static_cast<size_t>(MAX_OPEN_CONNECTIONS)) {
            if (QLocalSocket* oldest = connections.front()) {
                oldest->abort();
            }
            connections.pop_front();
        }
        connections.emplace_back(socket);
        // A connection that sends no line in time is closed unanswered.
        QTimer::singleShot(idle_timeout, socket, [socket] { socket->abort(); });
    }

    void forget_closed() {
        std::erase_if(connections, [](const QPointer<QLocalSocket>& socket) {
            return socket.isNull() || socket->state() != QLocalSocket::ConnectedState;
        });
    }

    void read_request(QLocalSocket* socket) {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > max_line_bytes) {
                socket->abort();
            }
            return;
        }
        const auto line = take_line(*socket, max_line_bytes);
        if (!line) {
            socket->abort();
            return;
        }
        const QByteArray reply = answer(*line);
        socket->write(reply);
        socket->disconnectFromServer(); // after the reply has been written
    }
};

LineServer::LineServer(qint64 max_line_bytes, milliseconds idle_timeout)
    : impl_(std::make_unique<Impl>()) {
    impl_->max_line_bytes = max_line_bytes;
    impl_->idle_timeout = idle_timeout;
    connect(&impl_->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = impl_->server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { impl_->read_request(socket); });
            impl_->accept(socket);
        }
    });
}

LineServer::~LineServer() {
    impl_->server.close();
}

bool LineServer::listen(const QString& name, Answer answer, QString* error) {
    impl_->answer = std::move(answer);
    // Only the lock holder gets here, so a pipe that exists is a crashed copy's.
    QLocalServer::removeServer(name);
    // The pipe's access list names this user alone.
    impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!impl_->server.listen(name)) {
        if (error != nullptr) {
            *error = impl_->server.errorString();
        }
        return false;
    }
    return true;
}

Exchange exchange_line(const QString& name, const QByteArray& line, milliseconds connect_timeout,
                       milliseconds reply_timeout, qint64 max_line_bytes) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(connect_timeout.count()))) {
        return {};
    }
    socket.write(line);
    socket.flush();
    const auto reply = read_line(socket, reply_timeout, max_line_bytes);
    if (!reply) {
        return {ExchangeOutcome::no_answer, {}};
    }
    return {ExchangeOutcome::answered, *reply};
}

} // namespace pressiva::app
