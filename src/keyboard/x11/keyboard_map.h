#pragma once

// Free of Xlib headers (their None and Bool macros clash with other libraries), so that tests
// can use it beside GoogleTest.
#include <optional>
#include <vector>

namespace pressiva::keyboard::x11 {

using KeySym = unsigned long; // the same type as Xlib's KeySym
using Keycode = unsigned;

// Where a keysym sits on the keyboard: its key, and whether Shift must be held to reach it.
struct KeyPosition {
    Keycode keycode = 0;
    bool shifted = false;

    friend bool operator==(const KeyPosition&, const KeyPosition&) = default;
};

// A snapshot of the server's core keyboard mapping (XGetKeyboardMapping): for each keycode
// from min_keycode on, keysyms_per_keycode keysyms. Only the first two columns, group 1
// without and with Shift, are used: the other groups and levels need modifiers (AltGr, a
// group switch) that this program does not drive.
class KeyboardMap {
public:
    KeyboardMap(Keycode min_keycode, int keysyms_per_keycode, std::vector<KeySym> keysyms);

    // The key that produces `keysym`, preferring one that needs no Shift, then the lowest
    // keycode. Nothing when the mapping lacks it.
    std::optional<KeyPosition> find(KeySym keysym) const;

    // Every key that carries `keysym` with or without Shift.
    std::vector<Keycode> keycodes_with(KeySym keysym) const;

    // The highest keycode that has no keysym at all, free to be bound for a while.
    std::optional<Keycode> spare_keycode() const;

    int keysyms_per_keycode() const { return keysyms_per_keycode_; }

private:
    Keycode keycode_count() const;
    KeySym at(Keycode keycode, int column) const;

    Keycode min_keycode_;
    int keysyms_per_keycode_;
    std::vector<KeySym> keysyms_;
};

} // namespace pressiva::keyboard::x11
