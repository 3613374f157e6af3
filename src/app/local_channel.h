#pragma once

// One line each way between two processes of the same user over a local socket: the transport
// of the one-copy rule (single_instance.h). On Unix it is a plain socket beside the event loop,
// so that the program does not load Qt's network stack (and the libraries behind it) for this;
// on Windows it is a named pipe through QLocalServer.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pressiva::app {

// How long a connection may take to send its line before it is closed. A launch sends it as
// soon as it is connected.
inline constexpr std::chrono::milliseconds IDLE_CONNECTION_TIMEOUT(5000);
// How many connections a server keeps at once; the oldest goes when one more arrives.
inline constexpr int MAX_OPEN_CONNECTIONS = 32;

// The running copy's side: answers every line that arrives with the line that `answer` gives.
// Only processes of this user are answered; a connection from another user is closed unread.
class LineServer : public QObject {
public:
    // The line received and the reply line, each with its line break.
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // `max_line_bytes`: a longer request (without its line break) is not one of ours; its
    // connection is dropped. `idle_timeout`: see IDLE_CONNECTION_TIMEOUT.
    explicit LineServer(qint64 max_line_bytes,
                        std::chrono::milliseconds idle_timeout = IDLE_CONNECTION_TIMEOUT);
    ~LineServer() override; // stops listening and removes the socket

    // Listens at `name` (readable and writable by this user only), first removing a socket
    // that a crashed copy left behind. Returns false, with the reason in `error`, on failure.
    bool listen(const QString& name, Answer answer, QString* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class ExchangeOutcome {
    answered,
    nobody_listening,
    no_answer,
    other_user, // the server runs as another user: nothing was sent to it
};

struct Exchange {
    ExchangeOutcome outcome = ExchangeOutcome::nobody_listening;
    QByteArray reply; // the reply line with its line break, when answered
};

// Connects to the server at `name`, sends `line` and waits for the reply line, of at most
// `max_line_bytes` before its line break.
Exchange exchange_line(const QString& name, const QByteArray& line,
                       std::chrono::milliseconds connect_timeout,
                       std::chrono::milliseconds reply_timeout, qint64 max_line_bytes);

} // namespace pressiva::app
