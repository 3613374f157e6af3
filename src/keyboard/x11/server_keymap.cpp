/*
 * Reads keyboard state from the X server and recognises the events that make an earlier read out
 * of date. A caller selects the change events first, keeps the event type it gets back and passes
 * it to is_keymap_change with each event; on true it fetches the map again, since a fetched map is
 * a copy that does not follow the server.
 */
#include "keyboard/x11/server_keymap.h"

#include "keyboard/x11/x11_handles.h"

#include <X11/XKBlib.h>
#include <array>
#include <cstddef>

namespace pressiva::keyboard::x11 {

KeyboardMap fetch_keyboard_map(Display* display) {
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    // Both ends are included: keycodes 8 to 255 make 248.
    const int count = max_keycode - min_keycode + 1;
    int keysyms_per_keycode = 0;
    const XMemoryPtr<KeySym> keysyms(XGetKeyboardMapping(display, static_cast<KeyCode>(min_keycode),
                                                         count, &keysyms_per_keycode));
    if (!keysyms || count <= 0 || keysyms_per_keycode <= 0) {
        // Zero columns make a map in which every lookup finds nothing, so a failed fetch looks
        // like a keyboard without keys.
        return KeyboardMap(static_cast<Keycode>(min_keycode), 0, {});
    }
    const KeySym* first = keysyms.get();
    const std::size_t size =
        static_cast<std::size_t>(count) * static_cast<std::size_t>(keysyms_per_keycode);
    return KeyboardMap(static_cast<Keycode>(min_keycode), keysyms_per_keycode,
                       std::vector<KeySym>(first, first + size));
}

KeycodeBits query_keys_down(Display* display) {
    std::array<char, 32> bytes{};
    XQueryKeymap(display, bytes.data());
    KeycodeBits down;
    for (std::size_t keycode = 0; keycode < down.size(); ++keycode) {
        // Eight keycodes to a byte, lowest bit first: keycode 38 is bit 6 of byte 4.
        down[keycode] = (static_cast<unsigned char>(bytes[keycode / 8]) >> (keycode % 8) & 1) != 0;
    }
    return down;
}

std::optional<int> select_keymap_changes(Display* display) {
    int opcode = 0;
    int event_base = 0;
    int error_base = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor)) {
        return std::nullopt;
    }
    // Passed both as the bits to change and as their new values, which leaves other XKB selections
    // alone.
    const unsigned int changes = XkbMapNotifyMask | XkbNewKeyboardNotifyMask;
    XkbSelectEvents(display, XkbUseCoreKbd, changes, changes);
    return event_base;
}

bool is_keymap_change(XEvent& event, std::optional<int> xkb_event_type) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        // Modifier and pointer changes also arrive as MappingNotify, but do not count.
        return event.xmapping.request == MappingKeyboard;
    }
    if (xkb_event_type && event.type == *xkb_event_type) {
        // All XKB events share one event type; xkb_type tells them apart.
        const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
        return xkb.any.xkb_type == XkbMapNotify || xkb.any.xkb_type == XkbNewKeyboardNotify;
    }
    return false;
}

} // namespace pressiva::keyboard::x11
