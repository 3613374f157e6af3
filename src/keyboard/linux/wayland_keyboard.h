#pragma once

#include "keyboard/keyboard.h"
#include "keyboard/keyboard_notices.h"

#include <memory>
#include <string>

namespace pressiva::keyboard::linux_input {

class UinputInjector;
class KeyboardWatcher;

// The keyboard of a Wayland session: presses through a virtual keyboard (/dev/uinput), held
// keys from the keyboards in /dev/input. Translates key names for UinputInjector, which does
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
    void press(const std::string& name) override;
    void release(const std::string& name) override;
    bool is_pressed(const std::string& name) override;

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
