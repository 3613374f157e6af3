#include "keyboard/x11/key_injector.h"

#include "keyboard/keyboard.h"
#include "keyboard/x11/keysyms.h"
#include "keyboard/x11/server_keymap.h"
#include "unicode/unicode_text.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <array>
#include <exception>
#include <poll.h>
#include <string>

namespace pressiva::keyboard::x11 {
namespace {

constexpr unsigned long NO_DELAY_MS = 0;
constexpr int KEYMAP_BYTES = 32; // XQueryKeymap: one bit per keycode 0..255

std::string stroke_label(const KeyStroke& stroke) {
    return stroke.kind == KeyStroke::Kind::Named ? std::string(key_name(stroke.named))
                                                 : unicode::encode_utf8(stroke.character);
}

bool bit_is_set(const char* key_bits, Keycode keycode) {
    return keycode < KEYMAP_BYTES * 8 &&
           (static_cast<unsigned char>(key_bits[keycode / 8]) >> (keycode % 8) & 1) != 0;
}

// Whether the server has closed the connection, without reading from it.
bool closed_by_server(Display* display) {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace

KeyInjector::Turn::Turn(KeyInjector& injector) : injector_(injector) {
    injector_.mutex_.lock();
    injector_.turn_holder_ = std::this_thread::get_id();
}

KeyInjector::Turn::~Turn() {
    injector_.turn_holder_ = std::thread::id();
    injector_.mutex_.unlock();
}

KeyInjector::KeyInjector(DisplayPtr display, guardian::GuardianLaunch guardian)
    : display_(std::move(display)), xkb_event_type_(select_keymap_changes(display_.get())),
      guardian_(std::move(guardian)) {}

KeyInjector::~KeyInjector() {
    const Turn turn(*this);
    release_all_held();
    guardian_.say_goodbye();
}

void KeyInjector::release_all_for_good() {
    if (turn_holder_.load() == std::this_thread::get_id()) {
        // exit() from within this thread's own call on the connection: Xlib ends the process so
        // when the connection breaks, and nothing can be sent on it any more. No goodbye: the
        // guardian, which has a connection of its own, lets go of the keys still held if the X
        // server is still there.
        let_go_for_good_ = true;
        return;
    }
    const Turn turn(*this);
    let_go_for_good_ = true;
    // Once the server is gone (the session ended) nothing is held any more; when its end shows
    // on the connection already, the connection is left alone, or Xlib would report it broken
    // and call exit() again from within the process's ending.
    if (!held_.empty() && !closed_by_server(display_.get())) {
        release_all_held();
    }
    guardian_.say_goodbye();
}

void KeyInjector::release_all_held() {
    while (!held_.empty()) {
        held_.begin()->second.presses = 1;
        release_held(held_.begin());
    }
    sync();
}

void KeyInjector::press(const std::vector<KeyStroke>& strokes) {
    const Turn turn(*this);
    if (let_go_for_good_) {
        return;
    }
    std::size_t pressed = 0;
    try {
        for (; pressed < strokes.size(); ++pressed) {
            press_stroke(strokes[pressed]);
        }
    } catch (...) {
        // Leave no modifier stuck down when a later key of a combination cannot be pressed.
        while (pressed-- > 0) {
            release_stroke(strokes[pressed]);
        }
        sync();
        throw;
    }
    // Sent, not waited for: the hold is timed from here, and the server's answer would only
    // lengthen the press by a round trip. The key-up follows on the same connection, so the
    // server still sees them in order.
    XFlush(display_.get());
}

void KeyInjector::release(const std::vector<KeyStroke>& strokes) {
    const Turn turn(*this);
    if (let_go_for_good_) {
        return; // everything was released then
    }
    for (auto stroke = strokes.rbegin(); stroke != strokes.rend(); ++stroke) {
        release_stroke(*stroke);
    }
    sync();
}

bool KeyInjector::is_pressed(const std::vector<KeyStroke>& strokes) {
    const Turn turn(*this);
    std::array<char, KEYMAP_BYTES> key_bits{};
    XQueryKeymap(display_.get(), key_bits.data());
    for (const KeyStroke& stroke : strokes) {
        if (!stroke_is_held(stroke, key_bits.data())) {
            return false;
        }
    }
    return true;
}

void KeyInjector::press_stroke(const KeyStroke& stroke) {
    const std::vector<KeySym> candidates = keysyms_to_press(stroke);
    const KeySym identity = candidates.front();
    if (const auto held = held_.find(identity); held != held_.end()) {
        if (held->second.shift_keycode != 0) {
            send_key(held->second.shift_keycode, true);
        }
        send_key(held->second.keycode, true);
        ++held->second.presses;
        return;
    }

    HeldKey key;
    const KeyboardMap& map = keyboard_map();
    std::optional<KeyPosition> position;
    for (const KeySym keysym : candidates) {
        if ((position = map.find(keysym))) {
            break;
        }
    }
    if (position) {
        key.keycode = position->keycode;
        // A named key is a physical key: the numpad's 0 is the key with KP_Insert and KP_0,
        // pressed as it is. A character on the shifted level needs Shift to come out.
        if (position->shifted && stroke.kind == KeyStroke::Kind::Character) {
            const std::optional<KeyPosition> shift = map.find(XK_Shift_L);
            if (!shift || shift->shifted) {
                throw KeyboardError("Cannot press '" + stroke_label(stroke) +
                                    "': it needs Shift, and the keyboard map has no Shift key.");
            }
            key.shift_keycode = shift->keycode;
        }
    } else {
        key.keycode = bind_to_spare_keycode(identity, stroke);
        key.on_spare_keycode = true;
    }

    if (key.shift_keycode != 0) {
        send_key(key.shift_keycode, true);
    }
    send_key(key.keycode, true);
    key.presses = 1;
    held_.emplace(identity, key);
}

void KeyInjector::release_stroke(const KeyStroke& stroke) {
    const std::vector<KeySym> candidates = keysyms_to_press(stroke);
    if (const auto held = held_.find(candidates.front()); held != held_.end()) {
        release_held(held);
        return;
    }
    // Not pressed through here (or already released): let go of the key as the map has it, so
    // that a key left down by someone else can still be released by name.
    const KeyboardMap& map = keyboard_map();
    for (const KeySym keysym : candidates) {
        if (const std::optional<KeyPosition> position = map.find(keysym)) {
            send_key(position->keycode, false);
            return;
        }
    }
}

void KeyInjector::release_held(std::map<KeySym, HeldKey>::iterator held) {
    const HeldKey key = held->second;
    send_key(key.keycode, false);
    if (key.shift_keycode != 0) {
        send_key(key.shift_keycode, false);
    }
    if (--held->second.presses > 0) {
        return;
    }
    held_.erase(held);
    if (key.on_spare_keycode) {
        empty_keycode(key.keycode);
    }
}

bool KeyInjector::stroke_is_held(const KeyStroke& stroke, const char* key_bits) {
    const KeyboardMap& map = keyboard_map();
    for (const KeySym keysym : keysyms_held_as(stroke)) {
        if (const auto held = held_.find(keysym);
            held != held_.end() && bit_is_set(key_bits, held->second.keycode)) {
            return true;
        }
        for (const Keycode keycode : map.keycodes_with(keysym)) {
            if (bit_is_set(key_bits, keycode)) {
                return true;
            }
        }
    }
    return false;
}

const KeyboardMap& KeyInjector::keyboard_map() {
    Display* display = display_.get();
    // Only keymap changes are selected on this connection. Draining them here also keeps the
    // queue from growing during a long run.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (is_keymap_change(event, xkb_event_type_)) {
            map_.reset();
        }
    }
    if (!map_) {
        map_ = fetch_keyboard_map(display);
    }
    return *map_;
}

Keycode KeyInjector::bind_to_spare_keycode(KeySym keysym, const KeyStroke& stroke) {
    const std::optional<Keycode> spare = keyboard_map().spare_keycode();
    if (!spare) {
        throw KeyboardError("Cannot press '" + stroke_label(stroke) +
                            "': it is not on the keyboard map, and every keycode is in use, so "
                            "there is none free to bind it to.");
    }
    // The same keysym on both levels, so that a Shift the user holds does not change it.
    std::array<KeySym, 2> row{keysym, keysym};
    guardian_.keycode_binding(*spare, static_cast<std::uint32_t>(keysym));
    XChangeKeyboardMapping(display_.get(), static_cast<int>(*spare), static_cast<int>(row.size()),
                           row.data(), 1);
    // In force on the server before the key event is even sent; clients receive the
    // MappingNotify ahead of the key event.
    XSync(display_.get(), False);
    map_.reset();
    return *spare;
}

void KeyInjector::empty_keycode(Keycode keycode) {
    std::array<KeySym, 2> row{NoSymbol, NoSymbol};
    XChangeKeyboardMapping(display_.get(), static_cast<int>(keycode), static_cast<int>(row.size()),
                           row.data(), 1);
    sync();
    guardian_.keycode_emptied(keycode);
    map_.reset();
}

void KeyInjector::send_key(Keycode keycode, bool down) {
    if (down) {
        // Known to the guardian before the server can see it down.
        guardian_.key_going_down({keycode, 0, 0});
    } else {
        released_unsynced_.push_back(keycode);
    }
    XTestFakeKeyEvent(display_.get(), keycode, down ? True : False, NO_DELAY_MS);
}

void KeyInjector::sync() {
    XSync(display_.get(), False);
    // Only now is each key-up sure to reach the server even if this process dies.
    for (const Keycode keycode : released_unsynced_) {
        guardian_.key_gone_up({keycode, 0, 0});
    }
    released_unsynced_.clear();
}

} // namespace pressiva::keyboard::x11
