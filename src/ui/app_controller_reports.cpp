// The reports: log lines, status changes and counters. The three report operations may be
// called from the engine's worker thread: they only queue their work for the controller's
// thread, which reports it in the order it was queued, a batch at a time.

#include "ui/app_controller.h"

#include <QThread>
#include <utility>

namespace pressiva::ui {

namespace {

// The controller takes the reports of another thread at most this often: a burst of presses
// then costs the window one insertion, one layout and one repaint instead of one each, and the
// eye sees no difference at this rate.
constexpr std::chrono::milliseconds REPORT_BATCH_PERIOD{50};

} // namespace

void AppController::append_log(const QString& msg, const QString& level) {
    _queue_report(LogLine{msg, level});
}

void AppController::set_status(RunStatus status) {
    _queue_report(StatusReport{status});
}

void AppController::update_stats(long long presses, long long runtime_sec) {
    _queue_report(StatsReport{presses, runtime_sec});
}

void AppController::_queue_report(Report report) {
    // A status change is reported as soon as the controller's thread is free, as is every
    // report of that thread itself (a command's line, a status banner), with everything queued
    // before it; the rest of another thread's reports wait for the next batch. Counters from
    // another thread wait for the line that follows them (the engine's press line), so that a
    // press is shown in one take rather than its line first and its counters a batch later.
    const bool at_once =
        QThread::currentThread() == thread() || std::holds_alternative<StatusReport>(report);
    const TakeArrangement arrangement = reports_.push(std::move(report));
    if (at_once) {
        QMetaObject::invokeMethod(
            this, [this] { _arrange_report_take(true); }, Qt::QueuedConnection);
    } else if (arrangement == TakeArrangement::Prompt) {
        QMetaObject::invokeMethod(
            this, [this] { _arrange_report_take(false); }, Qt::QueuedConnection);
    } else if (arrangement == TakeArrangement::Deferred) {
        QMetaObject::invokeMethod(
            this, [this] { _take_reports_within(REPORT_BATCH_PERIOD); }, Qt::QueuedConnection);
    }
}

void AppController::_arrange_report_take(bool at_once) {
    const auto since_last = std::chrono::steady_clock::now() - last_report_take_;
    if (at_once || since_last >= REPORT_BATCH_PERIOD) {
        _take_reports();
        return;
    }
    _take_reports_within(
        std::chrono::ceil<std::chrono::milliseconds>(REPORT_BATCH_PERIOD - since_last));
}

void AppController::_take_reports_within(std::chrono::milliseconds delay) {
    if (!report_timer_.isActive() || report_timer_.remainingTimeAsDuration() > delay)
        report_timer_.start(delay);
}

void AppController::_take_reports() {
    report_timer_.stop();
    last_report_take_ = std::chrono::steady_clock::now();
    // The lines go out together, and the counters with their latest values once: they are
    // shown apart from the lines, so the order between them and the lines cannot be seen. A
    // status change comes after everything made before it and ends the batch.
    QList<LogLine> lines;
    // A plain value and a flag rather than std::optional: mingw-w64's GCC at -O3 warns that the
    // optional's members may be read uninitialised.
    StatsReport stats{0, 0};
    bool have_stats = false;
    const auto report_gathered = [&] {
        if (!lines.isEmpty())
            emit log_written(std::exchange(lines, {}));
        if (have_stats)
            emit stats_changed(stats.presses, stats.runtime_sec);
        have_stats = false;
    };
    bool more = false;
    for (Report& report : reports_.take_batch(more)) {
        if (auto* line = std::get_if<LogLine>(&report)) {
            lines.append(std::move(*line));
        } else if (const auto* counters = std::get_if<StatsReport>(&report)) {
            stats = *counters;
            have_stats = true;
        } else if (const auto* status = std::get_if<StatusReport>(&report)) {
            report_gathered();
            _report_status(status->status);
        }
    }
    report_gathered();
    if (more)
        QMetaObject::invokeMethod(this, &AppController::_take_reports, Qt::QueuedConnection);
}

void AppController::_report_status(RunStatus status) {
    emit run_state_changed(status);
    if (status == RunStatus::Running)
        append_log(QStringLiteral("=== Automation Started ==="), QStringLiteral("success"));
    else
        append_log(QStringLiteral("=== Automation Stopped ==="), QStringLiteral("info"));
}

} // namespace pressiva::ui
