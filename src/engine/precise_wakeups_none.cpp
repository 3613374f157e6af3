#include "engine/precise_wakeups.h"

namespace pressiva {

// This system offers nothing to ask for: waits end as it sees fit.
PreciseWakeups::PreciseWakeups() = default;
PreciseWakeups::~PreciseWakeups() = default;

} // namespace pressiva
