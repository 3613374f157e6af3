/*
 * Collects reports under one mutex and hands them over in batches. push() tells its caller whether
 * to schedule a take, and arranged_ remembers what has been asked for until take_batch() empties
 * the queue.
 */
#include "ui/report_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pressiva::ui {

TakeArrangement ReportQueue::push(Report report) {
    const std::lock_guard lock(mutex_);
    const bool counters = std::holds_alternative<StatsReport>(report);
    if (counters && !reports_.empty() && std::holds_alternative<StatsReport>(reports_.back())) {
        reports_.back() = std::move(report);
    } else {
        reports_.push_back(std::move(report));
    }
    const TakeArrangement wanted = counters ? TakeArrangement::Deferred : TakeArrangement::Prompt;
    // Counters, counters, then a log line return Deferred, None and Prompt.
    if (arranged_ == TakeArrangement::Prompt ||
        (arranged_ == TakeArrangement::Deferred && counters)) {
        return TakeArrangement::None;
    }
    arranged_ = wanted;
    return wanted;
}

std::vector<Report> ReportQueue::take_batch(bool& more) {
    const std::lock_guard lock(mutex_);
    const auto status = std::find_if(reports_.begin(), reports_.end(), [](const Report& report) {
        return std::holds_alternative<StatusReport>(report);
    });
    // With no status change, or one at the very end, the whole queue goes out; an empty queue
    // gives an empty batch.
    if (status == reports_.end() || status + 1 == reports_.end()) {
        more = false;
        arranged_ = TakeArrangement::None;
        return std::exchange(reports_, {});
    }
    std::vector<Report> batch(std::make_move_iterator(reports_.begin()),
                              std::make_move_iterator(status + 1));
    // arranged_ stays Prompt, so pushes before the next take return None.
    reports_.erase(reports_.begin(), status + 1);
    more = true; // the caller arranges the next take
    return batch;
}

} // namespace pressiva::ui
