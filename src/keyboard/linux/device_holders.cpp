/*
 * Walks a proc-style folder to find a process, of one user and other than the caller, that has a
 * given path open. The outer walk picks process folders by name and owner; for each, a file-local
 * check compares the targets of its fd links with the path. A folder that cannot be opened counts
 * as holding nothing, so false can also mean that nothing could be seen.
 */
#include "keyboard/linux/device_holders.h"

#include <array>
#include <dirent.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pressiva::keyboard::linux_input {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool is_number(std::string_view name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

bool holds(const std::string& fd_directory, const std::string& node) {
    const Dir fds(opendir(fd_directory.c_str()));
    if (!fds) {
        return false; // gone meanwhile, or not ours to look at
    }
    std::array<char, 256> target{};
    while (const dirent* entry = readdir(fds.get())) {
        const std::string link = fd_directory + "/" + entry->d_name;
        // readlink writes no terminating zero, so the view below takes its length from the result;
        // a failure, as on "." and "..", gives -1 and is skipped.
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length > 0 &&
            std::string_view(target.data(), static_cast<std::size_t>(length)) == node) {
            return true;
        }
    }
    return false;
}

} // namespace

bool held_open_by_another_process(const std::string& proc, const std::string& node, pid_t self,
                                  uid_t user) {
    const Dir processes(opendir(proc.c_str()));
    if (!processes) {
        return false;
    }
    const std::string own = std::to_string(self);
    while (const dirent* entry = readdir(processes.get())) {
        const std::string_view name = entry->d_name;
        if (!is_number(name) || name == own) {
            continue;
        }
        const std::string process = proc + "/" + entry->d_name;
        struct stat status {};
        // A process may end between readdir and stat; the failed stat then just skips it.
        if (::stat(process.c_str(), &status) != 0 || status.st_uid != user) {
            continue;
        }
        if (holds(process + "/fd", node)) {
            return true;
        }
    }
    return false;
}

} // namespace pressiva::keyboard::linux_input
