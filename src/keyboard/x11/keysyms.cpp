/*
 * Turns a key stroke into X keysyms, for two different questions: which keysym to send, and which
 * keys count as the stroke being down. Characters are computed from their code point and named
 * keys go through one switch. The held lookup widens the four modifiers that name no side and
 * hands everything else to the press lookup, so the two answers differ only there.
 */
#include "keyboard/x11/keysyms.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace pressiva::keyboard::x11 {
namespace {

constexpr KeySym UNICODE_KEYSYM_BASE = 0x01000000;

std::vector<KeySym> named_keysyms_to_press(NamedKey key) {
    // Distance of key from the first key of its run. It relies on NamedKey listing the run in the
    // same order as the keysyms, without gaps: an enumerator put between two function keys would
    // shift all those after it.
    const auto offset_from = [&](NamedKey first) {
        return static_cast<KeySym>(static_cast<int>(key) - static_cast<int>(first));
    };
    switch (key) {
    case NamedKey::Space:
        return {XK_space};
    case NamedKey::Enter:
        return {XK_Return};
    case NamedKey::Tab:
        return {XK_Tab};
    case NamedKey::Escape:
        return {XK_Escape};
    case NamedKey::Backspace:
        return {XK_BackSpace};
    case NamedKey::Delete:
        return {XK_Delete};
    case NamedKey::Insert:
        return {XK_Insert};
    case NamedKey::Home:
        return {XK_Home};
    case NamedKey::End:
        return {XK_End};
    case NamedKey::PageUp:
        return {XK_Page_Up};
    case NamedKey::PageDown:
        return {XK_Page_Down};
    case NamedKey::Up:
        return {XK_Up};
    case NamedKey::Down:
        return {XK_Down};
    case NamedKey::Left:
        return {XK_Left};
    case NamedKey::Right:
        return {XK_Right};
    // A modifier without a side is pressed as the left key; keysyms_held_as accepts either side.
    case NamedKey::Shift:
    case NamedKey::LeftShift:
        return {XK_Shift_L};
    case NamedKey::RightShift:
        return {XK_Shift_R};
    case NamedKey::Ctrl:
    case NamedKey::LeftCtrl:
        return {XK_Control_L};
    case NamedKey::RightCtrl:
        return {XK_Control_R};
    case NamedKey::Alt:
    case NamedKey::LeftAlt:
        return {XK_Alt_L};
    case NamedKey::RightAlt:
        return {XK_Alt_R, XK_ISO_Level3_Shift};
    case NamedKey::Windows:
    case NamedKey::LeftWindows:
        return {XK_Super_L};
    case NamedKey::RightWindows:
        return {XK_Super_R};
    case NamedKey::CapsLock:
        return {XK_Caps_Lock};
    case NamedKey::NumLock:
        return {XK_Num_Lock};
    case NamedKey::ScrollLock:
        return {XK_Scroll_Lock};
    case NamedKey::PrintScreen:
        return {XK_Print};
    case NamedKey::Pause:
        return {XK_Pause};
    case NamedKey::Menu:
        return {XK_Menu};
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
    case NamedKey::F11:
    case NamedKey::F12:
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
        // F5 is 4 past F1, which gives XK_F1 + 4 = XK_F5.
        return {XK_F1 + offset_from(NamedKey::F1)}; // XK_F1..XK_F35 are consecutive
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
        // The keypad digits have keysyms of their own, apart from the digits of the main row:
        // Numpad7 gives XK_KP_7, not XK_7.
        return {XK_KP_0 + offset_from(NamedKey::Numpad0)};
    case NamedKey::NumpadAdd:
        return {XK_KP_Add};
    case NamedKey::NumpadSubtract:
        return {XK_KP_Subtract};
    case NamedKey::NumpadMultiply:
        return {XK_KP_Multiply};
    case NamedKey::NumpadDivide:
        return {XK_KP_Divide};
    case NamedKey::NumpadDecimal:
        return {XK_KP_Decimal};
    case NamedKey::NumpadEnter:
        return {XK_KP_Enter};
    case NamedKey::VolumeUp:
        return {XF86XK_AudioRaiseVolume};
    case NamedKey::VolumeDown:
        return {XF86XK_AudioLowerVolume};
    case NamedKey::VolumeMute:
        return {XF86XK_AudioMute};
    case NamedKey::MediaPlayPause:
        // Pause is taken only when the mapping has no Play key, as the order of the list is the
        // order of preference.
        return {XF86XK_AudioPlay, XF86XK_AudioPause};
    case NamedKey::MediaNext:
        return {XF86XK_AudioNext};
    case NamedKey::MediaPrevious:
        return {XF86XK_AudioPrev};
    case NamedKey::MediaStop:
        return {XF86XK_AudioStop};
    }
    // Reached only by a value that is none of the enumerators above. The switch has no default, so
    // a compiler can warn when a new NamedKey lacks its case.
    return {};
}

} // namespace

KeySym character_keysym(char32_t character) {
    // The gaps are the control characters, 0x00 to 0x1f and 0x7f to 0x9f, which fall to the
    // Unicode form. U+00E9 stays 0xe9, while U+20AC becomes 0x010020ac.
    const bool is_latin1 =
        (character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff);
    return is_latin1 ? static_cast<KeySym>(character) : UNICODE_KEYSYM_BASE + character;
}

std::vector<KeySym> keysyms_to_press(const KeyStroke& stroke) {
    if (stroke.kind == KeyStroke::Kind::Character) {
        return {character_keysym(stroke.character)};
    }
    return named_keysyms_to_press(stroke.named);
}

std::vector<KeySym> keysyms_held_as(const KeyStroke& stroke) {
    if (stroke.kind == KeyStroke::Kind::Named) {
        switch (stroke.named) {
        case NamedKey::Shift:
            return {XK_Shift_L, XK_Shift_R};
        case NamedKey::Ctrl:
            return {XK_Control_L, XK_Control_R};
        // AltGr does not count as "alt" where it carries only ISO_Level3_Shift, though "right alt"
        // accepts that keysym.
        case NamedKey::Alt:
            return {XK_Alt_L, XK_Alt_R};
        case NamedKey::Windows:
            return {XK_Super_L, XK_Super_R};
        // Strokes that name a side end up here too, so "left shift" is held only by XK_Shift_L.
        default:
            break;
        }
    }
    return keysyms_to_press(stroke);
}

} // namespace pressiva::keyboard::x11
