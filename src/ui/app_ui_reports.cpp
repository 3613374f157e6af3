// The activity log, the status pill and the counters. The three report operations may be
// called from the engine's worker thread: they only queue their work for the window's thread,
// which shows it in the order it was queued, a batch at a time.

#include "engine/run_status.h"
#include "ui/activity_log.h"
#include "ui/app_ui.h"
#include "ui/status_pill.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <utility>

namespace pressiva::ui {

namespace {

// The window takes the reports of another thread at most this often: a burst of presses then
// costs one insertion, one layout and one repaint instead of one each, and the eye sees no
// difference at this rate.
constexpr std::chrono::milliseconds REPORT_BATCH_PERIOD{50};

} // namespace

void AppUI::append_log(const QString& msg, const QString& level) {
    _queue_report(LogLineReport{msg, level});
}

void AppUI::set_status(const QString& status) {
    _queue_report(StatusReport{status});
}

void AppUI::update_stats(long long presses, long long runtime_sec) {
    _queue_report(StatsReport{presses, runtime_sec});
}

void AppUI::_queue_report(Report report) {
    // A status change is shown as soon as the window's thread is free, as is every report of
    // the window's own thread (a command's line, a status banner), with everything queued
    // before it; the rest of another thread's reports wait for the next batch.
    const bool at_once =
        QThread::currentThread() == thread() || std::holds_alternative<StatusReport>(report);
    const bool first_since_take = reports_.push(std::move(report));
    if (at_once) {
        QMetaObject::invokeMethod(
            this, [this] { _arrange_report_take(true); }, Qt::QueuedConnection);
    } else if (first_since_take) {
        QMetaObject::invokeMethod(
            this, [this] { _arrange_report_take(false); }, Qt::QueuedConnection);
    }
}

void AppUI::_arrange_report_take(bool at_once) {
    const auto since_last = std::chrono::steady_clock::now() - last_report_take_;
    if (at_once || since_last >= REPORT_BATCH_PERIOD) {
        _take_reports();
        return;
    }
    if (!report_timer_.isActive()) {
        report_timer_.start(
            std::chrono::ceil<std::chrono::milliseconds>(REPORT_BATCH_PERIOD - since_last));
    }
}

void AppUI::_take_reports() {
    report_timer_.stop();
    last_report_take_ = std::chrono::steady_clock::now();
    // The lines go in together, and the counters show their latest values once: they live in
    // widgets of their own, so the order between them and the lines cannot be seen. A status
    // change comes after everything made before it and ends the batch.
    QList<ActivityLog::Line> lines;
    // A plain value and a flag rather than std::optional: mingw-w64's GCC at -O3 warns that the
    // optional's members may be read uninitialised.
    StatsReport stats{0, 0};
    bool have_stats = false;
    const auto show_gathered = [&] {
        if (!lines.isEmpty())
            activity_log->write_lines(std::exchange(lines, {}));
        if (have_stats)
            _show_stats(stats.presses, stats.runtime_sec);
        have_stats = false;
    };
    bool more = false;
    for (Report& report : reports_.take_batch(more)) {
        if (auto* line = std::get_if<LogLineReport>(&report)) {
            lines.append({std::move(line->msg), std::move(line->level)});
        } else if (const auto* counters = std::get_if<StatsReport>(&report)) {
            stats = *counters;
            have_stats = true;
        } else if (const auto* status = std::get_if<StatusReport>(&report)) {
            show_gathered();
            _show_status(status->status);
        }
    }
    show_gathered();
    if (more)
        QMetaObject::invokeMethod(this, &AppUI::_take_reports, Qt::QueuedConnection);
}

void AppUI::_show_status(const QString& status) {
    status_pill->set_text(status);
    const bool running = run_status_of_text(status.toStdString()) == RunStatus::Running;
    _apply_status_look(running);
    if (tray_)
        tray_->show_run_state(running, engine->last_run_end());
    if (running)
        append_log(QStringLiteral("=== Automation Started ==="), QStringLiteral("success"));
    else
        append_log(QStringLiteral("=== Automation Stopped ==="), QStringLiteral("info"));
}

void AppUI::_apply_status_look(bool running) {
    status_pill->show_running(running);
    controls_card->show_running(running);
    _lock_inputs(running);
}

void AppUI::_show_stats(long long presses, long long runtime_sec) {
    controls_card->show_stats(presses, runtime_sec);
    if (tray_)
        tray_->show_presses(presses);
}

void AppUI::_lock_inputs(bool lock) {
    // The keyboard focus leaves a control about to be locked for Stop, which is in view. Left
    // to Qt, it would pass to the next control in the Tab order, and the cards would scroll to
    // show that one.
    QWidget* focused = focusWidget();
    if (lock && focused && stop_btn->isEnabled() &&
        (profiles_card->isAncestorOf(focused) ||
         controls_card->run_options()->isAncestorOf(focused)))
        stop_btn->setFocus(Qt::OtherFocusReason);
    // A disabled list cannot be picked from; an enabled one is read-only (it is not editable),
    // so re-enabling returns both lists to read-only rather than free typing.
    const QList<QWidget*> inputs = {profile_combo, save_profile_btn, save_as_btn, delete_btn};
    for (QWidget* input : inputs)
        input->setEnabled(!lock);
    profiles_card->form()->set_inputs_enabled(!lock);
    controls_card->run_options()->set_inputs_enabled(!lock);
}

} // namespace pressiva::ui
