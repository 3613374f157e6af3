/*
 * Records keys and keycode bindings in a shared table and manages the guardian process that is
 * given that table. Key and binding calls write to the table and return without waiting for the
 * guardian's answer; protect() does the waiting and replaces a guardian that has ended. A failure
 * to make the table or start a guardian is final for the link and leaves one notice for protect()
 * to return. The public methods take mutex_, and the helpers ending in _locked rely on it.
 */
#include "keyboard/guardian/guardian_link.h"

#include <utility>

namespace pressiva::keyboard::guardian {
namespace {

std::string notice_for(const std::string& why) {
    return "Pressiva's guardian, which lets go of held keys if Pressiva is killed or crashes, is "
           "not running (" +
           why + "). Keys are pressed as usual, but one held down at such a moment may stay down.";
}

} // namespace

GuardianLink::GuardianLink(GuardianLaunch launch, Starter starter, TableMaker make_table)
    : launch_(std::move(launch)), starter_(std::move(starter)), make_table_(std::move(make_table)) {
}

GuardianLink::~GuardianLink() {
    say_goodbye();
}

std::string GuardianLink::protect() {
    const std::lock_guard lock(mutex_);
    if (launch_.program.empty() || said_goodbye_) {
        return {};
    }
    if (process_ && process_->has_ended()) {
        // Clearing it lets the next step start a successor on the same table.
        process_.reset();
    }
    if (!process_ && !failed_ && has_table_locked()) {
        start_locked();
    }
    // Waits once per guardian: start_locked clears the flag, so one started by a key-down is
    // awaited here at the next protect().
    if (process_ && !answer_awaited_) {
        answer_awaited_ = true;
        if (const std::string why = process_->await_ready(READY_TIMEOUT); !why.empty()) {
            give_up_locked(why);
        }
    }
    if (notice_.empty() || notice_given_) {
        return {};
    }
    notice_given_ = true;
    return std::exchange(notice_, {});
}

void GuardianLink::key_going_down(const GuardedKey& key) {
    const std::lock_guard lock(mutex_);
    if (launch_.program.empty() || said_goodbye_ || !has_table_locked()) {
        return;
    }
    // Written before a guardian is started below, so the new one finds this key already in the
    // table.
    writer_->key_going_down(key);
    // The first key goes down: this process's keys need a guardian from now on. One that
    // ended later is replaced by the next protect() instead, so that presses never wait.
    if (!process_ && !started_before_ && !failed_) {
        start_locked();
    }
}

void GuardianLink::key_gone_up(const GuardedKey& key) {
    const std::lock_guard lock(mutex_);
    // Without a table no key-down was recorded, so there is nothing to take back and no reason to
    // make one.
    if (writer_) {
        writer_->key_gone_up(key);
    }
}

void GuardianLink::keycode_binding(std::uint32_t keycode, std::uint32_t keysym) {
    const std::lock_guard lock(mutex_);
    if (launch_.program.empty() || said_goodbye_ || !has_table_locked()) {
        return;
    }
    writer_->keycode_binding(keycode, keysym);
}

void GuardianLink::keycode_emptied(std::uint32_t keycode) {
    const std::lock_guard lock(mutex_);
    if (writer_) {
        writer_->keycode_emptied(keycode);
    }
}

void GuardianLink::say_goodbye() {
    const std::lock_guard lock(mutex_);
    if (said_goodbye_) {
        return;
    }
    said_goodbye_ = true;
    if (writer_) {
        // The goodbye goes into the table before the process object is dropped, so the orderly end
        // is on record by then.
        writer_->say_goodbye();
    }
    process_.reset();
}

bool GuardianLink::has_table_locked() {
    if (writer_) {
        return true;
    }
    // Reached only without a table. One made before the failure stays in use, so keys are still
    // recorded in it.
    if (failed_) {
        return false;
    }
    try {
        shared_ = make_table_();
    } catch (const GuardianError& error) {
        give_up_locked("it cannot share memory with Pressiva: " + std::string(error.what()));
        return false;
    }
    writer_.emplace(shared_->table());
    return true;
}

void GuardianLink::start_locked() {
    started_before_ = true;
    answer_awaited_ = false;
    try {
        process_ = starter_(launch_, *shared_);
    } catch (const GuardianError& error) {
        give_up_locked(error.what());
    }
}

void GuardianLink::give_up_locked(const std::string& why) {
    if (process_) {
        process_->abandon();
        process_.reset();
    }
    // Stops further starts from both protect() and key_going_down.
    failed_ = true;
    // Keeps the first reason and adds no second notice once one was handed out.
    if (!notice_given_ && notice_.empty()) {
        notice_ = notice_for(why);
    }
}

} // namespace pressiva::keyboard::guardian
