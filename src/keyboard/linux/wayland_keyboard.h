#pragma once

#include "keyboard/keyboard.h"
#include "keyboard/keyboard_notices.h"

#include <memory>
#include <string>

namespace pressiva::keyboard::linux_input {

class UinputInjector;
class KeyboardWatcher;

// The keyboard of a Wayland session: presses through a virtual keyboard (/dev/uinput), held
// keys from the keyboards in /dev/input. Hands the combinations to UinputInjector, which does
// the work.
class WaylandKeyboard final : public Keyboard, public KeyboardNotices {
public:
    // `watcher` may be null: then no key is ever seen held.
    WaylandKeyboard(std::unique_ptr<KeyboardWatcher> watcher,
                    std::unique_ptr<UinputInjector> injector);
    // A keyboard that cannot work here, for `reason`.
    explicit WaylandKeyboard(std::string unavailable_reason);
    ~WaylandKeyboard() override;

    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    bool is_available() const override;
    std::string unavailable_reason() const override;
    // Makes the virtual keyboard and waits until the desktop has set it up.
    std::string get_ready(std::stop_token cancel) override;
    // Held keys are kept current by the watcher's own thread, so is_pressed only reads memory:
    // the engine polls it rather than getting a watcher of its own.
    void press(const KeyCombination& keys) override;
    void release(const KeyCombination& keys) override;
    bool is_pressed(const KeyCombination& keys) override;

    std::string stop_key_notice() const override;

private:
    UinputInjector& injector() const;

    // Declared first so that it goes last: the injector, which lets go of the keys it still
    // holds when it goes, reads held keys through it.
    std::unique_ptr<KeyboardWatcher> watcher_;
    std::unique_ptr<UinputInjector> injector_; // null when unavailable
    std::string unavailable_reason_;
};

} // namespace pressiva::keyboard::linux_input
