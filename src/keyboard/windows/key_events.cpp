/*
 * Translates key strokes into SendInput events and into the virtual keys to poll for a held
 * combination. A named key maps to one virtual key; a character is looked up on the given layout,
 * which yields a key plus modifiers, and falls back to Unicode text events when sending. Key ups
 * are built by reversing the key downs, so both directions share one translation. Polling has no
 * such fallback and throws instead.
 */
#include "keyboard/windows/key_events.h"

#include "keyboard/keyboard.h"
#include "keyboard/windows/virtual_keys.h"

#include <algorithm>
#include <optional>
#include <string>

namespace pressiva::keyboard::win32 {
namespace {

// The shift-state bits in the high byte of VkKeyScanEx's result.
constexpr int SHIFT_STATE_SHIFT = 0x1;
constexpr int SHIFT_STATE_CTRL = 0x2;
constexpr int SHIFT_STATE_ALT = 0x4;
constexpr char32_t LAST_BMP_CHARACTER = 0xFFFF;
constexpr char32_t FIRST_SUPPLEMENTARY_CHARACTER = 0x10000;

// The key and the modifiers that type a character on a layout.
struct CharacterKey {
    VirtualKey key;
    std::vector<VirtualKey> modifiers;
};

std::optional<CharacterKey> character_key(char32_t character, HKL layout) {
    if (character > LAST_BMP_CHARACTER) {
        return std::nullopt; // VkKeyScanEx takes one UTF-16 code unit
    }
    // The low byte of the result is the virtual key and the high byte the shift state: on a US
    // layout '!' gives 0x0131, key 0x31 with Shift.
    const SHORT scan = VkKeyScanExW(static_cast<WCHAR>(character), layout);
    const int virtual_code = LOBYTE(scan);
    const int shift_state = HIBYTE(scan);
    // Both bytes are 0xFF when no key types the character.
    if (scan == -1 || virtual_code == 0xFF) {
        return std::nullopt;
    }
    // Marked as not extended and to be sent by scan code, like the plain keys of the named key
    // table.
    CharacterKey result{{static_cast<WORD>(virtual_code), false, true}, {}};
    if (shift_state & SHIFT_STATE_SHIFT) {
        result.modifiers.push_back(SHIFT_MODIFIER);
    }
    // An AltGr character reports Ctrl and Alt together, so both are pushed, Ctrl first.
    if (shift_state & SHIFT_STATE_CTRL) {
        result.modifiers.push_back(CTRL_MODIFIER);
    }
    if (shift_state & SHIFT_STATE_ALT) {
        result.modifiers.push_back(ALT_MODIFIER);
    }
    return result;
}

std::wstring utf16_units(char32_t character) {
    if (character < FIRST_SUPPLEMENTARY_CHARACTER) {
        return std::wstring(1, static_cast<wchar_t>(character));
    }
    // For 0x1F600 the offset is 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
    const char32_t offset = character - FIRST_SUPPLEMENTARY_CHARACTER;
    return {static_cast<wchar_t>(0xD800 + (offset >> 10)),
            static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

INPUT layout_key_input(const VirtualKey& key, HKL layout, bool key_up) {
    // The _EX mapping keeps an E0 or E1 prefix in the high byte, which key_input needs to set the
    // extended flag and to recognise Pause. It returns 0 for a key without a scan code.
    return key_input(key, MapVirtualKeyExW(key.code, MAPVK_VK_TO_VSC_EX, layout), key_up);
}

// The key-down events of one stroke, in the order they go out.
std::vector<INPUT> stroke_down_events(const KeyStroke& stroke, HKL layout) {
    std::vector<INPUT> events;
    if (stroke.kind == KeyStroke::Kind::Named) {
        events.push_back(layout_key_input(virtual_key(stroke.named), layout, false));
        return events;
    }
    if (const std::optional<CharacterKey> typed = character_key(stroke.character, layout)) {
        // Modifiers must go down before the key, or the key would type its unshifted character.
        for (const VirtualKey& modifier : typed->modifiers) {
            events.push_back(layout_key_input(modifier, layout, false));
        }
        events.push_back(layout_key_input(typed->key, layout, false));
        return events;
    }
    for (const wchar_t unit : utf16_units(stroke.character)) {
        events.push_back(unicode_input(unit, false));
    }
    return events;
}

} // namespace

std::vector<INPUT> reversed_as_key_ups(const std::vector<INPUT>& down_events) {
    std::vector<INPUT> up_events(down_events.rbegin(), down_events.rend());
    for (INPUT& event : up_events) {
        // Adds to the flags rather than replacing them, so the scan code, extended and Unicode
        // flags still match those of the key down. Shift down, 1 down becomes 1 up, Shift up.
        event.ki.dwFlags |= KEYEVENTF_KEYUP;
    }
    return up_events;
}

std::vector<INPUT> key_down_events(const std::vector<KeyStroke>& strokes, HKL layout) {
    std::vector<INPUT> events;
    for (const KeyStroke& stroke : strokes) {
        const std::vector<INPUT> stroke_events = stroke_down_events(stroke, layout);
        events.insert(events.end(), stroke_events.begin(), stroke_events.end());
    }
    return events;
}

std::vector<INPUT> key_up_events(const std::vector<KeyStroke>& strokes, HKL layout) {
    // Looks the characters up again, so `layout` must be the one used for pressing; under another
    // layout the ups could name different keys. With the sent events at hand, reversed_as_key_ups
    // avoids the lookup.
    return reversed_as_key_ups(key_down_events(strokes, layout));
}

// Gives one virtual key per stroke, in the order of the strokes; no strokes give an empty list.
std::vector<int> held_state_keys(const std::vector<KeyStroke>& strokes, HKL layout,
                                 std::string_view name) {
    std::vector<int> keys;
    for (const KeyStroke& stroke : strokes) {
        if (stroke.kind == KeyStroke::Kind::Named) {
            keys.push_back(virtual_key(stroke.named).code);
            continue;
        }
        const std::optional<CharacterKey> typed = character_key(stroke.character, layout);
        if (!typed) {
            throw KeyboardError("The key '" + std::string(name) +
                                "' is not on the current keyboard layout, so Pressiva cannot "
                                "tell whether it is held. Choose a key of your keyboard, for "
                                "example 'f12'.");
        }
        keys.push_back(typed->key.code);
    }
    return keys;
}

} // namespace pressiva::keyboard::win32
