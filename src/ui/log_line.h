#pragma once

#include <QString>

namespace pressiva::ui {

// One line of the activity log. Levels: info, success, warning, error, highlight; the log shows
// an unknown level in its plain text colour.
struct LogLine {
    QString msg;
    QString level;
};

} // namespace pressiva::ui
