// Launch-to-window time and resident memory of pressiva beside a minimal Qt window.
//
// Each launch is timed from just before fork() to two moments seen by this X client: the map
// of the new process's top-level window (MapNotify on the root window), and its first frame,
// when the pixel at the window's centre stops showing the screen background that was there
// before the launch. The bench sleeps on its X connection in between: it looks at the pixel
// only when the server reports that something was drawn into the window (DAMAGE), so that it
// takes no processor time from the program it measures. The process's resident set is read a moment
// later, then the process is ended. The minimal window opens at the size that pressiva's window
// took in the warm-up launch, so that both hand the X server a backing store of the same size.
// Bars: pressiva's median time to first frame within 1.5 × the minimal window's, its median
// resident memory within 1.4 ×.

#include "resident_memory.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int LAUNCHES = 21;
constexpr auto SHOW_TIMEOUT = 20s;
constexpr auto SETTLE_BEFORE_RSS = 500ms;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroyer>;

struct Launch {
    double mapped_ms = 0;
    double drawn_ms = 0;
    long rss_kib = 0;
    int width = 0;
    int height = 0;
};

// A program and its arguments.
using Command = std::vector<std::string>;

pid_t spawn(const Command& command, const std::string& app_data) {
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("APPDATA", app_data.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void end_process(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

unsigned long pixel_of(Display* display, Window window, int x, int y) {
    const ImagePtr image(XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap));
    return image ? XGetPixel(image.get(), 0, 0) : 0;
}

double ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Sleeps until the X connection holds an event; false once the deadline has passed.
bool wait_for_event(Display* display, Clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    return true;
}

// The next top-level window mapped on the screen, or 0 after the timeout.
Window wait_for_map(Display* display, Clock::time_point start) {
    const Window root = DefaultRootWindow(display);
    while (wait_for_event(display, start + SHOW_TIMEOUT)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root)
            return event.xmap.window;
    }
    return 0;
}

// Waits until the pixel at (x, y) of the window differs from background: checked at once and
// after each drawing into the window. False after the timeout.
bool wait_for_drawing(Display* display, int damage_event_base, Window window, int x, int y,
                      unsigned long background, Clock::time_point start) {
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    bool drawn = pixel_of(display, window, x, y) != background;
    while (!drawn && wait_for_event(display, start + SHOW_TIMEOUT)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damage_event_base + XDamageNotify) {
            XDamageSubtract(display, damage, None, None); // report the next drawing too
            drawn = pixel_of(display, window, x, y) != background;
        }
    }
    // The damage object goes with the window when the launched program ends.
    return drawn;
}

std::optional<Launch> launch_once(Display* display, int damage_event_base, const Command& command,
                                  const std::string& app_data) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen{};
    XGetWindowAttributes(display, root, &screen);
    // The screen before the launch: the background that the new window is going to cover.
    const ImagePtr before(
        XGetImage(display, root, 0, 0, screen.width, screen.height, AllPlanes, ZPixmap));
    XSync(display, True); // drop what earlier launches left in the queue

    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, app_data);
    std::optional<Launch> launch;
    if (const Window shown = wait_for_map(display, start)) {
        const Clock::time_point mapped = Clock::now();
        XWindowAttributes where{};
        XGetWindowAttributes(display, shown, &where);
        const int x = where.width / 2;
        const int y = where.height / 2;
        const unsigned long background = XGetPixel(before.get(), where.x + x, where.y + y);
        wait_for_drawing(display, damage_event_base, shown, x, y, background, start);
        launch = Launch{ms_since(start, mapped), ms_since(start, Clock::now()), 0, where.width,
                        where.height};
        std::this_thread::sleep_for(SETTLE_BEFORE_RSS);
        launch->rss_kib = resident_kib("/proc/" + std::to_string(pid) + "/status");
    }
    end_process(pid);
    return launch;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Summary {
    double mapped_ms = 0;
    double drawn_ms = 0;
    double drawn_min_ms = 0;
    double drawn_max_ms = 0;
    double rss_mib = 0;
};

// Launches of one program, summed up.
class Series {
public:
    void add(const Launch& launch) {
        mapped_.push_back(launch.mapped_ms);
        drawn_.push_back(launch.drawn_ms);
        rss_.push_back(launch.rss_kib / 1024.0);
    }
    Summary summary() const {
        return Summary{median(mapped_), median(drawn_),
                       *std::min_element(drawn_.begin(), drawn_.end()),
                       *std::max_element(drawn_.begin(), drawn_.end()), median(rss_)};
    }

private:
    std::vector<double> mapped_;
    std::vector<double> drawn_;
    std::vector<double> rss_;
};

// The two programs are launched in turn, so that a busy moment of the machine weighs on both.
bool measure_in_pairs(Display* display, int damage_event_base, const Command& yardstick,
                      const Command& program, const std::string& app_data, Series& yardstick_series,
                      Series& program_series) {
    for (int i = 0; i < LAUNCHES; ++i) {
        for (const auto& [name, command, series] :
             {std::tuple{"yardstick", &yardstick, &yardstick_series},
              std::tuple{"program", &program, &program_series}}) {
            const std::optional<Launch> launch =
                launch_once(display, damage_event_base, *command, app_data);
            if (!launch) {
                std::fprintf(stderr, "%s: no window within %lld s\n", name,
                             static_cast<long long>(SHOW_TIMEOUT.count()));
                return false;
            }
            series->add(*launch);
        }
    }
    return true;
}

void print_row(const char* name, const Summary& summary) {
    std::printf("  %-18s %7.1f ms  %7.1f ms  (%.1f .. %.1f)   %6.1f MiB\n", name, summary.mapped_ms,
                summary.drawn_ms, summary.drawn_min_ms, summary.drawn_max_ms, summary.rss_mib);
}

} // namespace

int main(int argc, char* argv[]) {
    // Other programs can be compared by naming them: startup_bench [yardstick [program]]. Only
    // the minimal window is told the size to open at.
    const char* yardstick = argc > 1 ? argv[1] : MINIMAL_WINDOW_EXECUTABLE;
    const char* program = argc > 2 ? argv[2] : PRESSIVA_EXECUTABLE;

    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "No X display: run under scripts/with-xvfb.sh\n");
        return 1;
    }
    int damage_event_base = 0;
    int damage_error_base = 0;
    int damage_major = 1;
    int damage_minor = 1;
    if (!XDamageQueryExtension(display.get(), &damage_event_base, &damage_error_base) ||
        !XDamageQueryVersion(display.get(), &damage_major, &damage_minor)) {
        std::fprintf(stderr, "The X server lacks the DAMAGE extension\n");
        return 1;
    }
    XSelectInput(display.get(), DefaultRootWindow(display.get()), SubstructureNotifyMask);

    // Pressiva reads and writes its profiles here instead of the user's folder.
    char app_data_template[] = "/tmp/pressiva-startup-bench-XXXXXX";
    const char* app_data = mkdtemp(app_data_template);
    if (!app_data) {
        std::perror("mkdtemp");
        return 1;
    }

    // One launch of each first, so that both start from a warm file cache; pressiva's tells the
    // size of its window.
    const std::optional<Launch> first =
        launch_once(display.get(), damage_event_base, {program}, app_data);
    if (!first) {
        std::fprintf(stderr, "program: no window within %lld s\n",
                     static_cast<long long>(SHOW_TIMEOUT.count()));
        return 1;
    }
    const bool minimal_yardstick = std::string(yardstick) == MINIMAL_WINDOW_EXECUTABLE;
    const Command yardstick_command =
        minimal_yardstick
            ? Command{yardstick, std::to_string(first->width), std::to_string(first->height)}
            : Command{yardstick};
    launch_once(display.get(), damage_event_base, yardstick_command, app_data);
    Series yardstick_series;
    Series program_series;
    const bool measured = measure_in_pairs(display.get(), damage_event_base, yardstick_command,
                                           {program}, app_data, yardstick_series, program_series);
    std::error_code ignored;
    std::filesystem::remove_all(app_data, ignored);
    if (!measured)
        return 1;
    const Summary minimal = yardstick_series.summary();
    const Summary pressiva = program_series.summary();

    std::printf(
        "launch to window, median of %d launches each, in turn; resident memory once shown; "
        "window %d x %d:\n",
        LAUNCHES, first->width, first->height);
    std::printf("  %-18s %10s  %11s  %-16s %10s\n", "", "mapped", "first frame", "(min .. max)",
                "memory");
    print_row("minimal Qt window", minimal);
    print_row("pressiva", pressiva);
    const double ratio = pressiva.drawn_ms / minimal.drawn_ms;
    std::printf("ratio of first frames: %.2f (bar <= 1.50: %s)\n", ratio,
                ratio <= 1.5 ? "met" : "NOT met");
    const double memory_ratio = pressiva.rss_mib / minimal.rss_mib;
    std::printf("ratio of resident memory: %.2f (bar <= 1.40: %s)\n", memory_ratio,
                memory_ratio <= 1.4 ? "met" : "NOT met");
    return 0;
}
