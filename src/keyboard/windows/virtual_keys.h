#pragma once

#include "keyboard/key_names.h"
#include "keyboard/windows/win32_api.h"

namespace pressiva::keyboard::win32 {

// How a named key travels through SendInput.
struct VirtualKey {
    WORD code = 0; // VK_*
    // The key's scan code carries the E0 prefix (the arrows and the block above them, right Ctrl
    // and Alt, the Windows and Menu keys, numpad Enter and Divide, Num Lock, Print Screen, the
    // media keys). Without KEYEVENTF_EXTENDEDKEY the system would take Up for numpad 8.
    bool extended = false;
    // Whether the key may be identified by its scan code (KEYEVENTF_SCANCODE), which is what
    // games reading the hardware codes see. Off for keys whose scan code Windows would turn into
    // another key: Pause shares 0x45 with Num Lock, the layout gives Print Screen the SysRq code
    // 0x54, Num Lock itself needs its E0 form that the layout does not report, and numpad digits
    // and the decimal point become the navigation keys while Num Lock is off.
    bool by_scan_code = true;

    friend bool operator==(const VirtualKey&, const VirtualKey&) = default;
};

// The Win32 key of every named key.
VirtualKey virtual_key(NamedKey key);

// The modifier keys that VkKeyScanEx asks for around a character.
inline constexpr VirtualKey SHIFT_MODIFIER{VK_LSHIFT, false, true};
inline constexpr VirtualKey CTRL_MODIFIER{VK_LCONTROL, false, true};
inline constexpr VirtualKey ALT_MODIFIER{VK_LMENU, false, true};

// One keyboard event for `key`. `layout_scan_code` is what MapVirtualKeyEx(MAPVK_VK_TO_VSC_EX)
// reports under the current layout: 0 when the layout has no scan code for the key (the key is
// then sent by its virtual-key code alone), 0xE0xx or 0xE1xx for a prefixed code.
INPUT key_input(const VirtualKey& key, UINT layout_scan_code, bool key_up);

// One event that types a UTF-16 code unit as text (KEYEVENTF_UNICODE), for characters that no
// key of the current layout produces.
INPUT unicode_input(wchar_t code_unit, bool key_up);

} // namespace pressiva::keyboard::win32
