#pragma once

#include "keyboard/global_hotkey.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pressiva::keyboard {

// A scripted hotkey registrar for tests: records what was registered, refuses the combinations
// a test names, and fires a press on a thread of its own, as a system hotkey reports one.
// Combinations are named by combination_name ("ctrl+f6"). Safe to use from several threads.
class FakeHotkeyRegistrar : public HotkeyRegistrar {
public:
    FakeHotkeyRegistrar();
    ~FakeHotkeyRegistrar() override;

    std::unique_ptr<GlobalHotkey> register_hotkey(const std::vector<KeyStroke>& combination,
                                                  HotkeyCallback on_press) override;

    // From now on, registering `name` throws HotkeyError(reason, message).
    void refuse(const std::string& name, HotkeyError::Reason reason, const std::string& message);
    // From now on, registering `name` succeeds again (the other program let it go).
    void allow(const std::string& name);

    // Every registration asked for, refused ones included, in order.
    std::vector<std::string> requests() const;
    // The combinations registered and not released yet.
    std::vector<std::string> registered() const;

    // Calls the callback of the registered hotkey `name` on a new thread and waits for it to
    // return; false when `name` is not registered.
    bool press(const std::string& name);

private:
    class Hotkey;
    struct State;
    std::shared_ptr<State> state_; // shared with the hotkeys, which may outlive the registrar
};

} // namespace pressiva::keyboard
