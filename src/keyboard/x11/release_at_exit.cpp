#include "keyboard/x11/release_at_exit.h"

#include "keyboard/x11/key_injector.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace pressiva::keyboard::x11 {
namespace {

struct LiveInjector {
    KeyInjector* injector = nullptr;
    pid_t process = 0; // a child made by fork() must not speak on its parent's connections
};

// The injectors alive in this process. exit() runs only functions registered with atexit and
// static destructors, so this one list is what it can reach.
struct LiveInjectors {
    std::mutex mutex;
    std::vector<LiveInjector> injectors;
};

void release_live_injectors();

LiveInjectors& live_injectors() {
    // Never freed: exit() destroys static objects while the program's threads may still use
    // an injector.
    static LiveInjectors* const live = [] {
        auto* created = new LiveInjectors;
        std::atexit(release_live_injectors);
        return created;
    }();
    return *live;
}

void release_live_injectors() {
    LiveInjectors& live = live_injectors();
    const std::lock_guard lock(live.mutex);
    for (const LiveInjector& live_injector : live.injectors) {
        if (live_injector.process == getpid())
            live_injector.injector->release_all_for_good();
    }
}

} // namespace

ReleaseAtExit::ReleaseAtExit(KeyInjector& injector) : injector_(injector) {
    LiveInjectors& live = live_injectors();
    const std::lock_guard lock(live.mutex);
    live.injectors.push_back({&injector_, getpid()});
}

ReleaseAtExit::~ReleaseAtExit() {
    LiveInjectors& live = live_injectors();
    const std::lock_guard lock(live.mutex);
    live.injectors.erase(std::find_if(live.injectors.begin(), live.injectors.end(),
                                      [this](const LiveInjector& live_injector) {
                                          return live_injector.injector == &injector_;
                                      }));
}

} // namespace pressiva::keyboard::x11
