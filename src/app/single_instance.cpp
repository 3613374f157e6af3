#include "app/single_instance.h"

#include "app/command_line.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Hex digits of the hash in the names: enough to tell folders apart, short enough for the
// 108-byte limit of a Unix socket path.
constexpr qsizetype NAME_HASH_DIGITS = 24;
// A request is a short line; anything longer is not one of ours.
constexpr qint64 MAX_LINE_BYTES = 64 * 1024;
constexpr milliseconds CONNECT_TIMEOUT(1000);
constexpr milliseconds REPLY_TIMEOUT(5000);
// Between two attempts while another copy holds the lock but does not listen yet.
constexpr milliseconds RETRY_INTERVAL(50);

QString user_identity() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') +
           qEnvironmentVariable("USERNAME");
#else
    return QString::number(getuid());
#endif
}

QString runtime_folder() {
#ifndef Q_OS_WIN
    // Private to the user (mode 0700) and emptied at logout: the right home for a socket.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        return runtime;
    }
#endif
    return QDir::tempPath();
}

QString folder_identity(const QString& data_folder) {
    // The same folder reached through a symbolic link is the same folder.
    const QFileInfo info(data_folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

std::optional<QByteArray> read_line(QLocalSocket& socket, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!socket.canReadLine()) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || socket.bytesAvailable() > MAX_LINE_BYTES ||
            !socket.waitForReadyRead(static_cast<int>(left.count()))) {
            return std::nullopt;
        }
    }
    return socket.readLine(MAX_LINE_BYTES);
}

// Sends the request to the copy listening at `server_name`; nothing when none listens.
std::optional<LaunchReply> send_request(const QString& server_name, const LaunchRequest& request) {
    QLocalSocket socket;
    socket.connectToServer(server_name);
    if (!socket.waitForConnected(static_cast<int>(CONNECT_TIMEOUT.count()))) {
        return std::nullopt;
    }
    socket.write(encode_request(request));
    socket.flush();
    const auto line = read_line(socket, REPLY_TIMEOUT);
    const auto reply = line ? decode_reply(*line) : std::nullopt;
    if (!reply) {
        return LaunchReply{EXIT_REFUSED,
                           QStringLiteral("The running copy did not answer the request.")};
    }
    return reply;
}

} // namespace

InstanceAddress instance_address(const QString& data_folder) {
    const QByteArray identity =
        (user_identity() + QLatin1Char('\n') + folder_identity(data_folder)).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256)
                                .toHex()
                                .left(NAME_HASH_DIGITS));
    const QString base = QStringLiteral("pressiva-%1").arg(hash);
    const QDir folder(runtime_folder());
    InstanceAddress address;
    address.lock_path = folder.filePath(base + QStringLiteral(".lock"));
#ifdef Q_OS_WIN
    address.server_name = base; // a pipe name; pipes have no folder
#else
    address.server_name = folder.filePath(base + QStringLiteral(".socket"));
#endif
    return address;
}

PrimaryInstance::PrimaryInstance(std::unique_ptr<QLockFile> lock, QString server_name)
    : lock_(std::move(lock)), server_name_(std::move(server_name)) {
    connect(&server_, &QLocalServer::newConnection, this, &PrimaryInstance::_accept_connections);
}

PrimaryInstance::~PrimaryInstance() {
    server_.close(); // removes the socket file; then ~QLockFile removes the lock
}

bool PrimaryInstance::listen(Handler handler, QString* error) {
    handler_ = std::move(handler);
    // Only the lock holder gets here, so a socket that exists is a crashed copy's.
    QLocalServer::removeServer(server_name_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(server_name_)) {
        if (error != nullptr) {
            *error = server_.errorString();
        }
        return false;
    }
    return true;
}

void PrimaryInstance::_accept_connections() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read_request(socket); });
    }
}

void PrimaryInstance::_read_request(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MAX_LINE_BYTES) {
            socket->abort();
        }
        return;
    }
    const auto request = decode_request(socket->readLine(MAX_LINE_BYTES));
    const LaunchReply reply =
        request ? handler_(*request)
                : LaunchReply{EXIT_USAGE, QStringLiteral("The request was not understood.")};
    socket->write(encode_reply(reply));
    socket->disconnectFromServer(); // after the reply has been written
}

InstanceClaim claim_instance(const InstanceAddress& address, const LaunchRequest& request,
                             milliseconds patience) {
    auto lock = std::make_unique<QLockFile>(address.lock_path);
    // Only a lock whose process has died is stale, however old it is.
    lock->setStaleLockTime(0);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (lock->tryLock(0)) {
            InstanceClaim claim;
            claim.primary = std::make_unique<PrimaryInstance>(std::move(lock), address.server_name);
            return claim;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // Without the lock two copies could both write the profiles file: refuse.
            return {nullptr, LaunchReply{EXIT_REFUSED,
                                         QStringLiteral("Cannot create the lock file '%1'.")
                                             .arg(QDir::toNativeSeparators(address.lock_path))}};
        }
        if (auto reply = send_request(address.server_name, request)) {
            return {nullptr, std::move(reply)};
        }
        if (Clock::now() >= deadline) {
            return {nullptr,
                    LaunchReply{EXIT_REFUSED, QStringLiteral("Another copy is running but does not "
                                                             "answer; try again shortly.")}};
        }
        QThread::msleep(static_cast<unsigned long>(RETRY_INTERVAL.count()));
    }
}

} // namespace pressiva::app
