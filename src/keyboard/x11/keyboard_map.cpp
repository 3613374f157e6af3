/*
 * Searches a flat keysym table stored row by row, one row per keycode from min_keycode_ up. Reads
 * go through at(), and the searches take their end from keycode_count(), so an empty table makes
 * them all come back with nothing.
 */
#include "keyboard/x11/keyboard_map.h"

#include <X11/X.h>
#include <algorithm>
#include <utility>

namespace pressiva::keyboard::x11 {
namespace {

constexpr int UNSHIFTED_COLUMN = 0;
constexpr int SHIFTED_COLUMN = 1;

} // namespace

KeyboardMap::KeyboardMap(Keycode min_keycode, int keysyms_per_keycode, std::vector<KeySym> keysyms)
    : min_keycode_(min_keycode), keysyms_per_keycode_(std::max(keysyms_per_keycode, 0)),
      keysyms_(std::move(keysyms)) {}

Keycode KeyboardMap::keycode_count() const {
    return keysyms_per_keycode_ == 0
               ? 0
               : static_cast<Keycode>(keysyms_.size()) / static_cast<Keycode>(keysyms_per_keycode_);
}

KeySym KeyboardMap::at(Keycode keycode, int column) const {
    // A one-column mapping would otherwise yield the next keycode's keysym as the shifted one.
    if (column >= keysyms_per_keycode_) {
        return NoSymbol;
    }
    // With min_keycode_ 8 and 7 keysyms per keycode, keycode 10 in column 1 is element 2 * 7 + 1 =
    // 15.
    return keysyms_[(keycode - min_keycode_) * static_cast<Keycode>(keysyms_per_keycode_) +
                    static_cast<Keycode>(column)];
}

std::optional<KeyPosition> KeyboardMap::find(KeySym keysym) const {
    if (keysym == NoSymbol) {
        return std::nullopt;
    }
    // Columns go outside, so an unshifted match on a high keycode beats a shifted one on a low
    // keycode.
    for (const int column : {UNSHIFTED_COLUMN, SHIFTED_COLUMN}) {
        for (Keycode keycode = min_keycode_; keycode < min_keycode_ + keycode_count(); ++keycode) {
            if (at(keycode, column) == keysym) {
                return KeyPosition{keycode, column == SHIFTED_COLUMN};
            }
        }
    }
    return std::nullopt;
}

std::vector<Keycode> KeyboardMap::keycodes_with(KeySym keysym) const {
    std::vector<Keycode> keycodes;
    if (keysym == NoSymbol) {
        return keycodes;
    }
    for (Keycode keycode = min_keycode_; keycode < min_keycode_ + keycode_count(); ++keycode) {
        if (at(keycode, UNSHIFTED_COLUMN) == keysym || at(keycode, SHIFTED_COLUMN) == keysym) {
            keycodes.push_back(keycode);
        }
    }
    return keycodes;
}

std::optional<Keycode> KeyboardMap::spare_keycode() const {
    // Compares before it decrements: for keycodes 8 to 255 it starts at 256 and the body sees 255
    // down to 8.
    for (Keycode keycode = min_keycode_ + keycode_count(); keycode-- > min_keycode_;) {
        bool empty = true;
        for (int column = 0; column < keysyms_per_keycode_ && empty; ++column) {
            empty = at(keycode, column) == NoSymbol;
        }
        if (empty) {
            return keycode;
        }
    }
    return std::nullopt;
}

} // namespace pressiva::keyboard::x11
