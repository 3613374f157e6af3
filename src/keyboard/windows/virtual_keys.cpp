/*
 * Maps named keys to Windows virtual keys and fills in the INPUT records that SendInput takes.
 * virtual_key computes function keys and numpad digits from their position and finds the others in
 * a table, which also records whether a key is extended and whether it goes out by scan code.
 * key_input combines that record with the scan code the caller got from the layout; unicode_input
 * bypasses keys and carries one UTF-16 unit. Nothing here sends events or keeps state.
 */
#include "keyboard/windows/virtual_keys.h"

#include <array>

namespace pressiva::keyboard::win32 {
namespace {

constexpr UINT SCAN_CODE_MASK = 0xFF;
constexpr UINT EXTENDED_PREFIX = 0xE0;
// Only Pause has it; a single SendInput event cannot carry its three-byte sequence.
constexpr UINT PAUSE_PREFIX = 0xE1;

// The two flags after the code are `extended` and `by_scan_code`, in that order.
constexpr VirtualKey plain(WORD code) {
    return {code, false, true};
}
constexpr VirtualKey extended(WORD code) {
    return {code, true, true};
}
// For keys that must be sent by virtual key, because their scan code alone does not settle which
// key Windows reports.
constexpr VirtualKey by_code(WORD code, bool is_extended = false) {
    return {code, is_extended, false};
}

// Relies on the NamedKey enumerators following one another as the virtual codes do: F5 is four
// after F1, so 0x70 + 4 gives 0x74, VK_F5.
WORD offset_code(WORD first, NamedKey key, NamedKey first_key) {
    return static_cast<WORD>(first + (static_cast<int>(key) - static_cast<int>(first_key)));
}

// A row pairs a named key with how to send it. Several names may share one virtual key, as Windows
// and LeftWindows do with VK_LWIN.
struct KeyEntry {
    NamedKey key;
    VirtualKey virtual_key;
};

// The named keys other than the function keys and the numpad digits, which follow VK_F1 and
// VK_NUMPAD0 in order.
constexpr std::array KEY_TABLE = std::to_array<KeyEntry>({
    {NamedKey::Space, plain(VK_SPACE)},
    {NamedKey::Enter, plain(VK_RETURN)},
    {NamedKey::Tab, plain(VK_TAB)},
    {NamedKey::Escape, plain(VK_ESCAPE)},
    {NamedKey::Backspace, plain(VK_BACK)},
    {NamedKey::Delete, extended(VK_DELETE)},
    {NamedKey::Insert, extended(VK_INSERT)},
    {NamedKey::Home, extended(VK_HOME)},
    {NamedKey::End, extended(VK_END)},
    {NamedKey::PageUp, extended(VK_PRIOR)},
    {NamedKey::PageDown, extended(VK_NEXT)},
    {NamedKey::Up, extended(VK_UP)},
    {NamedKey::Down, extended(VK_DOWN)},
    {NamedKey::Left, extended(VK_LEFT)},
    {NamedKey::Right, extended(VK_RIGHT)},
    {NamedKey::Shift, plain(VK_SHIFT)},
    {NamedKey::LeftShift, plain(VK_LSHIFT)},
    {NamedKey::RightShift, plain(VK_RSHIFT)}, // 0x36, no prefix
    {NamedKey::Ctrl, plain(VK_CONTROL)},
    {NamedKey::LeftCtrl, plain(VK_LCONTROL)},
    {NamedKey::RightCtrl, extended(VK_RCONTROL)},
    {NamedKey::Alt, plain(VK_MENU)},
    {NamedKey::LeftAlt, plain(VK_LMENU)},
    {NamedKey::RightAlt, extended(VK_RMENU)},
    {NamedKey::Windows, extended(VK_LWIN)},
    {NamedKey::LeftWindows, extended(VK_LWIN)},
    {NamedKey::RightWindows, extended(VK_RWIN)},
    {NamedKey::CapsLock, plain(VK_CAPITAL)},
    {NamedKey::NumLock, by_code(VK_NUMLOCK, true)},
    {NamedKey::ScrollLock, plain(VK_SCROLL)},
    {NamedKey::PrintScreen, by_code(VK_SNAPSHOT, true)},
    {NamedKey::Pause, by_code(VK_PAUSE)},
    {NamedKey::Menu, extended(VK_APPS)},
    {NamedKey::NumpadAdd, plain(VK_ADD)},
    {NamedKey::NumpadSubtract, plain(VK_SUBTRACT)},
    {NamedKey::NumpadMultiply, plain(VK_MULTIPLY)},
    {NamedKey::NumpadDivide, extended(VK_DIVIDE)},
    {NamedKey::NumpadDecimal, by_code(VK_DECIMAL)},
    {NamedKey::NumpadEnter, extended(VK_RETURN)},
    {NamedKey::VolumeUp, extended(VK_VOLUME_UP)},
    {NamedKey::VolumeDown, extended(VK_VOLUME_DOWN)},
    {NamedKey::VolumeMute, extended(VK_VOLUME_MUTE)},
    {NamedKey::MediaPlayPause, extended(VK_MEDIA_PLAY_PAUSE)},
    {NamedKey::MediaNext, extended(VK_MEDIA_NEXT_TRACK)},
    {NamedKey::MediaPrevious, extended(VK_MEDIA_PREV_TRACK)},
    {NamedKey::MediaStop, extended(VK_MEDIA_STOP)},
});

} // namespace

VirtualKey virtual_key(NamedKey key) {
    if (key >= NamedKey::F1 && key <= NamedKey::F24) {
        return plain(offset_code(VK_F1, key, NamedKey::F1));
    }
    if (key >= NamedKey::Numpad0 && key <= NamedKey::Numpad9) {
        // Sent by virtual key because a numpad scan code means a digit or a navigation key
        // depending on NumLock.
        return by_code(offset_code(VK_NUMPAD0, key, NamedKey::Numpad0));
    }
    for (const KeyEntry& entry : KEY_TABLE) {
        if (entry.key == key) {
            return entry.virtual_key;
        }
    }
    // A key in neither range nor the table gives a default VirtualKey rather than an error, so a
    // new NamedKey needs a row above.
    return {};
}

INPUT key_input(const VirtualKey& key, UINT layout_scan_code, bool key_up) {
    // A scan code of 0xE04D splits into the prefix 0xE0 and the code 0x4D.
    const UINT prefix = (layout_scan_code >> 8) & SCAN_CODE_MASK;
    // Dropping the Pause scan code to 0 also keeps the scan code flag off below, so the event goes
    // by virtual key.
    const UINT scan_code = prefix == PAUSE_PREFIX ? 0 : layout_scan_code & SCAN_CODE_MASK;

    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key.code;
    input.ki.wScan = static_cast<WORD>(scan_code);
    // Either source is enough: the table still marks a key as extended when the layout's mapping
    // returned no prefix.
    if (key.extended || prefix == EXTENDED_PREFIX) {
        input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    // With KEYEVENTF_SCANCODE Windows derives the key from wScan and ignores wVk; wVk is set all
    // the same for the systems (Wine among them) that go by the virtual key.
    if (key.by_scan_code && scan_code != 0) {
        // Left off when the layout gave no scan code, since Windows would then have nothing to
        // derive the key from; wVk identifies the key instead.
        input.ki.dwFlags |= KEYEVENTF_SCANCODE;
    }
    if (key_up) {
        input.ki.dwFlags |= KEYEVENTF_KEYUP;
    }
    return input;
}

INPUT unicode_input(wchar_t code_unit, bool key_up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the character travels in wScan, and wVk must stay 0 as the
    // initialisation left it. A character beyond 0xFFFF takes two such events, one for each
    // surrogate.
    input.ki.wScan = static_cast<WORD>(code_unit);
    input.ki.dwFlags = KEYEVENTF_UNICODE | (key_up ? KEYEVENTF_KEYUP : 0);
    return input;
}

} // namespace pressiva::keyboard::win32
