#pragma once

#include "keyboard/linux/evdev_key_codes.h"
#include "keyboard/linux/layout_names.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pressiva::keyboard::linux_input {

// A key and the modifiers to hold around it so that it types a given character.
struct KeyChord {
    EvdevCode code = 0;
    bool shift = false;
    bool altgr = false;

    friend auto operator<=>(const KeyChord&, const KeyChord&) = default;
};

// Where the characters are on one keyboard layout, compiled by libxkbcommon from its XKB names.
// Only the first layout of a list ("us,de") is used, and only the levels that Shift and AltGr
// (ISO_Level3_Shift) reach: other groups and levels need a layout switch this program does not
// drive. Immutable once built, so it may be read from several threads.
class KeyboardLayout {
public:
    // Throws KeyboardError when libxkbcommon cannot compile a keymap from `names` (an unknown
    // layout, or no XKB data installed).
    explicit KeyboardLayout(const LayoutNames& names);

    // The key that types `character` with the fewest modifiers: none, then Shift, then AltGr,
    // then both; among equals the lowest key code. Nothing when no key of the layout types it.
    std::optional<KeyChord> find(char32_t character) const;

    // Every key that types `character` on one of those levels.
    std::vector<EvdevCode> codes_with(char32_t character) const;

    // The keys that give Shift and AltGr: the left Shift and the right Alt where the layout
    // has them there. Nothing for AltGr on a layout without one ("us").
    EvdevCode shift_code() const { return shift_code_; }
    std::optional<EvdevCode> altgr_code() const { return altgr_code_; }

    // "de (nodeadkeys)": the layout as messages name it.
    const std::string& label() const { return label_; }

private:
    std::string label_;
    EvdevCode shift_code_ = 0;
    std::optional<EvdevCode> altgr_code_;
    // Every keysym the layout types, with its chords best first.
    std::map<std::uint32_t, std::vector<KeyChord>> chords_;
};

} // namespace pressiva::keyboard::linux_input
