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

GuardianLink::GuardianLink(GuardianLaunch launch, Starter starter)
    : launch_(std::move(launch)), starter_(std::move(starter)) {}

GuardianLink::~GuardianLink() {
    say_goodbye();
}

std::string GuardianLink::protect() {
    const std::lock_guard lock(mutex_);
    if (launch_.program.empty() || said_goodbye_) {
        return {};
    }
    if (!process_ && !failed_) {
        start_locked();
    }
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

void GuardianLink::note(const Record& record) {
    const std::lock_guard lock(mutex_);
    held_.apply(record);
    if (launch_.program.empty() || said_goodbye_) {
        return;
    }
    if (!process_) {
        // The first key goes down: this process's keys need a guardian from now on. A
        // guardian that went away later is replaced by the next protect() instead, so that
        // presses never wait for a start.
        const bool first_hold =
            record.kind == Record::Kind::KeyDown || record.kind == Record::Kind::KeycodeBound;
        if (first_hold && !started_before_ && !failed_) {
            start_locked(); // tells it everything held, this record included
        }
        return;
    }
    if (!process_->send(encode_record(record))) {
        process_->abandon();
        process_.reset();
    }
}

void GuardianLink::say_goodbye() {
    const std::lock_guard lock(mutex_);
    if (said_goodbye_) {
        return;
    }
    said_goodbye_ = true;
    if (process_) {
        process_->send(encode_record({Record::Kind::Goodbye, {}, 0}));
        process_.reset();
    }
}

void GuardianLink::start_locked() {
    started_before_ = true;
    answer_awaited_ = false;
    try {
        process_ = starter_(launch_);
    } catch (const GuardianError& error) {
        give_up_locked(error.what());
        return;
    }
    std::string catch_up;
    for (const Record& record : held_.as_records()) {
        catch_up += encode_record(record);
    }
    if (!catch_up.empty() && !process_->send(catch_up)) {
        give_up_locked("it ended as soon as it started");
    }
}

void GuardianLink::give_up_locked(const std::string& why) {
    if (process_) {
        process_->abandon();
        process_.reset();
    }
    failed_ = true;
    if (!notice_given_ && notice_.empty()) {
        notice_ = notice_for(why);
    }
}

} // namespace pressiva::keyboard::guardian
