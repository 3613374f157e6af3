/*
 * Reads the X server's keyboard mapping and occupies its empty keycodes for the lifetime of an
 * object. The constructor takes a snapshot, collects the rows without a symbol and binds them to a
 * placeholder; the destructor empties the same keycodes again. The mapping belongs to the server,
 * so other clients see the change too.
 */
#include "keymap_tools.h"

#include "keyboard/x11/x11_handles.h"

#include <X11/keysym.h>
#include <algorithm>
#include <stdexcept>

namespace pressiva::test_support {
namespace {

using keyboard::x11::DisplayPtr;
using keyboard::x11::XMemoryPtr;

DisplayPtr open_default_display() {
    // A null name makes Xlib use the DISPLAY environment variable.
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        throw std::runtime_error("cannot open the X display");
    }
    return display;
}

} // namespace

KeymapSnapshot KeymapSnapshot::read() {
    const DisplayPtr display = open_default_display();
    KeymapSnapshot snapshot;
    int max_keycode = 0;
    XDisplayKeycodes(display.get(), &snapshot.min_keycode, &max_keycode);
    // Both ends are inclusive: keycodes 8 to 255 make 248 rows.
    const int count = max_keycode - snapshot.min_keycode + 1;
    const XMemoryPtr<KeySym> keysyms(XGetKeyboardMapping(display.get(),
                                                         static_cast<KeyCode>(snapshot.min_keycode),
                                                         count, &snapshot.keysyms_per_keycode));
    // Rows lie end to end, so a keycode's row starts at (keycode - min_keycode) *
    // keysyms_per_keycode.
    snapshot.keysyms.assign(keysyms.get(), keysyms.get() + count * snapshot.keysyms_per_keycode);
    return snapshot;
}

FullKeymap::FullKeymap() {
    const KeymapSnapshot snapshot = KeymapSnapshot::read();
    const auto per_keycode = static_cast<std::size_t>(snapshot.keysyms_per_keycode);
    for (std::size_t row = 0; row * per_keycode < snapshot.keysyms.size(); ++row) {
        const auto first = snapshot.keysyms.begin() + static_cast<long>(row * per_keycode);
        // One symbol in any column means the key is in use and must stay untouched.
        if (std::all_of(first, first + static_cast<long>(per_keycode),
                        [](unsigned long keysym) { return keysym == NoSymbol; })) {
            filled_.push_back(snapshot.min_keycode + static_cast<int>(row));
        }
    }
    // Must follow the loop, since set_all writes only to the keycodes collected in filled_.
    set_all(XK_VoidSymbol);
}

FullKeymap::~FullKeymap() {
    set_all(NoSymbol);
}

void FullKeymap::set_all(unsigned long keysym) {
    const DisplayPtr display = open_default_display();
    for (const int keycode : filled_) {
        KeySym row[] = {keysym};
        XChangeKeyboardMapping(display.get(), keycode, 1, row, 1);
    }
    // Waits until the server has processed the queued requests, so the mapping is in force on
    // return.
    XSync(display.get(), False);
}

} // namespace pressiva::test_support
