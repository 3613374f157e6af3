#pragma once

#include "keyboard/guardian/guardian_process.h"
#include "keyboard/guardian/held_table.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pressiva::keyboard::guardian {

// Pressiva's side of the guardian: keeps the table of what is held on the display, in memory
// shared with a guardian process that lets go of it when this process dies without its own
// clean-up (SIGKILL, a crash, the out-of-memory killer, TerminateProcess).
//
// The guardian is started at the first key-down or at protect(), whichever comes first, and
// lives until this object says goodbye. One that cannot start never stops a key from being
// pressed: protect() reports it once, and everything else goes on without it. One that ends
// later is replaced by the next protect(); the table it leaves is still up to date.
//
// Safe to call from several threads at once.
class GuardianLink {
public:
    using Starter =
        std::function<std::unique_ptr<GuardianProcess>(const GuardianLaunch&, SharedTable&)>;
    using TableMaker = std::function<std::unique_ptr<SharedTable>()>;

    // How long protect() waits for a new guardian to say it is ready.
    static constexpr std::chrono::milliseconds READY_TIMEOUT{3000};

    // Without a program, a link that does nothing. `starter` and `make_table` replace
    // start_guardian and create_shared_table in tests.
    explicit GuardianLink(GuardianLaunch launch, Starter starter = start_guardian,
                          TableMaker make_table = create_shared_table);
    // Says goodbye.
    ~GuardianLink();

    GuardianLink(const GuardianLink&) = delete;
    GuardianLink& operator=(const GuardianLink&) = delete;

    // Makes sure that a guardian runs and is ready, before a run's first press. Returns, once
    // for this link, a notice for the log when none can be; empty otherwise.
    std::string protect();

    // Called before what they announce reaches the display (key-down, binding) or after it has
    // (key-up, emptying).
    void key_going_down(const GuardedKey& key);
    void key_gone_up(const GuardedKey& key);
    void keycode_binding(std::uint32_t keycode, std::uint32_t keysym);
    void keycode_emptied(std::uint32_t keycode);

    // Tells the guardian that this process ends in order and lets it go.
    void say_goodbye();

private:
    bool has_table_locked();                     // makes the table at the first need
    void start_locked();                         // expects mutex_ held
    void give_up_locked(const std::string& why); // expects mutex_ held

    const GuardianLaunch launch_;
    const Starter starter_;
    const TableMaker make_table_;
    std::mutex mutex_;
    std::unique_ptr<SharedTable> shared_;
    std::optional<HeldTableWriter> writer_;
    std::unique_ptr<GuardianProcess> process_;
    bool answer_awaited_ = false; // the running guardian's "ready" was read
    bool started_before_ = false;
    bool failed_ = false; // a guardian could not be started: no more tries
    bool said_goodbye_ = false;
    bool notice_given_ = false;
    std::string notice_; // waiting for protect() to hand it out
};

} // namespace pressiva::keyboard::guardian
