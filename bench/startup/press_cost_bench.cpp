// What one press costs in CPU, in the program and in the X server, against the least any
// program can spend on it.
//
// Under Xvfb, the window runs a profile with the system keyboard at a shortened second (an
// interval of one "second" lasts SECOND_MS), and the same schedule is replayed by a plain
// XTEST loop: key down, XSync, hold, key up, XSync, wait. The two take turns, ROUNDS each,
// and every round counts the CPU time of this process (CLOCK_PROCESS_CPUTIME_ID) and of the X
// server's main thread (/proc/<pid>/schedstat) over its presses, divided by the presses made.
// The loop runs while the window is shown and idle, so both figures include the same idle
// window; while the window runs, the bench waits in its event loop without polling. The keys
// of both go to a window of the bench's own that holds the keyboard focus, as they go to the
// application that Pressiva presses keys for, and the window has drawn its first frame and done
// the work that follows it before the first round. The window thread's share is shown on its
// own: the rest of the process is the engine's worker and the threads of Qt and the keyboard,
// and each round of the window also shows the CPU per press of each of its threads.
// usage: scripts/with-xvfb.sh <build>/bench/startup/press_cost_bench [presses a round]

#include "app/startup/after_first_frame.h"
#include "keyboard/keyboard.h"
#include "ui/app_ui.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto SECOND = 50ms;
constexpr auto HOLD = 30ms;
constexpr int ROUNDS = 3;
constexpr int DEFAULT_PRESSES = 200;
// Time for the first frame, the work after it and the focus change to be over.
constexpr auto SETTLE = 1s;

std::chrono::nanoseconds cpu_clock(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The X server of $DISPLAY: the Xvfb process whose arguments name the display.
std::string x_server_schedstat() {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args[0].endsWith("Xvfb") &&
            args.contains(QByteArray::fromStdString(display))) {
            return QStringLiteral("/proc/%1/schedstat").arg(pid).toStdString();
        }
    }
    return {};
}

std::chrono::nanoseconds server_cpu(const std::string& schedstat) {
    std::ifstream file(schedstat);
    long long ns = 0;
    file >> ns;
    return std::chrono::nanoseconds(ns);
}

// The CPU time each thread of this process has used so far, by thread id, with its name.
struct ThreadTimes {
    std::map<long, std::pair<std::string, std::chrono::nanoseconds>> by_id;

    static ThreadTimes now() {
        ThreadTimes times;
        const QStringList tids =
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& tid : tids) {
            std::ifstream schedstat("/proc/self/task/" + tid.toStdString() + "/schedstat");
            std::ifstream comm("/proc/self/task/" + tid.toStdString() + "/comm");
            long long ns = 0;
            std::string name;
            if (schedstat >> ns && std::getline(comm, name)) {
                times.by_id[tid.toLong()] = {name, std::chrono::nanoseconds(ns)};
            }
        }
        return times;
    }
};

// What each thread used per press between `round_start` and `round_end`, in microseconds: the
// window's thread, the threads that the run started (after `before_run`: the engine's worker,
// which the run starts first, then the stop-key watcher, which the worker starts), and the
// others by name.
std::string thread_costs(const ThreadTimes& before_run, const ThreadTimes& round_start,
                         const ThreadTimes& round_end, int presses) {
    std::vector<std::pair<std::string, std::chrono::nanoseconds>> groups;
    const auto add = [&groups](const std::string& group, std::chrono::nanoseconds spent) {
        for (auto& [name, sum] : groups) {
            if (name == group) {
                sum += spent;
                return;
            }
        }
        groups.emplace_back(group, spent);
    };
    int started_by_run = 0;
    for (const auto& [tid, entry] : round_end.by_id) { // in the order the threads began
        const auto at_start = round_start.by_id.find(tid);
        const std::chrono::nanoseconds spent =
            entry.second - (at_start == round_start.by_id.end() ? std::chrono::nanoseconds(0)
                                                                : at_start->second.second);
        std::string group = entry.first;
        if (tid == getpid()) {
            group = "window thread";
        } else if (!before_run.by_id.contains(tid)) {
            const char* const run_threads[] = {"engine worker", "stop-key watcher"};
            group = started_by_run < 2 ? run_threads[started_by_run] : "other run threads";
            ++started_by_run;
        }
        add(group, spent);
    }
    std::string text = "  by thread:";
    for (const auto& [group, spent] : groups) {
        text += "  " + group + " " +
                std::to_string(std::lround(
                    std::chrono::duration<double, std::micro>(spent).count() / presses));
    }
    return text;
}

// CPU per press in microseconds: of this process, of its window's thread (the one that the
// bench runs on) alone, and of the X server.
struct Cost {
    double own_us;
    double window_thread_us;
    double server_us;
    std::string by_thread; // the window's rounds only
};

struct Meter {
    std::string schedstat;
    std::chrono::nanoseconds own{};
    std::chrono::nanoseconds window_thread{};
    std::chrono::nanoseconds server{};
    void start() {
        own = cpu_clock(CLOCK_PROCESS_CPUTIME_ID);
        window_thread = cpu_clock(CLOCK_THREAD_CPUTIME_ID);
        server = server_cpu(schedstat);
    }
    Cost per_press(int presses) const {
        const auto per_press = [presses](std::chrono::nanoseconds spent) {
            return std::chrono::duration<double, std::micro>(spent).count() / presses;
        };
        return {per_press(cpu_clock(CLOCK_PROCESS_CPUTIME_ID) - own),
                per_press(cpu_clock(CLOCK_THREAD_CPUTIME_ID) - window_thread),
                per_press(server_cpu(schedstat) - server),
                {}};
    }
};

Cost reference_loop(Display* display, Meter& meter, int presses) {
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    meter.start();
    for (int i = 0; i < presses; ++i) {
        const Clock::time_point due = Clock::now() + SECOND;
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(HOLD);
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_until(due + HOLD);
    }
    return meter.per_press(presses);
}

// An input-only window of the bench's own that takes the keyboard focus: it stands for the
// application that the keys are meant for, and selects no events, so the server drops them.
void focus_elsewhere(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window target = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                        InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, target);
    XSync(display, False); // viewable before it can take the focus
    XSetInputFocus(display, target, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// Lets the window's event loop run for `duration` without polling it: the bench itself must
// cost nothing while it measures.
void run_event_loop_for(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

Cost window_run(pressiva::ui::AppUI& window, Meter& meter, int presses) {
    const ThreadTimes before_run = ThreadTimes::now();
    window.controller().on_start();
    // The run's start costs more than a press: the count begins after the first press.
    while (window.controller().engine().presses() < 1) {
        run_event_loop_for(5ms);
    }
    const long long first = window.controller().engine().presses();
    const ThreadTimes threads_before = ThreadTimes::now();
    meter.start();
    run_event_loop_for(presses *
                       std::chrono::duration_cast<std::chrono::milliseconds>(SECOND + HOLD));
    const int made = static_cast<int>(window.controller().engine().presses() - first);
    Cost cost = meter.per_press(made);
    cost.by_thread = thread_costs(before_run, threads_before, ThreadTimes::now(), made);
    window.controller().on_stop();
    run_event_loop_for(300ms);
    return cost;
}

double load_average() {
    std::ifstream file("/proc/loadavg");
    double one_minute = 0;
    file >> one_minute;
    return one_minute;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int presses = argc > 1 ? std::atoi(argv[1]) : DEFAULT_PRESSES;
    Meter meter{x_server_schedstat()};
    Display* display = XOpenDisplay(nullptr);
    if (meter.schedstat.empty() || display == nullptr) {
        std::fprintf(stderr, "run under scripts/with-xvfb.sh: no Xvfb found for $DISPLAY\n");
        return 2;
    }
    QTemporaryDir app_data;
    qputenv("APPDATA", QFile::encodeName(app_data.path()));
    pressiva::ui::AppUIDeps deps;
    deps.controller.engine_timing.second = SECOND;
    pressiva::ui::AppUI window(std::move(deps));
    pressiva::app::startup::finish_after_first_frame(window); // as the program does
    window.show();
    focus_elsewhere(display);
    run_event_loop_for(SETTLE);
    window.findChild<QLineEdit*>(QStringLiteral("keys_entry"))->setText(QStringLiteral("shift"));
    window.findChild<QLineEdit*>(QStringLiteral("fixed_entry"))->setText(QStringLiteral("1"));

    std::printf("CPU per press (us), %d presses a round, interval %lld ms, hold %lld ms\n", presses,
                static_cast<long long>(SECOND.count()), static_cast<long long>(HOLD.count()));
    std::printf("%-10s %12s %14s %12s   %s\n", "round", "own", "window thread", "X server", "load");
    std::vector<double> own_ratio;
    std::vector<double> server_ratio;
    for (int round = 0; round < ROUNDS; ++round) {
        const Cost loop = reference_loop(display, meter, presses);
        std::printf("%-10s %12.0f %14.0f %12.0f   %.2f\n", "loop", loop.own_us,
                    loop.window_thread_us, loop.server_us, load_average());
        const Cost run = window_run(window, meter, presses);
        std::printf("%-10s %12.0f %14.0f %12.0f   %.2f\n%s\n", "pressiva", run.own_us,
                    run.window_thread_us, run.server_us, load_average(), run.by_thread.c_str());
        own_ratio.push_back(run.own_us / loop.own_us);
        server_ratio.push_back(run.server_us / loop.server_us);
    }
    std::sort(own_ratio.begin(), own_ratio.end());
    std::sort(server_ratio.begin(), server_ratio.end());
    std::printf("median ratio to the loop: own %.2f (bar 3), X server %.2f (bar 1.5)\n",
                own_ratio[own_ratio.size() / 2], server_ratio[server_ratio.size() / 2]);
    XCloseDisplay(display);
    return 0;
}
