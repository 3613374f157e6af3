#include "keyboard/x11/held_state_release.h"

#include "keyboard/x11/x11_handles.h"

#include <X11/extensions/XTest.h>
#include <array>

namespace pressiva::keyboard::x11 {
namespace {

constexpr unsigned long NO_DELAY_MS = 0;

// Whether `keycode` carries `keysym` and nothing else, as binding it left it.
bool holds_only(Display* display, int keycode, KeySym keysym) {
    int keysyms_per_keycode = 0;
    const XMemoryPtr<KeySym> row(
        XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &keysyms_per_keycode));
    if (!row) {
        return false;
    }
    bool found = false;
    for (int column = 0; column < keysyms_per_keycode; ++column) {
        const KeySym in_place = row.get()[column];
        if (in_place != keysym && in_place != NoSymbol) {
            return false;
        }
        found = found || in_place == keysym;
    }
    return found;
}

} // namespace

void release_held_state(Display* display, const guardian::HeldState& state) {
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    const auto valid = [&](std::uint32_t keycode) {
        return keycode >= static_cast<std::uint32_t>(min_keycode) &&
               keycode <= static_cast<std::uint32_t>(max_keycode);
    };

    const auto& keys = state.keys_down;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        if (valid(key->code)) {
            XTestFakeKeyEvent(display, key->code, False, NO_DELAY_MS);
        }
    }
    // The key-ups are handled before the keycodes lose their keysyms, so that a window reads
    // the character of the key that went up.
    XSync(display, False);

    for (const auto& [keycode, keysym] : state.bound_keycodes) {
        if (valid(keycode) && holds_only(display, static_cast<int>(keycode), keysym)) {
            // As the key injector empties it: both levels of group 1.
            std::array<KeySym, 2> empty{NoSymbol, NoSymbol};
            XChangeKeyboardMapping(display, static_cast<int>(keycode),
                                   static_cast<int>(empty.size()), empty.data(), 1);
        }
    }
    XSync(display, False);
}

} // namespace pressiva::keyboard::x11
