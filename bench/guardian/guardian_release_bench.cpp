// Measures how long the keys of a process that dies without its clean-up stay down: a child
// holds "a" and "ß" (the latter on a spare keycode) through the system keyboard with this
// build's guardian, is ended with SIGKILL, SIGSEGV or SIGABRT, and the time from the signal to
// the moment another X client sees no key down and the spare keycode empty again is taken.
// usage: guardian_release_bench [TRIES]   (per ending; default 10)
// Exits 0 when every try released within the bar, 1 when one did not, 2 when it cannot run.

#include "keyboard/keyboard.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr double RELEASE_BAR_MS = 100.0;
constexpr auto GIVE_UP = std::chrono::seconds(5);
constexpr KeySym SHARP_S = 0x00df;

struct Ending {
    const char* name;
    int signal;
};

bool anything_left(Display* display) {
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    if (std::any_of(keys.begin(), keys.end(), [](char byte) { return byte != 0; })) {
        return true;
    }
    int min_code = 0;
    int max_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code),
                                      max_code - min_code + 1, &per_code);
    const int count = (max_code - min_code + 1) * per_code;
    const bool bound = std::find(map, map + count, SHARP_S) != map + count;
    XFree(map);
    return bound;
}

// The child: holds the keys, says so on `ready`, and waits to be ended.
[[noreturn]] void hold_keys(int ready) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core); // a core written by SIGSEGV/SIGABRT is not what is timed
    auto keyboard = pressiva::keyboard::create_system_keyboard(PRESSIVA_GUARDIAN_EXE);
    if (!keyboard->is_available() || !keyboard->protect_held_keys().empty()) {
        _exit(2);
    }
    keyboard->press(keyboard->resolve("a"));
    keyboard->press(keyboard->resolve("ß"));
    (void)!write(ready, "h", 1);
    while (true) {
        pause();
    }
}

// Milliseconds from the signal until nothing is left down or bound; negative when it stayed.
double one_try(Display* display, int signal) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        hold_keys(ends[1]);
    }
    close(ends[1]);
    char byte = 0;
    const bool held = read(ends[0], &byte, 1) == 1;
    close(ends[0]);
    if (!held) {
        waitpid(child, nullptr, 0);
        return -1;
    }
    const auto sent = Clock::now();
    kill(child, signal);
    double taken = -1;
    while (Clock::now() - sent < GIVE_UP) {
        if (!anything_left(display)) {
            taken = Millis(Clock::now() - sent).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    waitpid(child, nullptr, 0);
    return taken;
}

} // namespace

int main(int argc, char** argv) {
    const int tries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "guardian_release_bench: cannot open the display\n");
        return 2;
    }
    const std::array<Ending, 3> endings{
        {{"SIGKILL", SIGKILL}, {"SIGSEGV", SIGSEGV}, {"SIGABRT", SIGABRT}}};
    bool met = true;
    for (const Ending& ending : endings) {
        std::vector<double> times;
        int stayed = 0;
        for (int i = 0; i < tries; ++i) {
            const double taken = one_try(display, ending.signal);
            if (taken < 0) {
                ++stayed;
            } else {
                times.push_back(taken);
            }
        }
        std::sort(times.begin(), times.end());
        const double median = times.empty() ? 0 : times[times.size() / 2];
        const double worst = times.empty() ? 0 : times.back();
        std::printf("%-8s released %zu of %d, left down %d; median %.1f ms, max %.1f ms\n",
                    ending.name, times.size(), tries, stayed, median, worst);
        met = met && stayed == 0 && worst <= RELEASE_BAR_MS;
    }
    XCloseDisplay(display);
    std::printf("%s (bar: every try within %.0f ms)\n", met ? "met" : "MISSED", RELEASE_BAR_MS);
    return met ? 0 : 1;
}
