#include "keyboard/guardian/fault_shutdown_unix.h"

#include <array>
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace pressiva::keyboard::guardian {
namespace {

constexpr std::array<int, 7> FAULT_SIGNALS{SIGSEGV, SIGBUS, SIGILL, SIGFPE,
                                           SIGABRT, SIGSYS, SIGTRAP};

// A channel to shut down, and the process it belongs to: a child made by fork() shares the
// socket, and its crash must not end its parent's channel.
struct Slot {
    std::atomic<pid_t> owner{0};
    std::atomic<int> channel{-1};
};

// A signal handler may neither lock nor allocate, so the channels are kept in a fixed table of
// lock-free slots; a process has one guardian per keyboard, and one keyboard.
constexpr std::size_t SLOTS = 8;
std::array<Slot, SLOTS> slots;

extern "C" void on_fault_signal(int signal_number) {
    const pid_t self = getpid();
    for (Slot& slot : slots) {
        const int channel = slot.channel.load();
        if (channel >= 0 && slot.owner.load() == self) {
            shutdown(channel, SHUT_RDWR); // async-signal-safe; the number stays taken
        }
    }
    // SA_RESETHAND has put the default action back: a fault that came from an instruction
    // recurs when the handler returns, one sent by kill() or abort() needs raising again.
    raise(signal_number);
}

void install_handlers_once() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal_number : FAULT_SIGNALS) {
            struct sigaction current {};
            if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
                (current.sa_flags & SA_SIGINFO) != 0) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = on_fault_signal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
            sigaction(signal_number, &action, nullptr);
        }
    });
}

} // namespace

FaultShutdown::FaultShutdown(int channel) {
    install_handlers_once();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        pid_t free = 0;
        if (slots[i].owner.compare_exchange_strong(free, getpid())) {
            slots[i].channel.store(channel);
            slot_ = static_cast<int>(i);
            return;
        }
    }
}

FaultShutdown::~FaultShutdown() {
    if (slot_ >= 0) {
        Slot& slot = slots[static_cast<std::size_t>(slot_)];
        slot.channel.store(-1);
        slot.owner.store(0);
    }
}

} // namespace pressiva::keyboard::guardian
