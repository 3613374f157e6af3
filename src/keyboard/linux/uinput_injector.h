#pragma once

#include "keyboard/key_names.h"
#include "keyboard/linux/held_keys.h"
#include "keyboard/linux/key_event_sink.h"
#include "keyboard/linux/keyboard_layout.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace pressiva::keyboard::linux_input {

// Presses and releases keys through a virtual keyboard and reads their held state from the
// real keyboards. Named keys are key positions; a character is pressed on the key, and with
// the Shift and AltGr, that type it on `layout`. Safe to call from several threads.
class UinputInjector {
public:
    using SinkFactory = std::function<std::unique_ptr<KeyEventSink>()>;

    // How long the presses of a new device wait for the desktop to be able to take them, at
    // most: udev and the compositor take a fraction of a second even on a loaded machine.
    // Without them, or when they are stuck, the presses go out after this with a warning.
    static constexpr std::chrono::seconds READY_TIMEOUT{3};

    // `make_sink` creates the device at get_ready or the first press (and again after it
    // failed); `held_keys` answers is_pressed.
    UinputInjector(std::shared_ptr<const KeyboardLayout> layout, SinkFactory make_sink,
                   std::shared_ptr<const HeldKeys> held_keys);
    // Releases whatever is still held through this injector, then the device goes.
    ~UinputInjector();

    UinputInjector(const UinputInjector&) = delete;
    UinputInjector& operator=(const UinputInjector&) = delete;

    // Makes the device when there is none yet, and waits until its events can reach the
    // desktop, at most READY_TIMEOUT or until `cancel` is stopped. Empty when they can (or when
    // that was settled before, or the wait was cancelled: the next press waits again);
    // otherwise the warning for the log. Throws KeyboardError when the device cannot be made.
    std::string get_ready(std::stop_token cancel);
    // Key-down events of the strokes in order, once the device is ready as get_ready makes it.
    // When one fails, those already down are released and the error is thrown on.
    void press(const std::vector<KeyStroke>& strokes);
    // Key-up events of the strokes in reverse order, of those pressed through here.
    void release(const std::vector<KeyStroke>& strokes);
    // Whether every stroke's key is down on some keyboard; a character that no key of the
    // layout types is never held.
    bool is_pressed(const std::vector<KeyStroke>& strokes) const;

private:
    // A chord this injector pressed and has not released as often.
    struct HeldChord {
        int presses = 0;
    };

    KeyChord chord_for(const KeyStroke& stroke) const;
    // The device, made and waited for as get_ready says; the warning, if any, in `warning`.
    KeyEventSink& ready_sink(std::stop_token cancel, std::string* warning = nullptr);
    void press_stroke(const KeyStroke& stroke);
    void release_stroke(const KeyStroke& stroke);
    // The modifiers of `chord` and then its key, in the order they go down.
    std::vector<EvdevCode> codes_down_in_order(const KeyChord& chord) const;

    std::shared_ptr<const KeyboardLayout> layout_;
    SinkFactory make_sink_;
    std::shared_ptr<const HeldKeys> held_keys_;

    std::mutex mutex_;
    std::unique_ptr<KeyEventSink> sink_; // made by get_ready or at the first press
    bool sink_settled_ = false;          // waited for since it was made
    std::map<KeyChord, HeldChord> held_;
};

} // namespace pressiva::keyboard::linux_input
