#include "keyboard/linux/keyboard_layout.h"

#include "keyboard/keyboard.h"

#include <algorithm>
#include <linux/input-event-codes.h>
#include <memory>
#include <xkbcommon/xkbcommon.h>

namespace pressiva::keyboard::linux_input {
namespace {

struct ContextUnref {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapUnref {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateUnref {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using ContextPtr = std::unique_ptr<xkb_context, ContextUnref>;
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapUnref>;
using StatePtr = std::unique_ptr<xkb_state, StateUnref>;

// XKB numbers its keycodes 8 above the kernel's evdev codes.
constexpr xkb_keycode_t EVDEV_OFFSET = 8;
constexpr xkb_layout_index_t FIRST_LAYOUT = 0;
constexpr xkb_level_index_t FIRST_LEVEL = 0;
// The <LVL3> keycode (92): the rules put ISO_Level3_Shift on it in every layout so that the
// modifier has a key to live on, but no keyboard has such a key.
constexpr xkb_keycode_t LEVEL3_PLACEHOLDER_KEY = 92;

EvdevCode evdev_code(xkb_keycode_t keycode) {
    return keycode - EVDEV_OFFSET;
}

const char* or_null(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

// The key whose first level is `keysym`: `preferred` when it is one of them, else the lowest
// real key.
std::optional<xkb_keycode_t> key_with_first_level(xkb_keymap* keymap, xkb_keysym_t keysym,
                                                  EvdevCode preferred) {
    std::optional<xkb_keycode_t> found;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap); keycode <= last; ++keycode) {
        const xkb_keysym_t* syms = nullptr;
        const int count =
            xkb_keymap_key_get_syms_by_level(keymap, keycode, FIRST_LAYOUT, FIRST_LEVEL, &syms);
        if (keycode == LEVEL3_PLACEHOLDER_KEY ||
            std::find(syms, syms + std::max(count, 0), keysym) == syms + std::max(count, 0)) {
            continue;
        }
        if (evdev_code(keycode) == preferred) {
            return keycode;
        }
        if (!found) {
            found = keycode;
        }
    }
    return found;
}

// The keysym of a character itself, not of a keypad key that also types it: "*" is the
// asterisk of the main keys, as the keypad's KP_Multiply means something else to many programs.
std::uint32_t keysym_of(char32_t character) {
    return xkb_utf32_to_keysym(static_cast<std::uint32_t>(character));
}

} // namespace

KeyboardLayout::KeyboardLayout(const LayoutNames& names) : label_(layout_label(names)) {
    // The names are already decided by the caller: keep libxkbcommon from reading XKB_DEFAULT_*.
    const ContextPtr context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) {
        throw KeyboardError("Cannot read keyboard layouts: libxkbcommon failed to start.");
    }
    const xkb_rule_names rule_names{or_null(names.rules), or_null(names.model),
                                    or_null(names.layout), or_null(names.variant),
                                    or_null(names.options)};
    const KeymapPtr keymap(
        xkb_keymap_new_from_names(context.get(), &rule_names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) {
        throw KeyboardError("Cannot load the keyboard layout '" + label_ +
                            "': libxkbcommon does not know it, or the XKB data (package "
                            "xkb-data) is missing. Set XKB_DEFAULT_LAYOUT to the layout the "
                            "desktop uses, for example XKB_DEFAULT_LAYOUT=de.");
    }
    xkb_keymap* map = keymap.get();

    const auto shift = key_with_first_level(map, XKB_KEY_Shift_L, KEY_LEFTSHIFT);
    if (!shift) {
        throw KeyboardError("The keyboard layout '" + label_ + "' has no Shift key.");
    }
    shift_code_ = evdev_code(*shift);
    const auto altgr = key_with_first_level(map, XKB_KEY_ISO_Level3_Shift, KEY_RIGHTALT);
    if (altgr) {
        altgr_code_ = evdev_code(*altgr);
    }

    // Hold the modifiers in the state machine the compositor runs and see what each key types:
    // this follows the layout's own key types instead of guessing which level needs what.
    const KeyChord modifier_sets[] = {
        {0, false, false}, {0, true, false}, {0, false, true}, {0, true, true}};
    const xkb_keycode_t last = xkb_keymap_max_keycode(map);
    for (const KeyChord& modifiers : modifier_sets) {
        if (modifiers.altgr && !altgr) {
            continue;
        }
        const StatePtr state(xkb_state_new(map));
        if (!state) {
            throw KeyboardError("Cannot read the keyboard layout '" + label_ + "'.");
        }
        if (modifiers.shift) {
            xkb_state_update_key(state.get(), *shift, XKB_KEY_DOWN);
        }
        if (modifiers.altgr) {
            xkb_state_update_key(state.get(), *altgr, XKB_KEY_DOWN);
        }
        for (xkb_keycode_t keycode = xkb_keymap_min_keycode(map); keycode <= last; ++keycode) {
            if (keycode <= EVDEV_OFFSET || evdev_code(keycode) > LAST_KEYBOARD_CODE) {
                continue; // not a key the virtual keyboard can press
            }
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_state_key_get_syms(state.get(), keycode, &syms);
            if (count != 1) {
                continue; // nothing, or several keysyms: no single character
            }
            KeyChord chord = modifiers;
            chord.code = evdev_code(keycode);
            std::vector<KeyChord>& chords = chords_[syms[0]];
            if (std::find(chords.begin(), chords.end(), chord) == chords.end()) {
                chords.push_back(chord);
            }
        }
    }
}

std::optional<KeyChord> KeyboardLayout::find(char32_t character) const {
    const auto found = chords_.find(keysym_of(character));
    if (found == chords_.end()) {
        return std::nullopt;
    }
    return found->second.front();
}

std::vector<EvdevCode> KeyboardLayout::codes_with(char32_t character) const {
    std::vector<EvdevCode> codes;
    if (const auto found = chords_.find(keysym_of(character)); found != chords_.end()) {
        for (const KeyChord& chord : found->second) {
            if (std::find(codes.begin(), codes.end(), chord.code) == codes.end()) {
                codes.push_back(chord.code);
            }
        }
    }
    return codes;
}

} // namespace pressiva::keyboard::linux_input
