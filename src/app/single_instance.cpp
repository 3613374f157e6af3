#include "app/single_instance.h"

#include "app/command_line.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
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

// Sends the request to the copy listening at `server_name`; nothing when none listens.
std::optional<LaunchReply> send_request(const QString& server_name, const LaunchRequest& request) {
    const Exchange exchange = exchange_line(server_name, encode_request(request), CONNECT_TIMEOUT,
                                            REPLY_TIMEOUT, MAX_LINE_BYTES);
    if (exchange.outcome == ExchangeOutcome::nobody_listening) {
        return std::nullopt;
    }
    const auto reply =
        exchange.outcome == ExchangeOutcome::answered ? decode_reply(exchange.reply) : std::nullopt;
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
    : lock_(std::move(lock)), server_name_(std::move(server_name)), server_(MAX_LINE_BYTES) {}

// The server closes first (removing its socket); then ~QLockFile removes the lock.
PrimaryInstance::~PrimaryInstance() = default;

bool PrimaryInstance::listen(Handler handler, QString* error) {
    handler_ = std::move(handler);
    return server_.listen(
        server_name_,
        [this](const QByteArray& line) {
            const auto request = decode_request(line);
            const LaunchReply reply =
                request
                    ? handler_(*request)
                    : LaunchReply{EXIT_USAGE, QStringLiteral("The request was not understood.")};
            return encode_reply(reply);
        },
        error);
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
