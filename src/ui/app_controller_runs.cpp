// The run commands: Start, Stop, the hotkey's and the command line's toggle, Test, and the
// auto-start check that runs once after start-up.

#include "keyboard/keyboard_notices.h"
#include "ui/app_controller.h"
#include "ui/dialogs.h"
#include "ui/run_option_rules.h"
#include "ui/test_press.h"
#include "unicode/unicode_text.h"

#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace pressiva::ui {

namespace {

QString message_of(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

QString joined(const std::vector<std::string>& keys) {
    QStringList names;
    for (const auto& key : keys)
        names << QString::fromStdString(key);
    return names.join(QStringLiteral(", "));
}

// The last line of the settings summary, which depends on the mode the run uses.
QString mode_summary(const RunSettings& settings) {
    switch (settings.interval_mode.mode()) {
    case IntervalMode::Fixed:
        return QStringLiteral("  \u2022 Fixed: %1s").arg(settings.interval_fixed);
    case IntervalMode::Random:
        return QStringLiteral("  \u2022 Random: %1-%2s")
            .arg(settings.interval_min)
            .arg(settings.interval_max);
    case IntervalMode::Smart:
        break;
    }
    return QStringLiteral("  \u2022 Smart: base %1s \u00b1 %2%")
        .arg(settings.smart_base)
        .arg(settings.smart_jitter_pct);
}

// One line for each run option that differs from its default, so that a user sees that a limit
// or a hotkey is in force; none for a profile that does not use them. `hotkey`: the profile's
// start/stop hotkey, empty for none.
QStringList run_option_summary(const RunSettings& settings, const QString& hotkey) {
    QStringList lines;
    if (settings.hold_ms != run_numbers::HOLD_MS.default_value)
        lines << QStringLiteral("  \u2022 Hold: %1 ms").arg(settings.hold_ms);
    if (settings.max_presses != run_numbers::MAX_PRESSES.default_value)
        lines << QStringLiteral("  \u2022 Stop after: %1 %2")
                     .arg(settings.max_presses)
                     .arg(settings.max_presses == 1 ? QStringLiteral("press")
                                                    : QStringLiteral("presses"));
    if (settings.max_minutes != static_cast<double>(run_numbers::MAX_MINUTES.default_value))
        lines << QStringLiteral("  \u2022 Stop after: %1 %2")
                     .arg(minutes_text(settings.max_minutes), settings.max_minutes == 1.0
                                                                  ? QStringLiteral("minute")
                                                                  : QStringLiteral("minutes"));
    if (!hotkey.isEmpty())
        lines << QStringLiteral("  \u2022 Hotkey: %1")
                     .arg(QString::fromStdString(unicode::to_upper(hotkey.toStdString())));
    return lines;
}

// The settings that Start and Test act on: the form's, or while a run is active the run's own.
// The form only validates then: it is locked during a run and still shows what the run started
// with.
RunSettings settings_in_force(const PressivaEngine& engine, RunSettings from_form) {
    if (engine.is_running()) {
        return engine.settings();
    }
    return from_form;
}

} // namespace

void AppController::on_start() {
    try {
        on_save_profile();
        const RunSettings settings = settings_in_force(*engine_, _collect_run_settings_from_ui());
        _log_settings_summary(settings);
        retry_hotkey();
        engine_->start(settings);
        _log_stop_key_notice_once();
    } catch (const std::exception& error) {
        const QString message = message_of(error);
        dialogs_.show_error(QStringLiteral("Start failed"), message);
        append_log(QStringLiteral("Start failed: %1").arg(message), QStringLiteral("error"));
    }
}

void AppController::_log_settings_summary(const RunSettings& settings) {
    append_log(QStringLiteral("Settings applied:"), QStringLiteral("highlight"));
    append_log(QStringLiteral("  \u2022 Keys: %1").arg(joined(settings.keys)));
    append_log(QStringLiteral("  \u2022 Stop: %1")
                   .arg(QString::fromStdString(unicode::to_upper(settings.stop_key))),
               QStringLiteral("warning"));
    append_log(QStringLiteral("  \u2022 Mode: %1")
                   .arg(QString::fromStdString(settings.interval_mode.text())));
    append_log(mode_summary(settings));
    for (const QString& line : run_option_summary(settings, _active_hotkey().trimmed()))
        append_log(line);
}

// Some desktops keep the held state of keys from this program (a Wayland session without
// access to the keyboards): the run then stops only by the Stop button, which the user should
// hear of once rather than wait for a stop key that never works.
void AppController::_log_stop_key_notice_once() {
    if (stop_key_notice_logged_)
        return;
    const auto* notices = dynamic_cast<const keyboard::KeyboardNotices*>(&engine_->keyboard());
    if (notices == nullptr)
        return;
    const std::string notice = notices->stop_key_notice();
    if (notice.empty())
        return;
    append_log(QString::fromStdString(notice), QStringLiteral("warning"));
    stop_key_notice_logged_ = true;
}

void AppController::on_stop() {
    engine_->stop();
}

void AppController::toggle_run() {
    if (is_running())
        on_stop();
    else
        on_start();
}

void AppController::on_test() {
    if (test_press_)
        return; // one Test at a time: the key of the last one is still down
    try {
        const RunSettings settings = settings_in_force(*engine_, _collect_run_settings_from_ui());
        const std::string key = settings.keys.front();
        keyboard::Keyboard& keys = engine_->keyboard();
        if (!keys.is_available()) {
            throw keyboard::KeyboardError("Missing dependency: 'keyboard'. " +
                                          keys.unavailable_reason());
        }
        const keyboard::KeyCombination combination = keys.resolve(key);
        // A keyboard that is made when first used (Wayland) is ready before the press.
        if (const std::string warning = keys.get_ready({}); !warning.empty())
            append_log(QString::fromStdString(warning), QStringLiteral("warning"));
        test_press_ = std::make_unique<TestPress>(keys, combination, key);
        // Held as long as a run would hold it, on a timer: the window goes on meanwhile.
        QTimer::singleShot(std::chrono::milliseconds(std::max(0LL, settings.hold_ms)),
                           Qt::PreciseTimer, this, [this] { _end_test_press(); });
    } catch (const std::exception& error) {
        append_log(QStringLiteral("Test failed: %1").arg(message_of(error)),
                   QStringLiteral("error"));
    }
}

void AppController::_end_test_press() {
    if (!test_press_)
        return;
    const std::unique_ptr<TestPress> press = std::move(test_press_);
    try {
        press->release();
        append_log(QStringLiteral("Test pressed '%1'").arg(QString::fromStdString(press->name())),
                   QStringLiteral("success"));
    } catch (const std::exception& error) {
        append_log(QStringLiteral("Test failed: %1").arg(message_of(error)),
                   QStringLiteral("error"));
    }
}

void AppController::_maybe_autostart() {
    try {
        const QString name = store_->get_active_name();
        const storage::Profile profile = store_->get_profile(name);
        if (!profile.auto_start)
            return;
        append_log(QStringLiteral("Auto-start enabled for '%1'. Starting\u2026").arg(name),
                   QStringLiteral("highlight"));
        on_start();
    } catch (const std::exception& error) {
        append_log(QStringLiteral("Auto-start error: %1").arg(message_of(error)),
                   QStringLiteral("error"));
    }
}

} // namespace pressiva::ui
