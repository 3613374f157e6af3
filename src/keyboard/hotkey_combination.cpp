/*
 * Sorts the strokes of a combination into modifiers and other keys. Both conversions go through
 * modifier_flag(), which folds the left, right and unsided form of a modifier into one flag. From
 * there to_hotkey_combination() insists on exactly one other key, while hotkeys_sent_by() yields
 * one hotkey for each.
 */
#include "keyboard/hotkey_combination.h"

#include "keyboard/keyboard.h"
#include "keyboard/logo_key_label.h"

#include <optional>
#include <string>

namespace pressiva::keyboard {
namespace {

// The modifier flag a stroke sets, when it is a modifier of either side.
bool* modifier_flag(HotkeyCombination& combination, const KeyStroke& stroke) {
    // A character stroke carries a filler in `named`, so the kind has to be checked before the
    // switch.
    if (stroke.kind != KeyStroke::Kind::Named) {
        return nullptr;
    }
    switch (stroke.named) {
    case NamedKey::Shift:
    case NamedKey::LeftShift:
    case NamedKey::RightShift:
        return &combination.shift;
    case NamedKey::Ctrl:
    case NamedKey::LeftCtrl:
    case NamedKey::RightCtrl:
        return &combination.ctrl;
    case NamedKey::Alt:
    case NamedKey::LeftAlt:
    case NamedKey::RightAlt:
        return &combination.alt;
    case NamedKey::Windows:
    case NamedKey::LeftWindows:
    case NamedKey::RightWindows:
        return &combination.windows;
    default:
        return nullptr;
    }
}

} // namespace

HotkeyCombination to_hotkey_combination(const std::vector<KeyStroke>& strokes) {
    HotkeyCombination combination;
    std::optional<KeyStroke> key;
    for (const KeyStroke& stroke : strokes) {
        // The order of the strokes does not matter here: "f6+ctrl" reads the same as "ctrl+f6",
        // and a modifier given twice sets its flag twice.
        if (bool* flag = modifier_flag(combination, stroke)) {
            *flag = true;
        } else if (key) {
            throw KeyboardError("a hotkey holds at most one key besides Shift, Ctrl, Alt and " +
                                std::string(logo_key_label()));
        } else {
            key = stroke;
        }
    }
    if (!key) {
        throw KeyboardError("a hotkey needs a key besides Shift, Ctrl, Alt and " +
                            std::string(logo_key_label()));
    }
    combination.key = *key;
    return combination;
}

bool types_a_character(const HotkeyCombination& hotkey) {
    if (hotkey.ctrl || hotkey.alt || hotkey.windows) {
        return false; // a command, not typing
    }
    const KeyStroke& key = hotkey.key;
    if (key.kind == KeyStroke::Kind::Character) {
        return true;
    }
    // Space is a named key although it types a character. Enter, Tab and the numpad's Enter fall
    // to the default and do not count as typing.
    switch (key.named) {
    case NamedKey::Space:
    case NamedKey::Numpad0:
    case NamedKey::Numpad1:
    case NamedKey::Numpad2:
    case NamedKey::Numpad3:
    case NamedKey::Numpad4:
    case NamedKey::Numpad5:
    case NamedKey::Numpad6:
    case NamedKey::Numpad7:
    case NamedKey::Numpad8:
    case NamedKey::Numpad9:
    case NamedKey::NumpadAdd:
    case NamedKey::NumpadSubtract:
    case NamedKey::NumpadMultiply:
    case NamedKey::NumpadDivide:
    case NamedKey::NumpadDecimal:
        return true;
    default:
        return false;
    }
}

std::vector<HotkeyCombination> hotkeys_sent_by(const std::vector<KeyStroke>& strokes) {
    std::vector<HotkeyCombination> sent;
    HotkeyCombination held; // the modifiers down so far
    for (const KeyStroke& stroke : strokes) {
        if (bool* flag = modifier_flag(held, stroke)) {
            *flag = true;
        } else {
            // A copy, since `held` keeps growing and is never cleared: "ctrl+a+shift+b" sends
            // ctrl+a and then ctrl+shift+b. Modifiers alone send nothing, and the list stays
            // empty.
            HotkeyCombination combination = held;
            combination.key = stroke;
            sent.push_back(combination);
        }
    }
    return sent;
}

} // namespace pressiva::keyboard
