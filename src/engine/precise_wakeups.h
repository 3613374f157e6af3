#pragma once

namespace pressiva {

// While one lives, the timed waits of the thread that made it end as close to their deadline as
// the system offers, instead of wherever the system finds it cheapest to wake the thread: the
// engine's worker holds one for a run, so that neither a hold nor a pause runs long.
//   Linux: the thread's timer slack (50 us by default) is set to the least, for this thread
//   only, and put back afterwards.
//   Windows: the system timer's resolution (15.6 ms by default, the step of every timed wait) is
//   asked to be 1 ms for as long as the run lasts, and the request is withdrawn afterwards.
// Where the system offers neither, it does nothing. It never fails: waits are then as before.
class PreciseWakeups {
public:
    PreciseWakeups();
    ~PreciseWakeups();

    PreciseWakeups(const PreciseWakeups&) = delete;
    PreciseWakeups& operator=(const PreciseWakeups&) = delete;

private:
    unsigned long previous_ = 0; // what to put back, where the platform has anything
    bool changed_ = false;
};

} // namespace pressiva
