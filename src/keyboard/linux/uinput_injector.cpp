#include "keyboard/linux/uinput_injector.h"

#include "keyboard/keyboard.h"

#include <exception>
#include <string>
#include <utility>

namespace pressiva::keyboard::linux_input {

UinputInjector::UinputInjector(std::shared_ptr<const KeyboardLayout> layout, SinkFactory make_sink,
                               std::shared_ptr<const HeldKeys> held_keys)
    : layout_(std::move(layout)), make_sink_(std::move(make_sink)),
      held_keys_(std::move(held_keys)) {}

UinputInjector::~UinputInjector() {
    const std::lock_guard lock(mutex_);
    if (!sink_) {
        return;
    }
    for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
        const std::vector<EvdevCode> codes = codes_down_in_order(held->first);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
            try {
                sink_->send_key(*code, false);
            } catch (const KeyboardError&) {
                // The device goes next, and the kernel lets go of its keys with it.
            }
        }
    }
}

void UinputInjector::press(const std::vector<KeyStroke>& strokes) {
    const std::lock_guard lock(mutex_);
    std::size_t pressed = 0;
    try {
        for (; pressed < strokes.size(); ++pressed) {
            press_stroke(strokes[pressed]);
        }
    } catch (...) {
        // Leave no modifier stuck down when a later key of a combination cannot be pressed.
        while (pressed-- > 0) {
            try {
                release_stroke(strokes[pressed]);
            } catch (const KeyboardError&) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
}

void UinputInjector::release(const std::vector<KeyStroke>& strokes) {
    const std::lock_guard lock(mutex_);
    std::exception_ptr first_failure;
    for (auto stroke = strokes.rbegin(); stroke != strokes.rend(); ++stroke) {
        try {
            release_stroke(*stroke);
        } catch (const KeyboardError&) {
            // Still try to let go of the others.
            if (!first_failure) {
                first_failure = std::current_exception();
            }
        }
    }
    if (first_failure) {
        std::rethrow_exception(first_failure);
    }
}

bool UinputInjector::is_pressed(const std::vector<KeyStroke>& strokes) const {
    for (const KeyStroke& stroke : strokes) {
        const std::vector<EvdevCode> codes = stroke.kind == KeyStroke::Kind::Named
                                                 ? evdev_codes_held_as(stroke.named)
                                                 : layout_->codes_with(stroke.character);
        if (codes.empty() || !held_keys_->any_down(codes)) {
            return false;
        }
    }
    return true;
}

KeyChord UinputInjector::chord_for(const KeyStroke& stroke) const {
    if (stroke.kind == KeyStroke::Kind::Named) {
        return KeyChord{evdev_code_to_press(stroke.named), false, false};
    }
    if (const std::optional<KeyChord> chord = layout_->find(stroke.character)) {
        return *chord;
    }
    // Typing something else in its place (a keysym bound to a spare key, a compose sequence)
    // would depend on the compositor; better to say so than to press a wrong key.
    throw KeyboardError("Cannot press '" + combination_name({stroke}) +
                        "': no key of the keyboard " + "layout '" + layout_->label() +
                        "' types it.");
}

std::string UinputInjector::get_ready(std::stop_token cancel) {
    const std::lock_guard lock(mutex_);
    std::string warning;
    ready_sink(std::move(cancel), &warning);
    return warning;
}

KeyEventSink& UinputInjector::ready_sink(std::stop_token cancel, std::string* warning) {
    if (!sink_) {
        sink_ = make_sink_();
        sink_settled_ = false;
    }
    if (!sink_settled_) {
        const DeviceSetup setup = sink_->wait_until_deliverable(
            std::chrono::steady_clock::now() + READY_TIMEOUT, std::move(cancel));
        if (setup == DeviceSetup::cancelled) {
            // Waited for again before the next press; what the desktop did meanwhile is known
            // at once then.
            return *sink_;
        }
        // Settled once either way: a device that the desktop never confirms keeps pressing,
        // with one warning rather than a wait before every run.
        sink_settled_ = true;
        if (setup == DeviceSetup::timed_out && warning != nullptr) {
            *warning = "The desktop had not taken the virtual keyboard " +
                       std::to_string(READY_TIMEOUT.count()) +
                       " s after it was made: the first presses may be lost.";
        }
    }
    return *sink_;
}

std::vector<EvdevCode> UinputInjector::codes_down_in_order(const KeyChord& chord) const {
    std::vector<EvdevCode> codes;
    if (chord.shift) {
        codes.push_back(layout_->shift_code());
    }
    if (chord.altgr) {
        codes.push_back(layout_->altgr_code().value_or(0));
    }
    codes.push_back(chord.code);
    return codes;
}

void UinputInjector::press_stroke(const KeyStroke& stroke) {
    const KeyChord chord = chord_for(stroke);
    KeyEventSink& device = ready_sink({});
    const std::vector<EvdevCode> codes = codes_down_in_order(chord);
    std::size_t down = 0;
    try {
        for (; down < codes.size(); ++down) {
            device.send_key(codes[down], true);
        }
    } catch (...) {
        while (down-- > 0) {
            try {
                device.send_key(codes[down], false);
            } catch (const KeyboardError&) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
    ++held_[chord].presses;
}

void UinputInjector::release_stroke(const KeyStroke& stroke) {
    if (!sink_) {
        return; // nothing was ever pressed
    }
    KeyChord chord;
    try {
        chord = chord_for(stroke);
    } catch (const KeyboardError&) {
        return; // a key that cannot be pressed is not down either
    }
    const auto held = held_.find(chord);
    if (held == held_.end()) {
        return; // the device's keys are its own: what it did not press is not down on it
    }
    if (--held->second.presses == 0) {
        held_.erase(held);
    }
    const std::vector<EvdevCode> codes = codes_down_in_order(chord);
    std::exception_ptr first_failure;
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        try {
            sink_->send_key(*code, false);
        } catch (const KeyboardError&) {
            if (!first_failure) {
                first_failure = std::current_exception();
            }
        }
    }
    if (first_failure) {
        std::rethrow_exception(first_failure);
    }
}

} // namespace pressiva::keyboard::linux_input
