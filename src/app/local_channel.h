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

// The running copy's side: answers every line that arrives with the line that `answer` gives.
class LineServer : public QObject {
public:
    // The line received and the reply line, each with its line break.
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // `max_line_bytes`: a longer request is not one of ours; its connection is dropped.
    explicit LineServer(qint64 max_line_bytes);
    ~LineServer() override; // stops listening and removes the socket

    // Listens at `name` (readable and writable by this user only), first removing a socket
    // that a crashed copy left behind. Returns false, with the reason in `error`, on failure.
    bool listen(const QString& name, Answer answer, QString* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class ExchangeOutcome { answered, nobody_listening, no_answer };

struct Exchange {
    ExchangeOutcome outcome = ExchangeOutcome::nobody_listening;
    QByteArray reply; // the reply line with its line break, when answered
};

// Connects to the server at `name`, sends `line` and waits for the reply line.
Exchange exchange_line(const QString& name, const QByteArray& line,
                       std::chrono::milliseconds connect_timeout,
                       std::chrono::milliseconds reply_timeout, qint64 max_line_bytes);

} // namespace pressiva::app
