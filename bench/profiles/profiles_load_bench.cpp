// How long a profiles file with many profiles takes to open and to save, and what it costs in
// memory.
//
// Writes a hand-made file with N profiles (not in the store's layout, so the load also has
// to rewrite it), then times, each the median of a few tries from a fresh start: the store's
// construction (read, repair, write back); the store's construction from a file already in
// its layout (read, check, nothing written); the whole window from its construction to the
// end of the event processing that shows it; and the window's Save of the active profile up
// to the end of the event processing that follows it. Bars: 10 000 profiles under 0.5 s,
// 100 000 under 3 s, a Save under 0.3 s, and the cost growing linearly with N.
//
// With "--memory N" it only opens a store of N profiles and prints the resident memory that
// the store added and the file's size (run it on its own: freed memory of earlier rounds
// would be counted otherwise).

#include "../startup/resident_memory.h"
#include "app/startup/after_first_frame.h"
#include "app/startup/free_heap.h"
#include "keyboard/fake/fake_keyboard.h"
#include "storage/profile_store.h"
#include "ui/app_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int TRIES = 3;
const std::vector<long> DEFAULT_COUNTS{10000, 100000};

// One line per profile, names in no particular order, as a hand edit or a script would make.
QByteArray profiles_file(long count) {
    QByteArray text = "{\"active\": \"Profile 7\", \"profiles\": {\n";
    for (long i = 0; i < count; ++i) {
        const QByteArray name = "Profile " + QByteArray::number((i * 7919) % count);
        text += "\"" + name + "\": {\"name\": \"" + name +
                "\", \"keys\": [\"e\", \"space\"], \"stop_key\": \"f12\", "
                "\"interval_mode\": \"fixed\", \"interval_fixed\": 13, \"interval_min\": 10, "
                "\"interval_max\": 18, \"smart_base\": 13, \"smart_jitter_pct\": 12, "
                "\"auto_start\": false}";
        text += i + 1 < count ? ",\n" : "\n";
    }
    text += "}}";
    return text;
}

// Median seconds of `TRIES` runs of `action`, each after `prepare`.
double median_seconds(const std::function<void()>& prepare, const std::function<void()>& action) {
    std::vector<double> seconds;
    for (int i = 0; i < TRIES; ++i) {
        prepare();
        const auto start = Clock::now();
        action();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

bool write_file(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Resident memory that a store of `count` profiles adds, against the file's size.
int measure_memory(long count) {
    QTemporaryDir app_data;
    qputenv("APPDATA", QFile::encodeName(app_data.path()));
    const QString path = app_data.filePath(QStringLiteral("Pressiva/profiles.json"));
    const QByteArray content = profiles_file(count);
    if (!write_file(path, content)) {
        return 1;
    }
    const long file_bytes = QFileInfo(path).size();
    const long before_kib = resident_kib("/proc/self/status");
    pressiva::storage::ProfileStore store;
    const long after_kib = resident_kib("/proc/self/status");
    // The window hands the heap's free memory back after its first frame; what stays is the
    // store's own.
    pressiva::app::startup::release_free_heap();
    const long kept_kib = resident_kib("/proc/self/status");
    const double per_profile = (after_kib - before_kib) * 1024.0 / static_cast<double>(count);
    const auto per = [count](qint64 bytes) {
        return static_cast<double>(bytes) / static_cast<double>(count);
    };
    const double written = per(QFileInfo(store.path).size());
    std::printf("%ld profiles: the store adds %ld KiB resident, %.0f bytes a profile; the file "
                "holds %.0f bytes a profile as written by hand, %.0f as the store writes it "
                "(%.2fx and %.2fx)\n",
                count, after_kib - before_kib, per_profile, per(file_bytes), written,
                per_profile / per(file_bytes), per_profile / written);
    const double kept_per_profile = (kept_kib - before_kib) * 1024.0 / static_cast<double>(count);
    std::printf("  once the free heap is handed back, as the window does after its first "
                "frame: %ld KiB, %.0f bytes a profile (%.2fx the file as the store writes it)\n",
                kept_kib - before_kib, kept_per_profile, kept_per_profile / written);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--memory") {
        return measure_memory(std::atol(argv[2]));
    }
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atol(argv[i]));
    }
    if (counts.empty()) {
        counts = DEFAULT_COUNTS;
    }

    std::printf("%10s %10s %10s %10s %10s %14s\n", "profiles", "store s", "kept s", "window s",
                "save s", "window us/prof");
    for (const long count : counts) {
        QTemporaryDir app_data;
        qputenv("APPDATA", QFile::encodeName(app_data.path()));
        const QByteArray content = profiles_file(count);
        const QString path = app_data.filePath(QStringLiteral("Pressiva/profiles.json"));
        const auto write_hand_made = [&] {
            if (!write_file(path, content)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
        };

        const double store_s =
            median_seconds(write_hand_made, [] { pressiva::storage::ProfileStore store; });
        // The last construction left the file in the store's own layout.
        const double kept_s = median_seconds([] {}, [] { pressiva::storage::ProfileStore store; });
        // The window is destroyed outside the timed part.
        std::unique_ptr<pressiva::ui::AppUI> window;
        const auto prepare_window = [&] {
            window.reset();
            write_hand_made();
        };
        const double window_s = median_seconds(prepare_window, [&] {
            pressiva::ui::AppUIDeps deps;
            deps.controller.keyboard = std::make_shared<pressiva::keyboard::FakeKeyboard>();
            window = std::make_unique<pressiva::ui::AppUI>(std::move(deps));
            pressiva::app::startup::finish_after_first_frame(*window); // as the program does
            window->show();
            QApplication::processEvents();
        });
        // Save of the active profile with one setting changed, as a user would.
        int fixed = 20;
        const double save_s = median_seconds(
            [&] {
                window->findChild<QLineEdit*>(QStringLiteral("fixed_entry"))
                    ->setText(QString::number(++fixed));
                QApplication::processEvents();
            },
            [&] {
                window->controller().on_save_profile();
                QApplication::processEvents();
            });
        // The file has no "Default", which the load adds.
        const bool listed_all =
            window->findChild<QComboBox*>(QStringLiteral("profile_combo"))->count() == count + 1;
        window.reset();
        std::printf("%10ld %10.3f %10.3f %10.3f %10.3f %14.2f%s\n", count, store_s, kept_s,
                    window_s, save_s, window_s * 1e6 / static_cast<double>(count),
                    listed_all ? "" : "  (the list lost profiles!)");
    }
    return 0;
}
