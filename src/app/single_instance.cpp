#include "app/single_instance.h"

#include "app/command_line.h"
#include "app/instance_place.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <utility>

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Hex digits of the hash in the names: enough to tell folders apart, short enough for the
// 108-byte limit of a Unix socket path.
constexpr qsizetype NAME_HASH_DIGITS = 24;
// A request is a short line; anything longer (without its line break) is not one of ours.
constexpr qint64 MAX_REQUEST_BYTES = qint64{64} * 1024;
// A reply may repeat the request's profile name, and name a file besides.
constexpr qint64 MAX_REPLY_BYTES = 2 * MAX_REQUEST_BYTES;
constexpr milliseconds CONNECT_TIMEOUT(1000);
constexpr milliseconds REPLY_TIMEOUT(5000);
// Between two attempts while another copy holds the lock but does not listen yet.
constexpr milliseconds RETRY_INTERVAL(50);

QString folder_identity(const QString& data_folder) {
    // The same folder reached through a symbolic link is the same folder.
    const QFileInfo info(data_folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Sends the request to the copy listening at `server_name`; nothing when none listens.
std::optional<LaunchReply> send_request(const QString& server_name, const LaunchRequest& request) {
    const QByteArray line = encode_request(request);
    if (line.size() - 1 > MAX_REQUEST_BYTES) {
        // Only a profile name makes a request this long. The copy would drop it unread, so the
        // answer is the one any name that it does not hold gets.
        return unknown_profile_reply(request.profile.value_or(QString()));
    }
    const Exchange exchange =
        exchange_line(server_name, line, CONNECT_TIMEOUT, REPLY_TIMEOUT, MAX_REPLY_BYTES);
    switch (exchange.outcome) {
    case ExchangeOutcome::nobody_listening:
        return std::nullopt;
    case ExchangeOutcome::other_user:
        return LaunchReply{EXIT_REFUSED,
                           QStringLiteral("'%1' is served by another user; the request was not "
                                          "sent there.")
                               .arg(QDir::toNativeSeparators(server_name))};
    case ExchangeOutcome::answered:
        if (auto reply = decode_reply(exchange.reply)) {
            return reply;
        }
        break;
    case ExchangeOutcome::no_answer:
        break;
    }
    return LaunchReply{EXIT_REFUSED,
                       QStringLiteral("The running copy did not answer the request.")};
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
    const QString folder = private_instance_folder();
    InstanceAddress address;
    address.lock_path = QDir(folder).filePath(base + QStringLiteral(".lock"));
    address.server_name = server_name_in(folder, base);
    return address;
}

PrimaryInstance::PrimaryInstance(std::unique_ptr<InstanceLock> lock, QString server_name)
    : lock_(std::move(lock)), server_name_(std::move(server_name)), server_(MAX_REQUEST_BYTES) {}

// The server closes first (removing its socket); then the lock is released (its file stays).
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
    auto lock = std::make_unique<InstanceLock>(address.lock_path);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const InstanceLock::Attempt attempt = lock->try_lock();
        if (attempt == InstanceLock::Attempt::acquired) {
            InstanceClaim claim;
            claim.primary = std::make_unique<PrimaryInstance>(std::move(lock), address.server_name);
            return claim;
        }
        if (attempt == InstanceLock::Attempt::failed) {
            // Without the lock two copies could both write the profiles file: refuse.
            return {nullptr,
                    LaunchReply{EXIT_REFUSED, QStringLiteral("Cannot create the lock file '%1': %2")
                                                  .arg(QDir::toNativeSeparators(address.lock_path),
                                                       lock->error())}};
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
