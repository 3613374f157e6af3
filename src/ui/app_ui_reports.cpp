// The activity log, the status pill and the counters. The three report operations may be
// called from the engine's worker thread: they only post their work to the window's thread,
// where it runs in posting order.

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

namespace pressiva::ui {

void AppUI::append_log(const QString& msg, const QString& level) {
    QMetaObject::invokeMethod(
        this, [this, msg, level] { _write_log_line(msg, level); }, Qt::QueuedConnection);
}

void AppUI::set_status(const QString& status) {
    QMetaObject::invokeMethod(
        this, [this, status] { _show_status(status); }, Qt::QueuedConnection);
}

void AppUI::update_stats(long long presses, long long runtime_sec) {
    QMetaObject::invokeMethod(
        this, [this, presses, runtime_sec] { _show_stats(presses, runtime_sec); },
        Qt::QueuedConnection);
}

void AppUI::_write_log_line(const QString& msg, const QString& level) {
    activity_log->write_line(msg, level);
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
    // A disabled list cannot be picked from; an enabled one is read-only (it is not editable),
    // so re-enabling returns both lists to read-only rather than free typing.
    const QList<QWidget*> inputs = {profile_combo, save_profile_btn, save_as_btn, delete_btn};
    for (QWidget* input : inputs)
        input->setEnabled(!lock);
    profiles_card->form()->set_inputs_enabled(!lock);
    controls_card->run_options()->set_inputs_enabled(!lock);
}

} // namespace pressiva::ui
