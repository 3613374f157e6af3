/*
 * Keeps the files of one set of temporary folders and describes launches that run in them. A test
 * writes the profiles, turns the options into child processes and waits for a window before it
 * acts on it. Launches described by the same object share their data and runtime folders, which is
 * how a later one can meet an earlier one.
 */
#include "pressiva_launch.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace pressiva::e2e {

namespace {

constexpr auto WINDOW_TIMEOUT = std::chrono::milliseconds(10000);
constexpr auto WINDOW_POLL_INTERVAL = std::chrono::milliseconds(5);

} // namespace

void PressivaLaunches::write_profiles(const std::string& json) const {
    std::filesystem::create_directories(data_folder());
    std::ofstream(profiles_file(), std::ios::binary) << json;
}

std::string PressivaLaunches::read_profiles() const {
    return read_text(profiles_file());
}

std::string PressivaLaunches::read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives empty text, just as an empty file does.
    text << file.rdbuf();
    return text.str();
}

ChildProcess::Options PressivaLaunches::options(const std::vector<std::string>& arguments,
                                                const std::string& stderr_name) const {
    ChildProcess::Options options;
    options.argv = {PRESSIVA_EXE};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.env = {{"APPDATA", appdata_.path().string()},
                   {"XDG_RUNTIME_DIR", runtime_.path().string()},
                   {"QT_QPA_PLATFORM", "xcb"}};
    options.working_dir = workdir_.path().string();
    // Without a name, `stderr_path` keeps its default.
    if (!stderr_name.empty()) {
        options.stderr_path = stderr_file(stderr_name).string();
    }
    return options;
}

WindowId PressivaLaunches::wait_for_window(XTestDisplay& x, const ChildProcess& program) {
    const auto deadline = std::chrono::steady_clock::now() + WINDOW_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polled, because the window appears some time after the process starts.
        if (const auto window = x.find_window_of(program.pid())) {
            return *window;
        }
        std::this_thread::sleep_for(WINDOW_POLL_INTERVAL);
    }
    throw std::runtime_error("The Pressiva window did not appear");
}

} // namespace pressiva::e2e
