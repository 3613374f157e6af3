// The cost of one log line as the log grows, and the memory a long log takes.
//
// A run posts one line per press: a day at one press a second is 86 400 lines, and the log
// keeps its most recent 100 000. This shows the window (under Xvfb or offscreen), fills its log
// with press lines and times, after 1 000 and after 100 000 lines, the append alone (the posted
// task that inserts the line) and the append with the repaint that puts the line on screen.
// Bars: flat (the later cost about the same as the earlier one), and the resident memory after
// 200 000 lines no more than after 100 000 plus noise.

#include "app/startup/after_first_frame.h"
#include "keyboard/fake/fake_keyboard.h"
#include "resident_memory.h"
#include "ui/app_ui.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int EARLY_LINES = 1000;
constexpr int LATE_LINES = 100000;
constexpr int LONGEST_LINES = 200000;
constexpr int TIMED_APPENDS = 300;
constexpr int FILL_BATCH = 1000;

QString press_line(int number) {
    return QStringLiteral("[12:34:56] Pressed 'space'  | next in ~13.0s (#%1)").arg(number);
}

// Appends lines up to `count`, letting the window catch up after each batch.
void fill_to(pressiva::ui::AppUI& window, int& lines, int count) {
    while (lines < count) {
        const int batch_end = std::min(count, lines + FILL_BATCH);
        for (; lines < batch_end; ++lines)
            window.controller().append_log(press_line(lines));
        QApplication::processEvents();
    }
}

struct Timing {
    double median_us;
    double p90_us;
};

Timing summarize(std::vector<double> costs) {
    std::sort(costs.begin(), costs.end());
    return {costs[costs.size() / 2], costs[costs.size() * 9 / 10]};
}

// One line at a time, each inserted by its posted task but not yet painted.
Timing time_appends_alone(pressiva::ui::AppUI& window, int& lines) {
    std::vector<double> costs;
    for (int i = 0; i < TIMED_APPENDS; ++i, ++lines) {
        const Clock::time_point start = Clock::now();
        window.controller().append_log(press_line(lines));
        QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        QApplication::processEvents(); // the repaint, untimed
    }
    return summarize(std::move(costs));
}

// One line at a time, each shown before the next one, as a run delivers them.
Timing time_appends_shown(pressiva::ui::AppUI& window, int& lines) {
    std::vector<double> costs;
    for (int i = 0; i < TIMED_APPENDS; ++i, ++lines) {
        const Clock::time_point start = Clock::now();
        window.controller().append_log(press_line(lines));
        QApplication::processEvents();
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return summarize(std::move(costs));
}

struct Costs {
    Timing alone;
    Timing shown;
};

Costs time_appends(pressiva::ui::AppUI& window, int& lines) {
    return {time_appends_alone(window, lines), time_appends_shown(window, lines)};
}

void print_costs(const char* what, int lines, const Timing& timing, const Timing& early) {
    std::printf("  %-22s after %6d lines  %8.1f us / %8.1f us   (ratio to 1 000 lines %.2f)\n",
                what, lines, timing.median_us, timing.p90_us, timing.median_us / early.median_us);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir app_data;
    qputenv("APPDATA", QFile::encodeName(app_data.path()));

    pressiva::ui::AppUIDeps deps;
    deps.controller.keyboard = std::make_shared<pressiva::keyboard::FakeKeyboard>();
    pressiva::ui::AppUI window(std::move(deps));
    pressiva::app::startup::finish_after_first_frame(window); // as the program does
    window.show();
    QApplication::processEvents();
    window.findChild<QPlainTextEdit*>(QStringLiteral("log_text"))->clear();

    int lines = 0;
    fill_to(window, lines, EARLY_LINES);
    const Costs early = time_appends(window, lines);

    fill_to(window, lines, LATE_LINES);
    const long late_rss = resident_kib("/proc/self/status");
    const Costs late = time_appends(window, lines);

    fill_to(window, lines, LONGEST_LINES);
    const long longest_rss = resident_kib("/proc/self/status");

    std::printf("one append_log (median / p90 of %d):\n", TIMED_APPENDS);
    print_costs("inserted", EARLY_LINES, early.alone, early.alone);
    print_costs("inserted", LATE_LINES, late.alone, early.alone);
    print_costs("inserted and painted", EARLY_LINES, early.shown, early.shown);
    print_costs("inserted and painted", LATE_LINES, late.shown, early.shown);
    std::printf("resident memory: %.1f MiB after %d lines, %.1f MiB after %d lines (the log "
                "holds %d lines; bar: no growth beyond noise)\n",
                late_rss / 1024.0, LATE_LINES, longest_rss / 1024.0, LONGEST_LINES,
                window.findChild<QPlainTextEdit*>(QStringLiteral("log_text"))->blockCount() - 1);
    return 0;
}
