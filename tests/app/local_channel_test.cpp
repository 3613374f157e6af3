// The line channel between launches and the running copy, on its own: lines at the length
// limit, connections that send nothing, and the other end's user checked on both sides. The
// tests that play another user need root (setpriv takes a uid without an account) and are
// skipped otherwise.

#include "app/local_channel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace pressiva::app {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uid_t OTHER_UID = 4242;
constexpr qint64 MAX_LINE_BYTES = 100;
constexpr milliseconds SHORT_IDLE_TIMEOUT(300);
constexpr milliseconds WAIT_LIMIT(10000);
const QString SETPRIV = QStringLiteral("/usr/bin/setpriv");

bool can_take_other_uids() {
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
}

// Runs the event loop (where the server answers) until `condition` holds or time is up.
bool serve_until(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + WAIT_LIMIT;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A launch's exchange, on a thread of its own while this one serves.
Exchange exchange(const QString& name, const QByteArray& line) {
    auto result = std::async(std::launch::async, [&] {
        return exchange_line(name, line, milliseconds(1000), milliseconds(3000),
                             2 * MAX_LINE_BYTES);
    });
    serve_until([&] { return result.wait_for(milliseconds(0)) == std::future_status::ready; });
    return result.get();
}

// A connection that sends nothing.
int idle_connection(const QString& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
}

bool closed_by_server(int fd) {
    char byte = 0;
    return recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

// A server over a socket in a fresh folder, answering "ok <line>", counting what it answers.
class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override { listen_with(IDLE_CONNECTION_TIMEOUT); }

    void listen_with(milliseconds idle_timeout) {
        server_ = std::make_unique<LineServer>(MAX_LINE_BYTES, idle_timeout);
        QString error;
        ASSERT_TRUE(server_->listen(
            name(),
            [this](const QByteArray& line) {
                ++answered_;
                return "ok " + line;
            },
            &error))
            << error.toStdString();
    }

    QString name() const { return folder_.filePath(QStringLiteral("channel.socket")); }

    QTemporaryDir folder_;
    std::unique_ptr<LineServer> server_;
    int answered_ = 0;
};

struct LineCase {
    qsizetype length; // of the line without its line break
    bool answered;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.length << " bytes";
}

class LineLength : public ChannelTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineLength, UpToTheLimitIsAnsweredAndLongerIsDropped) {
    const QByteArray line = QByteArray(GetParam().length, 'x') + '\n';
    const Exchange result = exchange(name(), line);
    if (GetParam().answered) {
        EXPECT_EQ(result.outcome, ExchangeOutcome::answered);
        EXPECT_EQ(result.reply, "ok " + line);
    } else {
        EXPECT_EQ(result.outcome, ExchangeOutcome::no_answer);
        EXPECT_EQ(answered_, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AroundTheLimit, LineLength,
                         ::testing::Values(LineCase{MAX_LINE_BYTES, true},
                                           LineCase{MAX_LINE_BYTES + 1, false},
                                           LineCase{10 * MAX_LINE_BYTES, false}));

TEST_F(ChannelTest, KeepsAFewIdleConnectionsClosesThemInTimeAndAnswersMeanwhile) {
    listen_with(SHORT_IDLE_TIMEOUT);
    constexpr int IDLE = 100;
    std::vector<int> idle;
    for (int i = 0; i < IDLE; ++i) {
        idle.push_back(idle_connection(name()));
        QCoreApplication::processEvents(); // the server accepts as they come
    }
    const auto still_open = [&] {
        return std::count_if(idle.begin(), idle.end(),
                             [](int fd) { return !closed_by_server(fd); });
    };
    EXPECT_TRUE(serve_until([&] { return still_open() <= MAX_OPEN_CONNECTIONS; }))
        << still_open() << " idle connections kept";

    EXPECT_EQ(exchange(name(), "hello\n").reply, "ok hello\n");

    EXPECT_TRUE(serve_until([&] { return still_open() == 0; }))
        << still_open() << " idle connections never closed";
    for (const int fd : idle) {
        close(fd);
    }
}

// Another user's process as the client: it finds the socket open to it (as after a mistake in
// its folder's rights) and sends a request.
TEST_F(ChannelTest, RequestFromAnotherUserIsClosedUnread) {
    if (!can_take_other_uids()) {
        GTEST_SKIP() << "taking another uid needs root and setpriv";
    }
    ASSERT_EQ(chmod(QFile::encodeName(folder_.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(name()).constData(), 0777), 0);
    QProcess intruder;
    intruder.start(SETPRIV, {QStringLiteral("--reuid=%1").arg(OTHER_UID),
                             QStringLiteral("--regid=%1").arg(OTHER_UID),
                             QStringLiteral("--clear-groups"), QStringLiteral(CHANNEL_PEER_EXE),
                             QStringLiteral("send"), name(), QStringLiteral("request")});
    ASSERT_TRUE(serve_until([&] { return intruder.state() == QProcess::NotRunning; }));
    EXPECT_EQ(intruder.exitCode(), 3) << "3: closed without a reply";
    EXPECT_EQ(answered_, 0);

    EXPECT_EQ(exchange(name(), "mine\n").reply, "ok mine\n") << "the server stopped answering";
}

// Another user's process as the server, in the socket's place.
TEST(LineClient, SendsNothingToAServerOfAnotherUser) {
    if (!can_take_other_uids()) {
        GTEST_SKIP() << "taking another uid needs root and setpriv";
    }
    QTemporaryDir folder;
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 01777), 0);
    const QString socket = folder.filePath(QStringLiteral("planted.socket"));
    const QString record = folder.filePath(QStringLiteral("record"));
    QProcess planted;
    planted.start(SETPRIV,
                  {QStringLiteral("--reuid=%1").arg(OTHER_UID),
                   QStringLiteral("--regid=%1").arg(OTHER_UID), QStringLiteral("--clear-groups"),
                   QStringLiteral(CHANNEL_PEER_EXE), QStringLiteral("serve"), socket,
                   QStringLiteral("-"), QStringLiteral("{\"exit_status\":0}"), record});
    ASSERT_TRUE(serve_until([&] { return QFile::exists(record); })) << "no planted server";

    const Exchange result = exchange(socket, "secret request\n");
    EXPECT_EQ(result.outcome, ExchangeOutcome::other_user);
    planted.kill();
    planted.waitForFinished();
    QFile received(record);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), "") << "the request reached the other user";
}

} // namespace
} // namespace pressiva::app

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
