#pragma once

#include <memory>

namespace pressiva::app::startup {

// Stands by while the toolkit starts (around the construction of the QApplication). The
// toolkit's own failure to reach the display is an abort that advises reinstalling; under the
// guard it ends the process instead with the one line of missing_display_reason() and exit
// status 1. Checking only when the toolkit fails spares every start a connection of its own.
// The toolkit's other messages meanwhile are held back and passed on when the guard ends, or,
// when the toolkit fails for another reason, before its own message and abort.
// It takes over the process's message handler: one guard at a time.
class DisplayStartGuard {
public:
    DisplayStartGuard();
    ~DisplayStartGuard();
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;

    struct HeldMessages;

private:
    std::unique_ptr<HeldMessages> held_;
};

} // namespace pressiva::app::startup
