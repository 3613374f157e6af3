/*
 * Translates named keys to kernel key codes for two uses: the one code to send when pressing a
 * key, and the list of codes to test when asking whether it is held. The second mapping relies on
 * the first for all but the four modifiers named without a side. Neither keeps any state, so both
 * can be called from any thread.
 */
#include "keyboard/linux/evdev_key_codes.h"

#include <linux/input-event-codes.h>

namespace pressiva::keyboard::linux_input {
namespace {

// The header spells this limit as a plain number so that it need not include the kernel's codes;
// the build stops here if the two ever differ.
static_assert(KEY_MICMUTE == LAST_KEYBOARD_CODE);

// Position of `key` counted from `first`. It is right only while the enumerators between them stay
// in an unbroken row in NamedKey.
int offset_of(NamedKey key, NamedKey first) {
    return static_cast<int>(key) - static_cast<int>(first);
}

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// NamedKey added without a code here.
EvdevCode evdev_code_to_press(NamedKey key) {
    switch (key) {
    case NamedKey::Space:
        return KEY_SPACE;
    case NamedKey::Enter:
        return KEY_ENTER;
    case NamedKey::Tab:
        return KEY_TAB;
    case NamedKey::Escape:
        return KEY_ESC;
    case NamedKey::Backspace:
        return KEY_BACKSPACE;
    case NamedKey::Delete:
        return KEY_DELETE;
    case NamedKey::Insert:
        return KEY_INSERT;
    case NamedKey::Home:
        return KEY_HOME;
    case NamedKey::End:
        return KEY_END;
    case NamedKey::PageUp:
        return KEY_PAGEUP;
    case NamedKey::PageDown:
        return KEY_PAGEDOWN;
    case NamedKey::Up:
        return KEY_UP;
    case NamedKey::Down:
        return KEY_DOWN;
    case NamedKey::Left:
        return KEY_LEFT;
    case NamedKey::Right:
        return KEY_RIGHT;
    // Pressing needs one definite key, so the name without a side shares the left key's code;
    // Ctrl, Alt and Windows below do the same.
    case NamedKey::Shift:
    case NamedKey::LeftShift:
        return KEY_LEFTSHIFT;
    case NamedKey::RightShift:
        return KEY_RIGHTSHIFT;
    case NamedKey::Ctrl:
    case NamedKey::LeftCtrl:
        return KEY_LEFTCTRL;
    case NamedKey::RightCtrl:
        return KEY_RIGHTCTRL;
    case NamedKey::Alt:
    case NamedKey::LeftAlt:
        return KEY_LEFTALT;
    case NamedKey::RightAlt:
        return KEY_RIGHTALT;
    case NamedKey::Windows:
    case NamedKey::LeftWindows:
        return KEY_LEFTMETA;
    case NamedKey::RightWindows:
        return KEY_RIGHTMETA;
    case NamedKey::CapsLock:
        return KEY_CAPSLOCK;
    case NamedKey::NumLock:
        return KEY_NUMLOCK;
    case NamedKey::ScrollLock:
        return KEY_SCROLLLOCK;
    case NamedKey::PrintScreen:
        return KEY_SYSRQ;
    case NamedKey::Pause:
        return KEY_PAUSE;
    case NamedKey::Menu:
        return KEY_COMPOSE; // the context-menu key of PC keyboards
    // The kernel numbers F1 to F10 in a row, so the offset carries over: F5 is 4 past F1, and
    // KEY_F1 (59) + 4 is 63, KEY_F5. The row ends there, as 69 is KEY_NUMLOCK, which is why F11
    // and F12 have cases of their own.
    case NamedKey::F1:
    case NamedKey::F2:
    case NamedKey::F3:
    case NamedKey::F4:
    case NamedKey::F5:
    case NamedKey::F6:
    case NamedKey::F7:
    case NamedKey::F8:
    case NamedKey::F9:
    case NamedKey::F10:
        return static_cast<EvdevCode>(KEY_F1 + offset_of(key, NamedKey::F1));
    case NamedKey::F11:
        return KEY_F11;
    case NamedKey::F12:
        return KEY_F12;
    // A second unbroken row in the kernel's numbering: F15 is 2 past F13, giving 183 + 2 = 185,
    // KEY_F15. Reordering these enumerators would silently shift the codes.
    case NamedKey::F13:
    case NamedKey::F14:
    case NamedKey::F15:
    case NamedKey::F16:
    case NamedKey::F17:
    case NamedKey::F18:
    case NamedKey::F19:
    case NamedKey::F20:
    case NamedKey::F21:
    case NamedKey::F22:
    case NamedKey::F23:
    case NamedKey::F24:
        return static_cast<EvdevCode>(KEY_F13 + offset_of(key, NamedKey::F13));
    case NamedKey::Numpad0:
        return KEY_KP0;
    case NamedKey::Numpad1:
        return KEY_KP1;
    case NamedKey::Numpad2:
        return KEY_KP2;
    case NamedKey::Numpad3:
        return KEY_KP3;
    case NamedKey::Numpad4:
        return KEY_KP4;
    case NamedKey::Numpad5:
        return KEY_KP5;
    case NamedKey::Numpad6:
        return KEY_KP6;
    case NamedKey::Numpad7:
        return KEY_KP7;
    case NamedKey::Numpad8:
        return KEY_KP8;
    case NamedKey::Numpad9:
        return KEY_KP9;
    case NamedKey::NumpadAdd:
        return KEY_KPPLUS;
    case NamedKey::NumpadSubtract:
        return KEY_KPMINUS;
    case NamedKey::NumpadMultiply:
        return KEY_KPASTERISK;
    case NamedKey::NumpadDivide:
        return KEY_KPSLASH;
    case NamedKey::NumpadDecimal:
        return KEY_KPDOT;
    case NamedKey::NumpadEnter:
        return KEY_KPENTER;
    case NamedKey::VolumeUp:
        return KEY_VOLUMEUP;
    case NamedKey::VolumeDown:
        return KEY_VOLUMEDOWN;
    case NamedKey::VolumeMute:
        return KEY_MUTE;
    case NamedKey::MediaPlayPause:
        return KEY_PLAYPAUSE;
    case NamedKey::MediaNext:
        return KEY_NEXTSONG;
    case NamedKey::MediaPrevious:
        return KEY_PREVIOUSSONG;
    case NamedKey::MediaStop:
        return KEY_STOPCD;
    }
    // Reached only with a value that is no enumerator of NamedKey; KEY_RESERVED is 0 and stands
    // for no real key.
    return KEY_RESERVED;
}

// A caller should treat the list as alternatives: one code down is enough. Testing only the
// pressed code would miss a user holding the right-hand Shift.
std::vector<EvdevCode> evdev_codes_held_as(NamedKey key) {
    switch (key) {
    case NamedKey::Shift:
        return {KEY_LEFTSHIFT, KEY_RIGHTSHIFT};
    case NamedKey::Ctrl:
        return {KEY_LEFTCTRL, KEY_RIGHTCTRL};
    case NamedKey::Alt:
        return {KEY_LEFTALT, KEY_RIGHTALT};
    case NamedKey::Windows:
        return {KEY_LEFTMETA, KEY_RIGHTMETA};
    default:
        return {evdev_code_to_press(key)};
    }
}

} // namespace pressiva::keyboard::linux_input
