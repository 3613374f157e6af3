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

// What the one who pushed a report arranges for the queue to be taken.
enum class TakeArrangement {
    None,     // a take is arranged already
    Deferred, // counters alone: the line that follows them arranges the take, or a batch
              // period at most passes
    Prompt,   // the first line or status change since the last take
};

// The reports of a run (log lines, status changes, counters) made on any thread, held in the
// order they were made until the owner's thread takes them all at once. Taking them in
// batches lets a burst of presses cost one layout and one repaint of the window instead of
// one each.
class ReportQueue {
public:
    // Adds a report after the others. Counters that follow counters replace them: only their
    // latest values are ever shown. Returns what the caller arranges: the first report since
    // the last take arranges one, counters a deferred one, and the first line or status change
    // a prompt one even when counters came before it.
    TakeArrangement push(Report report);
    // The reports pushed since the last take, in order, up to and including the first status
    // change: a status change ends a batch, so that each one is shown for at least one turn
    // of the event loop. `more` tells whether reports wait behind it; the caller then takes
    // them next.
    std::vector<Report> take_batch(bool& more);

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
    TakeArrangement arranged_ = TakeArrangement::None; // since the last take
};

} // namespace pressiva::ui
