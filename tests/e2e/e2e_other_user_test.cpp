// Another user against one user's Pressiva, and a copy that died: what the other user plants
// where the lock and the socket are looked for, what it sends to a running copy, connections
// that send nothing, a lock whose process number a later process took. Each attack is refused
// and the user's copy keeps working.
//
// The other user is a uid without an account, taken with setpriv; the tests that need one
// need root to take it and are skipped otherwise. The program runs on the offscreen platform:
// nothing here needs a display.

#include "child_process.h"
#include "support/temp_dir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pressiva::e2e {

using test_support::TempDir;
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uid_t OTHER_UID = 4242;
// The user under attack, where the attacker must be root to reach the user's private folder.
constexpr uid_t USER_UID = 4243;
constexpr auto EXIT_TIMEOUT = milliseconds(20000);
constexpr auto CHANGE_TIMEOUT = milliseconds(10000);
constexpr auto POLL_INTERVAL = milliseconds(20);
// What the running copy may keep open besides its idle connections.
constexpr int MAX_OPEN_CONNECTIONS = 32;
constexpr int DESCRIPTOR_SLACK = 8;
const char* const SETPRIV = "/usr/bin/setpriv";

const char* const PROFILES = R"({
  "active": "Default",
  "profiles": {
    "Default": {"name": "Default", "keys": ["e"]},
    "Work": {"name": "Work", "keys": ["w"]}
  }
})";

// What a planted server answers: success, with escape sequences that would clear the terminal
// and retitle its window if they were printed raw.
const char* const PLANTED_REPLY =
    "{\"exit_status\":0,\"message\":\"\\u001b[2J\\u001b]0;owned\\u0007\"}";

bool can_take_other_uids() {
    return geteuid() == 0 && access(SETPRIV, X_OK) == 0;
}

bool wait_until(const std::function<bool()>& condition, milliseconds timeout = CHANGE_TIMEOUT) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    return true;
}

std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void own(const fs::path& path, uid_t uid) {
    ASSERT_EQ(chown(path.c_str(), uid, uid), 0) << path;
}

// The program's arguments run as `uid` (nothing: as this process).
std::vector<std::string> as_user(std::optional<uid_t> uid, std::vector<std::string> argv) {
    if (!uid) {
        return argv;
    }
    std::vector<std::string> wrapped{SETPRIV, "--reuid=" + std::to_string(*uid),
                                     "--regid=" + std::to_string(*uid), "--clear-groups"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

// A helper program started with `argv`, the environment of this process and its folder.
ChildProcess::Options program(std::vector<std::string> argv) {
    ChildProcess::Options options;
    options.argv = std::move(argv);
    return options;
}

// Printed as the program prints a message: control characters as escapes.
std::string printed(const std::string& text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            result += escape;
        } else {
            result += c;
        }
    }
    return result;
}

// One user's launches of the program: its data, home and runtime folders, and the shared
// temporary folder in which every user can create names (as /tmp).
class UserLaunches {
public:
    explicit UserLaunches(std::optional<uid_t> uid = std::nullopt) : uid_(uid) {
        fs::create_directories(data_folder());
        std::ofstream(data_folder() / "profiles.json") << PROFILES;
        fs::permissions(shared_tmp_.path(), fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(work_.path(), fs::perms::all);
        if (uid_) {
            for (const fs::path& path :
                 {appdata_.path(), data_folder(), data_folder() / "profiles.json", runtime_.path(),
                  home_.path()}) {
                own(path, *uid_);
            }
        }
    }

    fs::path data_folder() const { return appdata_.path() / "Pressiva"; }
    fs::path runtime_folder() const { return runtime_.path(); }
    fs::path shared_tmp() const { return shared_tmp_.path(); }
    fs::path stderr_file(const std::string& name) const {
        return work_.path() / (name + ".stderr");
    }
    std::string active_profile() const {
        try {
            return nlohmann::json::parse(read_text(data_folder() / "profiles.json")).at("active");
        } catch (const std::exception&) {
            return {};
        }
    }

    // `runtime`: the XDG_RUNTIME_DIR the launch gets; nothing: unset.
    ChildProcess::Options options(const std::vector<std::string>& arguments,
                                  const std::optional<fs::path>& runtime,
                                  const std::string& stderr_name = {}) const {
        std::vector<std::string> argv{PRESSIVA_EXE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildProcess::Options options;
        options.argv = as_user(uid_, argv);
        options.env = {{"APPDATA", appdata_.path().string()},
                       {"HOME", home_.path().string()},
                       {"TMPDIR", shared_tmp_.path().string()},
                       {"QT_QPA_PLATFORM", "offscreen"}};
        options.env.emplace_back("XDG_RUNTIME_DIR", runtime ? runtime->string() : "");
        options.working_dir = work_.path().string();
        if (!stderr_name.empty()) {
            options.stderr_path = stderr_file(stderr_name).string();
        }
        return options;
    }

    // Runs a launch to its end; its exit status.
    int run(const std::vector<std::string>& arguments, const std::optional<fs::path>& runtime,
            const std::string& stderr_name = {}) const {
        ChildProcess launch(options(arguments, runtime, stderr_name));
        const auto status = launch.wait_for_exit(EXIT_TIMEOUT);
        EXPECT_TRUE(status) << "the launch did not end";
        return status.value_or(-1);
    }

private:
    std::optional<uid_t> uid_;
    TempDir appdata_;
    TempDir runtime_;
    TempDir home_;
    TempDir shared_tmp_;
    TempDir work_;
};

// The socket that a copy listens at in `folder`, once there is one.
std::optional<fs::path> socket_in(const fs::path& folder) {
    std::optional<fs::path> found;
    wait_until([&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".socket") {
                found = entry.path();
                return true;
            }
        }
        return false;
    });
    return found;
}

// The names (without ".socket" or ".lock") of the copy of `launches` in its runtime folder,
// learnt from a copy started and closed for it: what an attacker works out from the user's
// uid and data folder.
std::string instance_name_of(const UserLaunches& launches) {
    ChildProcess copy(launches.options({}, launches.runtime_folder()));
    const auto socket = socket_in(launches.runtime_folder());
    if (!socket) {
        ADD_FAILURE() << "the copy did not listen";
        return {};
    }
    kill(copy.pid(), SIGTERM);
    copy.wait_for_exit(EXIT_TIMEOUT);
    return socket->stem().string();
}

// A server that another user (or root) runs in the socket's place, holding the lock beside
// it; it records what reaches it.
class PlantedServer {
public:
    PlantedServer(std::optional<uid_t> uid, const fs::path& folder, const std::string& name,
                  const fs::path& record)
        : record_(record),
          server_(program(as_user(
              uid, {CHANNEL_PEER_EXE, "serve", (folder / (name + ".socket")).string(),
                    (folder / (name + ".lock")).string(), PLANTED_REPLY, record.string()}))) {
        EXPECT_TRUE(wait_until([&] { return fs::exists(record_); })) << "no planted server";
    }
    std::string received() const { return read_text(record_); }

private:
    fs::path record_;
    ChildProcess server_;
};

// The program's own output is one line. Qt adds its own warnings about the runtime folder
// when XDG_RUNTIME_DIR is missing or not private; those are left out.
void expect_one_line_starting(const fs::path& file, const std::string& start) {
    std::istringstream lines(read_text(file));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("QStandardPaths: ", 0) != 0) {
            text += line + "\n";
        }
    }
    EXPECT_EQ(text.rfind(start, 0), 0U) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << "an escape reached the terminal";
}

class OtherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_take_other_uids()) {
            GTEST_SKIP() << "taking another uid needs root and setpriv";
        }
    }
};

TEST_F(OtherUser, FolderMadeFirstUnderTheTemporaryFolderIsRefused) {
    UserLaunches user;
    const std::string name = instance_name_of(user);
    // Without XDG_RUNTIME_DIR the user's copies meet in <tmp>/pressiva-<uid>: the other user
    // makes it first, open to all, with a lock it holds and a socket it serves.
    const fs::path planted = user.shared_tmp() / ("pressiva-" + std::to_string(geteuid()));
    ChildProcess make_folder(
        program(as_user(OTHER_UID, {"/bin/mkdir", "-m", "0777", planted.string()})));
    ASSERT_EQ(make_folder.wait_for_exit(EXIT_TIMEOUT), 0);
    PlantedServer server(OTHER_UID, planted, name, user.shared_tmp() / "record");

    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--stop"}, {}}) {
        const std::string label = arguments.empty() ? "plain" : "stop";
        EXPECT_EQ(user.run(arguments, std::nullopt, label), 1) << label;
        expect_one_line_starting(user.stderr_file(label),
                                 "Pressiva could not start: The folder '" + planted.string() +
                                     "' for Pressiva's lock was made by another user (uid " +
                                     std::to_string(OTHER_UID) + ")");
    }
    EXPECT_EQ(server.received(), "") << "a request reached the other user";

    // With a private runtime folder the user's copy works as ever.
    ChildProcess copy(user.options({}, user.runtime_folder()));
    ASSERT_TRUE(socket_in(user.runtime_folder()));
    EXPECT_EQ(user.run({"--profile", "Work"}, user.runtime_folder()), 0);
    EXPECT_TRUE(wait_until([&] { return user.active_profile() == "Work"; }));
}

// XDG_RUNTIME_DIR pointing at a folder that is not the user's alone.
enum class UnsafeRuntime { OthersFolder, OpenToAll, OpenToGroup, LinkToOthersFolder };

void PrintTo(UnsafeRuntime kind, std::ostream* out) {
    const char* names[] = {"others_folder", "open_to_all", "open_to_group",
                           "link_to_others_folder"};
    *out << names[static_cast<int>(kind)];
}

class UnsafeRuntimeFolder : public OtherUser,
                            public ::testing::WithParamInterface<UnsafeRuntime> {};

TEST_P(UnsafeRuntimeFolder, IsPassedOverAndWhatIsPlantedThereHearsNothing) {
    UserLaunches user;
    const std::string name = instance_name_of(user);
    TempDir scratch;
    fs::permissions(scratch.path(), fs::perms::all);
    const fs::path others = scratch.path() / "others";
    fs::create_directory(others);
    own(others, OTHER_UID);
    fs::path runtime = others;
    switch (GetParam()) {
    case UnsafeRuntime::OthersFolder:
        fs::permissions(others, fs::perms::owner_all);
        break;
    case UnsafeRuntime::OpenToAll:
        runtime = scratch.path() / "open";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::all);
        break;
    case UnsafeRuntime::OpenToGroup:
        runtime = scratch.path() / "group";
        fs::create_directory(runtime);
        ASSERT_EQ(chown(runtime.c_str(), geteuid(), OTHER_UID), 0);
        fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_all);
        break;
    case UnsafeRuntime::LinkToOthersFolder:
        fs::permissions(others, fs::perms::all);
        runtime = scratch.path() / "link";
        fs::create_directory_symlink(others, runtime);
        break;
    }
    PlantedServer server(OTHER_UID, runtime, name, scratch.path() / "record");

    ChildProcess copy(user.options({}, runtime));
    const fs::path own_folder = user.shared_tmp() / ("pressiva-" + std::to_string(geteuid()));
    ASSERT_TRUE(socket_in(own_folder)) << "the copy did not make a private folder of its own";
    EXPECT_EQ(user.run({"--profile", "Work"}, runtime), 0);
    EXPECT_TRUE(wait_until([&] { return user.active_profile() == "Work"; }));
    EXPECT_EQ(user.run({"--stop"}, runtime), 0);
    EXPECT_EQ(server.received(), "") << "a request reached the other user";
    EXPECT_FALSE(copy.wait_for_exit(milliseconds(0))) << "the copy ended";
    struct stat status {};
    ASSERT_EQ(lstat(own_folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700U);
    EXPECT_EQ(status.st_uid, geteuid());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsafeRuntimeFolder,
                         ::testing::Values(UnsafeRuntime::OthersFolder, UnsafeRuntime::OpenToAll,
                                           UnsafeRuntime::OpenToGroup,
                                           UnsafeRuntime::LinkToOthersFolder));

TEST_F(OtherUser, SocketServedByAnotherUserGetsNoRequest) {
    // Only root can plant in the user's private folder: here the user is not root and root is
    // the other user.
    UserLaunches user(USER_UID);
    const std::string name = instance_name_of(user);
    TempDir scratch;
    PlantedServer server(std::nullopt, user.runtime_folder(), name, scratch.path() / "record");

    EXPECT_EQ(user.run({"--stop"}, user.runtime_folder(), "stop"), 1);
    expect_one_line_starting(user.stderr_file("stop"),
                             "pressiva: '" + (user.runtime_folder() / (name + ".socket")).string() +
                                 "' is served by another user; the request was not sent there.");
    EXPECT_EQ(server.received(), "") << "the request reached the other user";
}

TEST_F(OtherUser, ConnectionFromAnotherUserIsClosedUnansweredAndTheCopyGoesOn) {
    UserLaunches user(USER_UID);
    ChildProcess copy(user.options({}, user.runtime_folder()));
    const auto socket = socket_in(user.runtime_folder());
    ASSERT_TRUE(socket);

    // Root reaches into the private folder; the copy still answers its own user only.
    ChildProcess intruder(program({CHANNEL_PEER_EXE, "send", socket->string(),
                                   R"({"action":"start","minimized":false,"profile":"Work"})"}));
    EXPECT_EQ(intruder.wait_for_exit(EXIT_TIMEOUT), 3) << "the copy answered another user";
    EXPECT_EQ(user.active_profile(), "Default");

    EXPECT_EQ(user.run({"--profile", "Work"}, user.runtime_folder()), 0);
    EXPECT_TRUE(wait_until([&] { return user.active_profile() == "Work"; }));
    EXPECT_FALSE(copy.wait_for_exit(milliseconds(0))) << "the copy ended";
}

TEST(RunningCopy, ClosesIdleConnectionsKeepsFewAndAnswersMeanwhile) {
    constexpr int IDLE_CONNECTIONS = 1010;
    UserLaunches user;
    ChildProcess copy(user.options({}, user.runtime_folder()));
    const auto socket = socket_in(user.runtime_folder());
    ASSERT_TRUE(socket);
    const fs::path descriptors = "/proc/" + std::to_string(copy.pid()) + "/fd";
    const auto open_descriptors = [&] {
        return std::distance(fs::directory_iterator(descriptors), fs::directory_iterator{});
    };
    const auto before = open_descriptors();

    const fs::path result = user.stderr_file("idle").replace_extension(".result");
    ChildProcess idle(program({CHANNEL_PEER_EXE, "idle", socket->string(),
                               std::to_string(IDLE_CONNECTIONS), "30", result.string()}));
    fs::path connected = result;
    connected += ".connected";
    ASSERT_TRUE(wait_until([&] { return fs::exists(connected); }, milliseconds(60000)));
    EXPECT_LE(open_descriptors(), before + MAX_OPEN_CONNECTIONS + DESCRIPTOR_SLACK);

    EXPECT_EQ(user.run({"--profile", "Work"}, user.runtime_folder()), 0);
    EXPECT_TRUE(wait_until([&] { return user.active_profile() == "Work"; }));

    ASSERT_EQ(idle.wait_for_exit(milliseconds(60000)), 0);
    const std::string counts = read_text(result);
    const std::string held = read_text(connected);
    ASSERT_EQ(held, "connected " + std::to_string(IDLE_CONNECTIONS) + "\n");
    EXPECT_EQ(counts, "connected " + std::to_string(IDLE_CONNECTIONS) + " closed " +
                          std::to_string(IDLE_CONNECTIONS) + "\n")
        << "idle connections were kept open";
    EXPECT_FALSE(copy.wait_for_exit(milliseconds(0))) << "the copy ended";
}

TEST(RunningCopy, LockNamingAnotherLivePressivaDoesNotBlockTheStart) {
    // A copy that crashed left its lock file; its process number now belongs to another
    // Pressiva (here one of another data folder), as after a restart.
    UserLaunches other;
    ChildProcess other_copy(other.options({}, other.runtime_folder()));
    ASSERT_TRUE(socket_in(other.runtime_folder()));

    UserLaunches user;
    {
        ChildProcess crashed(user.options({}, user.runtime_folder()));
        ASSERT_TRUE(socket_in(user.runtime_folder()));
        kill(crashed.pid(), SIGKILL);
        crashed.wait_for_exit(EXIT_TIMEOUT);
    }
    const fs::path stale_socket = *socket_in(user.runtime_folder());
    const std::string name = stale_socket.stem().string();
    // Only the lock is at issue: without the dead copy's socket, the new copy's socket tells
    // when it holds the lock.
    fs::remove(stale_socket);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::ofstream(user.runtime_folder() / (name + ".lock"), std::ios::trunc)
        << other_copy.pid() << "\npressiva\n"
        << host << "\n";

    ChildProcess copy(user.options({}, user.runtime_folder()));
    ASSERT_TRUE(socket_in(user.runtime_folder())) << "the lock kept the copy from starting";
    EXPECT_EQ(user.run({"--profile", "Work"}, user.runtime_folder(), "select"), 0)
        << read_text(user.stderr_file("select"));
    EXPECT_TRUE(wait_until([&] { return user.active_profile() == "Work"; }));
    EXPECT_FALSE(copy.wait_for_exit(milliseconds(0))) << "the new copy ended";
}

struct NameCase {
    const char* label;
    std::string name;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label << " (" << c.name.size() << " bytes)";
}

class UnknownProfileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(UnknownProfileName, GetsTheSameAnswerWhateverItsLengthOrCharacters) {
    UserLaunches user;
    ChildProcess copy(user.options({}, user.runtime_folder()));
    ASSERT_TRUE(socket_in(user.runtime_folder()));
    const std::string& name = GetParam().name;

    EXPECT_EQ(user.run({"--profile", name}, user.runtime_folder(), "unknown"), 2);
    const std::string text = read_text(user.stderr_file("unknown"));
    EXPECT_TRUE(text == "pressiva: No profile named '" + printed(name) + "'.\n")
        << text.substr(0, 200) << " (" << text.size() << " bytes)";
    EXPECT_EQ(user.active_profile(), "Default");
    EXPECT_FALSE(copy.wait_for_exit(milliseconds(0))) << "the copy ended";
}

// A request line holds at most 64 KiB: {"action":"none","minimized":false,"profile":"NAME"}
// reaches the copy up to a name of 65 488 bytes, whose reply is longer than that. Linux takes
// up to 128 KiB for one argument.
INSTANTIATE_TEST_SUITE_P(
    Names, UnknownProfileName,
    ::testing::Values(NameCase{"short", "Nope"},
                      NameCase{"request_at_the_limit", std::string(65488, 'x')},
                      NameCase{"request_one_byte_beyond", std::string(65489, 'x')},
                      NameCase{"longest_argument", std::string(131000, 'x')},
                      NameCase{"terminal_commands", "\x1b[2J\x1b]0;owned\a\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace pressiva::e2e
