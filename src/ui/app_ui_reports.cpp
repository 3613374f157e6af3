// The activity log, the status pill and the counters. The three report operations may be
// called from the engine's worker thread: they only post their work to the window's thread,
// where it runs in posting order.

#include "ui/app_ui.h"
#include "ui/duration_text.h"
#include "ui/status_dot.h"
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

namespace {

const QString RUNNING = QStringLiteral("RUNNING");
const QString DOT_RUNNING_FILL = QStringLiteral("#c9ffd9");
const QString DOT_STOPPED_FILL = QStringLiteral("#b0b2b8");

struct LogLevelColour {
    const char* level;
    const char* colour;
};

constexpr LogLevelColour LOG_LEVEL_COLOURS[] = {
    {"info", "#b0b2b8"},  {"success", "#1f8b4c"},   {"warning", "#f39c12"},
    {"error", "#e74c3c"}, {"highlight", "#ff2d3a"},
};

} // namespace

void AppUI::_setup_log_formats() {
    for (const auto& [level, colour] : LOG_LEVEL_COLOURS) {
        QTextCharFormat format;
        format.setForeground(QColor(QLatin1String(colour)));
        log_formats_.insert(QLatin1String(level), format);
    }
}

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
    // An unknown level gets no format of its own: the view's text colour.
    QTextCursor end(log_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(msg + QLatin1Char('\n'), log_formats_.value(level));
    log_text->verticalScrollBar()->setValue(log_text->verticalScrollBar()->maximum());
}

void AppUI::_show_status(const QString& status) {
    status_label->setText(status);
    const bool running = status == RUNNING;
    _apply_status_look(running);
    tray_->show_run_state(running, engine->last_run_end());
    if (running)
        append_log(QStringLiteral("=== Automation Started ==="), QStringLiteral("success"));
    else
        append_log(QStringLiteral("=== Automation Stopped ==="), QStringLiteral("info"));
}

void AppUI::_apply_status_look(bool running) {
    for (QWidget* widget :
         {static_cast<QWidget*>(status_pill), static_cast<QWidget*>(status_label)}) {
        widget->setProperty("running", running);
        repolish(widget);
    }
    status_dot->set_background(QColor(running ? running_green : stopped_gray));
    status_dot->set_fill(QColor(running ? DOT_RUNNING_FILL : DOT_STOPPED_FILL));
    start_btn->setEnabled(!running);
    stop_btn->setEnabled(running);
    _lock_inputs(running);
}

void AppUI::_show_stats(long long presses, long long runtime_sec) {
    presses_label->setText(QString::number(presses));
    runtime_label->setText(duration_text(runtime_sec));
    tray_->show_presses(presses);
}

void AppUI::_lock_inputs(bool lock) {
    // A disabled list cannot be picked from; an enabled one is read-only (it is not editable),
    // so re-enabling returns both lists to read-only rather than free typing.
    const QList<QWidget*> inputs = {
        keys_entry,  stop_entry, profile_combo,    mode_combo,      fixed_entry,
        rmin_entry,  rmax_entry, smart_base_entry, smart_jit_entry, save_profile_btn,
        save_as_btn, delete_btn, autostart_chk,
    };
    for (QWidget* input : inputs)
        input->setEnabled(!lock);
}

} // namespace pressiva::ui
