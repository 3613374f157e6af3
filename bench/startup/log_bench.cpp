// The cost of one log line as the log grows, and the memory a long log takes.
//
// A run posts one line per press, and the log is never trimmed: a day at one press a second is
// 86 400 lines. This shows the window (under Xvfb or offscreen), fills its log with press lines
// and times append_log plus the event processing that puts the line on screen, after 1 000 and
// after 100 000 lines. Bar: flat (the later cost about the same as the earlier one).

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
            window.append_log(press_line(lines));
        QApplication::processEvents();
    }
}

struct Timing {
    double median_us;
    double p90_us;
};

// One line at a time, each shown before the next one, as a run delivers them.
Timing time_appends(pressiva::ui::AppUI& window, int& lines) {
    std::vector<double> costs;
    for (int i = 0; i < TIMED_APPENDS; ++i, ++lines) {
        const Clock::time_point start = Clock::now();
        window.append_log(press_line(lines));
        QApplication::processEvents();
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(costs.begin(), costs.end());
    return {costs[costs.size() / 2], costs[costs.size() * 9 / 10]};
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir app_data;
    qputenv("APPDATA", QFile::encodeName(app_data.path()));

    pressiva::ui::AppUIDeps deps;
    deps.keyboard = std::make_shared<pressiva::keyboard::FakeKeyboard>();
    pressiva::ui::AppUI window(std::move(deps));
    window.show();
    QApplication::processEvents();
    window.log_text->clear();

    int lines = 0;
    fill_to(window, lines, EARLY_LINES);
    const long early_rss = resident_kib("/proc/self/status");
    const Timing early = time_appends(window, lines);

    fill_to(window, lines, LATE_LINES);
    const long late_rss = resident_kib("/proc/self/status");
    const Timing late = time_appends(window, lines);

    const double text_bytes = static_cast<double>(window.log_text->toPlainText().size()) * 2;
    std::printf("one append_log, shown on screen (median / p90 of %d):\n", TIMED_APPENDS);
    std::printf("  after %6d lines  %8.1f us / %8.1f us\n", EARLY_LINES, early.median_us,
                early.p90_us);
    std::printf("  after %6d lines  %8.1f us / %8.1f us   (ratio %.2f, bar: flat)\n", LATE_LINES,
                late.median_us, late.p90_us, late.median_us / early.median_us);
    std::printf("memory of %d more lines: %.1f MiB resident (%.0f bytes a line; the text "
                "itself is %.0f bytes a line in UTF-16)\n",
                LATE_LINES - EARLY_LINES, (late_rss - early_rss) / 1024.0,
                (late_rss - early_rss) * 1024.0 / (LATE_LINES - EARLY_LINES),
                text_bytes / window.log_text->blockCount());
    return 0;
}
