#pragma once

#include "ui/log_line.h"
#include "ui/theme_colours.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>

class QPlainTextEdit;

namespace pressiva::ui {

// The activity log card: a title row over a dark text view that keeps the most recent lines,
// each coloured by its level.
class ActivityLog : public QFrame {
    Q_OBJECT

public:
    ActivityLog(const LogColours& colours, QWidget* parent);

    // Adds one line at the end and scrolls to it. Levels: info, success, warning, error,
    // highlight; an unknown level shows in the view's text colour.
    void write_line(const QString& msg, const QString& level);
    // Adds the lines at the end in one insertion and scrolls to the last one.
    void write_lines(const QList<pressiva::ui::LogLine>& lines);
    void clear();

private:
    QPlainTextEdit* view_ = nullptr;
    QHash<QString, QTextCharFormat> formats_;
};

} // namespace pressiva::ui
