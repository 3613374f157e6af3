// The line channel over a named pipe, through QLocalServer and QLocalSocket.

#include "app/local_channel.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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
    return socket.readLine(max_line_bytes);
}

} // namespace

struct LineServer::Impl {
    qint64 max_line_bytes;
    QLocalServer server;
    Answer answer;

    void read_request(QLocalSocket* socket) {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > max_line_bytes) {
                socket->abort();
            }
            return;
        }
        socket->write(answer(socket->readLine(max_line_bytes)));
        socket->disconnectFromServer(); // after the reply has been written
    }
};

LineServer::LineServer(qint64 max_line_bytes) : impl_(std::make_unique<Impl>()) {
    impl_->max_line_bytes = max_line_bytes;
    connect(&impl_->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = impl_->server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { impl_->read_request(socket); });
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
