#pragma once

#include "engine/run_status.h"
#include "ui/log_line.h"

#include <mutex>
#include <variant>
#include <vector>

namespace pressiva::ui {

struct StatusReport {
    RunStatus status;
};
struct StatsReport {
    long long presses;
    long long runtime_sec;
};
using Report = std::variant<LogLine, StatusReport, StatsReport>;

// The reports of a run (log lines, status changes, counters) made on any thread, held in the
// order they were made until the owner's thread takes them all at once. Taking them in
// batches lets a burst of presses cost one layout and one repaint of the window instead of
// one each.
class ReportQueue {
public:
    // Adds a report after the others. Counters that follow counters replace them: only their
    // latest values are ever shown. Returns true when the queue had been taken since the last
    // true, so that the caller is the one to arrange the next take.
    bool push(Report report);
    // The reports pushed since the last take, in order, up to and including the first status
    // change: a status change ends a batch, so that each one is shown for at least one turn
    // of the event loop. `more` tells whether reports wait behind it; the caller then takes
    // them next.
    std::vector<Report> take_batch(bool& more);

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
    bool take_arranged_ = false;
};

} // namespace pressiva::ui
