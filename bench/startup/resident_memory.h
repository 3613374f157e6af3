#pragma once

#include <fstream>
#include <string>

// Resident set size in KiB, read from a /proc/<pid>/status file ("/proc/self/status" for this
// process); 0 when the file cannot be read.
inline long resident_kib(const std::string& status_path) {
    std::ifstream status(status_path);
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
