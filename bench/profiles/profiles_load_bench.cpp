// How long a profiles file with many profiles takes to open.
//
// Writes a hand-made file with N profiles (not in the store's layout, so the load also has
// to rewrite it), then times two things from a fresh start, each the median of a few tries:
// the store's construction (read, repair, write back), and the whole window from its
// construction to the end of the event processing that shows it. Bars: 10 000 profiles under
// 0.5 s, 100 000 under 5 s, and the cost growing linearly with N.

#include "keyboard/fake/fake_keyboard.h"
#include "storage/profile_store.h"
#include "ui/app_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atol(argv[i]));
    }
    if (counts.empty()) {
        counts = DEFAULT_COUNTS;
    }

    std::printf("%10s %12s %12s %14s\n", "profiles", "store s", "window s", "window us/prof");
    for (const long count : counts) {
        QTemporaryDir app_data;
        qputenv("APPDATA", QFile::encodeName(app_data.path()));
        const QByteArray content = profiles_file(count);
        const QString path = app_data.filePath(QStringLiteral("Pressiva/profiles.json"));
        const auto write_file = [&] {
            QDir().mkpath(app_data.filePath(QStringLiteral("Pressiva")));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
        };

        const double store_s =
            median_seconds(write_file, [] { pressiva::storage::ProfileStore store; });
        // The window is destroyed outside the timed part.
        std::unique_ptr<pressiva::ui::AppUI> window;
        const auto prepare_window = [&] {
            window.reset();
            write_file();
        };
        const double window_s = median_seconds(prepare_window, [&] {
            pressiva::ui::AppUIDeps deps;
            deps.keyboard = std::make_shared<pressiva::keyboard::FakeKeyboard>();
            window = std::make_unique<pressiva::ui::AppUI>(std::move(deps));
            window->show();
            QApplication::processEvents();
        });
        window.reset();
        std::printf("%10ld %12.3f %12.3f %14.2f\n", count, store_s, window_s,
                    window_s * 1e6 / static_cast<double>(count));
    }
    return 0;
}
