#pragma once

#include <thread>

namespace pressiva::ui {

// Reads the system's font configuration on a thread of its own while the program connects to
// the display and reads its profiles, so that the window's first text does not wait for it.
// The configuration is the process's own, whichever thread loads it first: Qt then finds it
// ready. Where the platform keeps no such configuration (Windows), nothing is started.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Returns once the configuration is loaded (at once when it already is).
    void wait();

private:
    std::thread loader_;
};

} // namespace pressiva::ui
