// channel_peer: the other end of Pressiva's local socket, for the tests that play another
// process (often as another user, through setpriv) against a running copy or a launch.
//
//   channel_peer serve SOCKET LOCK REPLY RECORD
//       Holds LOCK ("-": none) with flock, listens at SOCKET (open to every user), then answers
//       every connection with the line REPLY and appends what the connection sent to RECORD.
//       RECORD is created, empty, once it listens. Runs until it is killed.
//   channel_peer send SOCKET LINE
//       Sends LINE and a line break; prints the reply line. Exit status 0: replied, 3: closed
//       without a reply, 2: could not connect.
//   channel_peer idle SOCKET COUNT SECONDS RESULT
//       Opens COUNT connections that send nothing, writes "connected N" to RESULT.connected,
//       then waits up to SECONDS for the other end to close them and writes
//       "connected N closed M" to RESULT.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int BACKLOG = 64;
constexpr auto READ_TIMEOUT = std::chrono::milliseconds(2000);
constexpr auto CONNECT_RETRY_INTERVAL = std::chrono::milliseconds(5);
constexpr int CONNECT_ATTEMPTS = 400;

sockaddr_un address_of(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        std::cerr << "channel_peer: socket path too long\n";
        std::exit(2);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return address;
}

[[noreturn]] void fail(const char* what) {
    std::cerr << "channel_peer: " << what << ": " << std::strerror(errno) << '\n';
    std::exit(2);
}

// Reads until a line break, the end of the stream or the timeout.
std::string read_line(int fd) {
    std::string received;
    const auto deadline = Clock::now() + READ_TIMEOUT;
    char chunk[4096];
    while (received.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        received.append(chunk, static_cast<size_t>(n));
    }
    return received;
}

int connect_to(const std::string& path) {
    const sockaddr_un address = address_of(path);
    for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return -1;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return fd;
        }
        const int reason = errno;
        close(fd);
        if (reason != EAGAIN) {
            errno = reason;
            return -1;
        }
        std::this_thread::sleep_for(CONNECT_RETRY_INTERVAL);
    }
    return -1;
}

int serve(const std::string& socket_path, const std::string& lock_path, const std::string& reply,
          const std::string& record_path) {
    if (lock_path != "-") {
        const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            fail("lock");
        }
    }
    const sockaddr_un address = address_of(socket_path);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    unlink(socket_path.c_str());
    if (listener < 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socket_path.c_str(), 0777) != 0 || listen(listener, BACKLOG) != 0) {
        fail("listen");
    }
    std::ofstream(record_path, std::ios::app).flush();
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        const std::string received = read_line(fd);
        std::ofstream(record_path, std::ios::app | std::ios::binary) << received;
        const std::string line = reply + "\n";
        (void)!write(fd, line.data(), line.size());
        close(fd);
    }
}

int send_line(const std::string& socket_path, const std::string& line) {
    const int fd = connect_to(socket_path);
    if (fd < 0) {
        return 2;
    }
    const std::string text = line + "\n";
    // A copy that closes the connection at once may do so before the line is written: that is
    // "closed without a reply" (EPIPE), not a SIGPIPE that ends this process.
    if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        return 3;
    }
    const std::string reply = read_line(fd);
    close(fd);
    if (reply.find('\n') == std::string::npos) {
        return 3;
    }
    std::cout << reply << std::flush;
    return 0;
}

int hold_idle(const std::string& socket_path, int count, int seconds, const std::string& result) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    std::vector<pollfd> open;
    for (int i = 0; i < count; ++i) {
        const int fd = connect_to(socket_path);
        if (fd >= 0) {
            open.push_back({fd, POLLIN, 0});
        }
    }
    const size_t connected = open.size();
    std::ofstream(result + ".connected") << "connected " << connected << '\n';
    size_t closed = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (closed < connected && Clock::now() < deadline) {
        if (poll(open.data(), open.size(), 100) <= 0) {
            continue;
        }
        for (pollfd& entry : open) {
            char byte = 0;
            if (entry.fd >= 0 && entry.revents != 0 && read(entry.fd, &byte, 1) <= 0) {
                close(entry.fd);
                entry.fd = -1; // poll skips it from now on
                ++closed;
            }
        }
    }
    std::ofstream(result) << "connected " << connected << " closed " << closed << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "serve") {
        return serve(args[1], args[2], args[3], args[4]);
    }
    if (args.size() == 3 && args[0] == "send") {
        return send_line(args[1], args[2]);
    }
    if (args.size() == 5 && args[0] == "idle") {
        return hold_idle(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), args[4]);
    }
    std::cerr << "usage: channel_peer serve SOCKET LOCK REPLY RECORD | send SOCKET LINE | "
                 "idle SOCKET COUNT SECONDS RESULT\n";
    return 2;
}
