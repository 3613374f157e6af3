#pragma once

namespace pressiva::keyboard::guardian {

// While it lives, the socket `channel` is shut down at the first fault signal of this process
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP), before the process goes on to
// die of it. A process that dumps core keeps its files open until the dump is written, which
// can take seconds, and the guardian lets go of the keys only once its channel has ended.
//
// The signal then takes its default course: the process ends, dumping core where it would
// have. A fault signal that already has a handler (a sanitizer's, a debugger's) is left to it.
class FaultShutdown {
public:
    explicit FaultShutdown(int channel);
    ~FaultShutdown();
    FaultShutdown(const FaultShutdown&) = delete;
    FaultShutdown& operator=(const FaultShutdown&) = delete;

private:
    int slot_ = -1; // -1: no slot was free; the channel then ends with the process
};

} // namespace pressiva::keyboard::guardian
