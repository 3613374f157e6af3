// Starts a Pressiva executable as a user would, from an empty folder with a fresh home and
// data folder, and checks that its window appears with the expected WM_CLASS, that a close
// request ends it with status 0, and that it wrote nothing outside its data folder.
//   usage: pressiva_window_check <program> <expected WM_CLASS class>
// Run by the test suite on the built program and by scripts/test-package.sh on the installed
// one; needs an X display with XTEST.

#include "child_process.h"
#include "support/temp_dir.h"
#include "x_test_display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pressiva::e2e;
using pressiva::test_support::TempDir;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto WINDOW_TIMEOUT = milliseconds(10000);
constexpr auto WINDOW_POLL_INTERVAL = milliseconds(20);
constexpr auto EXIT_TIMEOUT = milliseconds(5000);

// Every file and folder below `root` that is not in `kept`, nor below one of them.
std::vector<std::filesystem::path> entries_below(const std::filesystem::path& root,
                                                 const std::vector<std::filesystem::path>& kept) {
    std::vector<std::filesystem::path> found;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (std::find(kept.begin(), kept.end(), it->path()) != kept.end()) {
            it.disable_recursion_pending();
        } else {
            found.push_back(it->path());
        }
    }
    return found;
}

int check(const std::string& program, const std::string& expected_class) {
    TempDir home;
    TempDir working_dir;
    const auto appdata = home.path() / "appdata";
    std::filesystem::create_directories(appdata);

    ChildProcess::Options options;
    options.argv = {program};
    options.env = {
        {"HOME", home.path().string()}, {"APPDATA", appdata.string()}, {"QT_QPA_PLATFORM", "xcb"}};
    options.working_dir = working_dir.path().string();

    XTestDisplay x;
    ChildProcess child(options);
    std::optional<WindowId> window;
    for (const auto deadline = Clock::now() + WINDOW_TIMEOUT; !window && Clock::now() < deadline;) {
        window = x.find_window_of(child.pid());
        if (!window) {
            if (const auto status = child.wait_for_exit(WINDOW_POLL_INTERVAL)) {
                std::fprintf(stderr, "%s ended with status %d before its window showed\n",
                             program.c_str(), *status);
                return 1;
            }
        }
    }
    if (!window) {
        std::fprintf(stderr, "%s showed no window within %lld ms\n", program.c_str(),
                     static_cast<long long>(WINDOW_TIMEOUT.count()));
        return 1;
    }
    const auto window_class = x.window_class(*window);
    std::printf("window 0x%lx, WM_CLASS class \"%s\"\n", *window,
                window_class.value_or("(none)").c_str());

    x.send_close_request(*window);
    const auto status = child.wait_for_exit(EXIT_TIMEOUT);
    if (!status) {
        std::fprintf(stderr, "%s still runs %lld ms after the close request\n", program.c_str(),
                     static_cast<long long>(EXIT_TIMEOUT.count()));
        return 1;
    }
    std::printf("ended with status %d after the close request\n", *status);

    int failures = 0;
    if (window_class != expected_class) {
        std::fprintf(stderr, "WM_CLASS class is not \"%s\"\n", expected_class.c_str());
        ++failures;
    }
    if (*status != 0) {
        ++failures;
    }
    if (!std::filesystem::exists(appdata / "Pressiva" / "profiles.json")) {
        std::fprintf(stderr, "no profiles file in the data folder %s/Pressiva\n", appdata.c_str());
        ++failures;
    }
    // The data folder lies in the APPDATA folder that this check made.
    auto strays = entries_below(home.path(), {appdata / "Pressiva"});
    std::erase(strays, appdata);
    const auto in_working_dir = entries_below(working_dir.path(), {});
    strays.insert(strays.end(), in_working_dir.begin(), in_working_dir.end());
    for (const auto& stray : strays) {
        std::fprintf(stderr, "written outside the data folder: %s\n", stray.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program> <expected WM_CLASS class>\n", argv[0]);
        return 2;
    }
    try {
        return check(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
