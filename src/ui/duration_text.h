#pragma once

#include <QString>

namespace pressiva::ui {

// A run time as the statistics block shows it: "0:00:05", "23:59:59", "1 day, 0:00:00",
// "2 days, 0:01:01". Negative times (the wall clock set back during a run) count whole days
// downwards: -1 gives "-1 day, 23:59:59".
QString duration_text(long long seconds);

} // namespace pressiva::ui
