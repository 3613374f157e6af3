/*
 * Splits seconds into whole days and a clock time, and puts the days in front unless they are
 * zero.
 */
#include "ui/duration_text.h"

#include <cstdlib>

namespace pressiva::ui {

namespace {

constexpr long long SECONDS_PER_DAY = 86400;
constexpr long long SECONDS_PER_HOUR = 3600;
constexpr long long SECONDS_PER_MINUTE = 60;

} // namespace

QString duration_text(long long seconds) {
    // Whole days rounded towards minus infinity, so that the rest is never negative.
    long long days = seconds / SECONDS_PER_DAY;
    long long rest = seconds % SECONDS_PER_DAY;
    // C++ division truncates towards zero: -1 gives 0 days and a rest of -1, corrected here to -1
    // day and 86399, which is 23:59:59.
    if (rest < 0) {
        rest += SECONDS_PER_DAY;
        --days;
    }
    const long long hours = rest / SECONDS_PER_HOUR;
    const long long minutes = rest % SECONDS_PER_HOUR / SECONDS_PER_MINUTE;
    const long long secs = rest % SECONDS_PER_MINUTE;

    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(hours)
                              .arg(minutes, 2, 10, QLatin1Char('0'))
                              .arg(secs, 2, 10, QLatin1Char('0'));
    if (days == 0)
        return clock;
    // The sign is ignored, so -1 also takes the singular; 90061 seconds give "1 day, 1:01:01".
    const bool one_day = std::llabs(days) == 1;
    return QStringLiteral("%1 %2, %3")
        .arg(days)
        .arg(one_day ? QStringLiteral("day") : QStringLiteral("days"), clock);
}

} // namespace pressiva::ui
