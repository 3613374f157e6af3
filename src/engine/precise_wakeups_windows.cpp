#include "engine/precise_wakeups.h"
#include "keyboard/windows/win32_api.h"

#include <timeapi.h>

namespace pressiva {

namespace {

constexpr UINT TIMER_RESOLUTION_MS = 1;

} // namespace

PreciseWakeups::PreciseWakeups() {
    // Every timed wait of the C++ library ends on a tick of the system timer; each request is
    // matched by one timeEndPeriod.
    changed_ = timeBeginPeriod(TIMER_RESOLUTION_MS) == TIMERR_NOERROR;
}

PreciseWakeups::~PreciseWakeups() {
    if (changed_) {
        timeEndPeriod(TIMER_RESOLUTION_MS);
    }
}

} // namespace pressiva
