/*
 * Keeps hotkey registrations in memory and fires them by name on request. Registering records the
 * request, then either throws the refusal set for that name or adds a live entry, which stays
 * until the returned handle is destroyed. The registrar and its handles share one mutex-guarded
 * state, so a handle may outlive the registrar.
 */
#include "keyboard/fake/fake_hotkey_registrar.h"

#include <thread>
#include <utility>

namespace pressiva::keyboard {

struct FakeHotkeyRegistrar::State {
    struct Refusal {
        HotkeyError::Reason reason;
        std::string message;
    };
    struct Live {
        std::string name;
        // Shared so that press() can keep the callback alive while it runs, even if its handle is
        // destroyed meanwhile.
        std::shared_ptr<HotkeyCallback> on_press;
    };

    mutable std::mutex mutex;
    std::vector<std::string> requests;
    std::map<std::string, Refusal> refusals;
    std::map<std::size_t, Live> live; // by registration id
    std::size_t next_id = 0;
};

class FakeHotkeyRegistrar::Hotkey : public GlobalHotkey {
public:
    Hotkey(std::shared_ptr<State> state, std::size_t id) : state_(std::move(state)), id_(id) {}
    ~Hotkey() override {
        const std::lock_guard lock(state_->mutex);
        state_->live.erase(id_);
    }

private:
    std::shared_ptr<State> state_;
    std::size_t id_;
};

FakeHotkeyRegistrar::FakeHotkeyRegistrar() : state_(std::make_shared<State>()) {}

FakeHotkeyRegistrar::~FakeHotkeyRegistrar() = default;

std::unique_ptr<GlobalHotkey>
FakeHotkeyRegistrar::register_hotkey(const std::vector<KeyStroke>& combination,
                                     HotkeyCallback on_press) {
    const std::string name = combination_name(combination);
    const std::lock_guard lock(state_->mutex);
    // Recorded before the refusal check, so requests() lists refused attempts too.
    state_->requests.push_back(name);
    if (const auto refusal = state_->refusals.find(name); refusal != state_->refusals.end()) {
        throw HotkeyError(refusal->second.reason, refusal->second.message);
    }
    // Ids are not reused: with one name registered twice as 0 and 1, destroying the first handle
    // erases only entry 0.
    const std::size_t id = state_->next_id++;
    state_->live[id] = {name, std::make_shared<HotkeyCallback>(std::move(on_press))};
    return std::make_unique<Hotkey>(state_, id);
}

void FakeHotkeyRegistrar::refuse(const std::string& name, HotkeyError::Reason reason,
                                 const std::string& message) {
    const std::lock_guard lock(state_->mutex);
    state_->refusals[name] = {reason, message};
}

void FakeHotkeyRegistrar::allow(const std::string& name) {
    const std::lock_guard lock(state_->mutex);
    state_->refusals.erase(name);
}

std::vector<std::string> FakeHotkeyRegistrar::requests() const {
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<std::string> FakeHotkeyRegistrar::registered() const {
    const std::lock_guard lock(state_->mutex);
    std::vector<std::string> names;
    for (const auto& [id, live] : state_->live) {
        names.push_back(live.name);
    }
    return names;
}

bool FakeHotkeyRegistrar::press(const std::string& name) {
    std::shared_ptr<HotkeyCallback> on_press;
    {
        const std::lock_guard lock(state_->mutex);
        for (const auto& [id, live] : state_->live) {
            if (live.name == name) {
                // The search goes on by ascending id, so among duplicates the latest registration
                // wins.
                on_press = live.on_press;
            }
        }
    }
    if (!on_press) {
        return false;
    }
    // Called with the mutex released, so the callback may itself register or destroy hotkeys
    // without deadlock. It must not throw, since an exception leaving a thread ends the program.
    std::thread hotkey_thread([&] { (*on_press)(); });
    hotkey_thread.join();
    return true;
}

} // namespace pressiva::keyboard
