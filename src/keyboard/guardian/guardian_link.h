#pragma once

#include "keyboard/guardian/guardian_process.h"
#include "keyboard/guardian/guardian_records.h"
#include "keyboard/guardian/held_state.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace pressiva::keyboard::guardian {

// Pressiva's side of the guardian: tells it, record by record, what is held on the display,
// so that it can let go of it when this process dies without its own clean-up (SIGKILL, a
// crash, the out-of-memory killer, TerminateProcess).
//
// The guardian is started at the first key-down or at protect(), whichever comes first, and
// lives until this object says goodbye. One that cannot start never stops a key from being
// pressed: protect() reports it once, and everything else goes on without it. One that stops
// later is started again, up to date, by the next protect().
//
// Safe to call from several threads at once.
class GuardianLink {
public:
    using Starter = std::function<std::unique_ptr<GuardianProcess>(const GuardianLaunch&)>;

    // How long protect() waits for a new guardian to say it is ready.
    static constexpr std::chrono::milliseconds READY_TIMEOUT{3000};

    // Without a program, a link that does nothing. `starter` replaces start_guardian in tests.
    explicit GuardianLink(GuardianLaunch launch, Starter starter = start_guardian);
    // Says goodbye.
    ~GuardianLink();

    GuardianLink(const GuardianLink&) = delete;
    GuardianLink& operator=(const GuardianLink&) = delete;

    // Makes sure that a guardian runs and is ready, before a run's first press. Returns, once
    // for this link, a notice for the log when none can be; empty otherwise.
    std::string protect();

    // The records, written before what they announce reaches the display (key-down, binding)
    // or after it has (key-up, emptying).
    void key_going_down(const GuardedKey& key) { note({Record::Kind::KeyDown, key, 0}); }
    void key_gone_up(const GuardedKey& key) { note({Record::Kind::KeyUp, key, 0}); }
    void keycode_binding(std::uint32_t keycode, std::uint32_t keysym) {
        note({Record::Kind::KeycodeBound, {keycode, 0, 0}, keysym});
    }
    void keycode_emptied(std::uint32_t keycode) {
        note({Record::Kind::KeycodeEmptied, {keycode, 0, 0}, 0});
    }

    // Tells the guardian that this process ends in order and lets it go; nothing is sent after.
    void say_goodbye();

private:
    void note(const Record& record);
    void start_locked();                         // expects mutex_ held
    void give_up_locked(const std::string& why); // expects mutex_ held

    const GuardianLaunch launch_;
    const Starter starter_;
    std::mutex mutex_;
    HeldState held_; // what the guardian must know, to bring a new one up to date
    std::unique_ptr<GuardianProcess> process_;
    bool answer_awaited_ = false; // the running guardian's "ready" was read
    bool started_before_ = false;
    bool failed_ = false; // a guardian could not be started: no more tries
    bool said_goodbye_ = false;
    bool notice_given_ = false;
    std::string notice_; // waiting for protect() to hand it out
};

} // namespace pressiva::keyboard::guardian
