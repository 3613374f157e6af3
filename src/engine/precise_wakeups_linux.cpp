/*
 * Swaps the calling thread's timer slack through prctl, so an object must be destroyed on the
 * thread that constructed it.
 */
#include "engine/precise_wakeups.h"

#include <sys/prctl.h>

namespace pressiva {

namespace {

constexpr unsigned long LEAST_TIMER_SLACK_NS = 1; // 0 would mean "the default" again

} // namespace

PreciseWakeups::PreciseWakeups() {
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    // A failed read (-1) or a refused set leaves changed_ false, and the destructor then restores
    // nothing.
    if (slack >= 0 && prctl(PR_SET_TIMERSLACK, LEAST_TIMER_SLACK_NS, 0, 0, 0) == 0) {
        previous_ = static_cast<unsigned long>(slack);
        changed_ = true;
    }
}

PreciseWakeups::~PreciseWakeups() {
    if (changed_) {
        prctl(PR_SET_TIMERSLACK, previous_, 0, 0, 0);
    }
}

} // namespace pressiva
