/*
 * Reads the core keyboard mapping of the X server that DISPLAY names, and changes it for as long
 * as a test needs. Each operation opens its own connection, so nothing but keycodes and saved rows
 * is carried from one call to the next. The two classes that change the mapping work alike: the
 * constructor takes a snapshot, picks free keycodes (rows holding nothing but NoSymbol) and writes
 * to them, and the destructor writes the opposite. The undo rewrites just the rows that were
 * touched, not the whole snapshot.
 */
#include "keymap_tools.h"

#include "keyboard/x11/x11_handles.h"

#include <X11/keysym.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace pressiva::test_support {
namespace {

using keyboard::x11::DisplayPtr;
using keyboard::x11::XMemoryPtr;

DisplayPtr open_default_display() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        throw std::runtime_error("cannot open the X display");
    }
    return display;
}

// A destructor cannot throw: the tests that follow would meet the changed keymap, so say so.
void report_unrestored_keymap(const std::exception& error) {
    std::fprintf(stderr, "keymap_tools: the keymap was not restored: %s\n", error.what());
}

void set_row(Display* display, int keycode, std::vector<KeySym> row) {
    XChangeKeyboardMapping(display, keycode, static_cast<int>(row.size()), row.data(), 1);
}

} // namespace

bool any_key_down() {
    const DisplayPtr display = open_default_display();
    std::array<char, 32> bits{};
    XQueryKeymap(display.get(), bits.data());
    // The server fills 256 bits, one for each keycode: keycode 38 is bit 6 of byte 4. A single
    // nonzero byte therefore means that some key is down.
    return std::any_of(bits.begin(), bits.end(), [](char byte) { return byte != 0; });
}

KeymapSnapshot KeymapSnapshot::read() {
    const DisplayPtr display = open_default_display();
    KeymapSnapshot snapshot;
    int max_keycode = 0;
    XDisplayKeycodes(display.get(), &snapshot.min_keycode, &max_keycode);
    // Both ends are included: keycodes 8 to 255 make 248 rows.
    const int count = max_keycode - snapshot.min_keycode + 1;
    const XMemoryPtr<KeySym> keysyms(XGetKeyboardMapping(display.get(),
                                                         static_cast<KeyCode>(snapshot.min_keycode),
                                                         count, &snapshot.keysyms_per_keycode));
    // The rows are copied out because the array from Xlib is released when this function returns.
    snapshot.keysyms.assign(keysyms.get(), keysyms.get() + static_cast<std::ptrdiff_t>(count) *
                                                               snapshot.keysyms_per_keycode);
    return snapshot;
}

// The free keycodes are noted before anything is written, since the filled rows would no longer
// look free afterwards.
FullKeymap::FullKeymap() {
    const KeymapSnapshot snapshot = KeymapSnapshot::read();
    const auto per_keycode = static_cast<std::size_t>(snapshot.keysyms_per_keycode);
    // The keysyms lie flat, row after row. With 7 keysyms per keycode and a lowest keycode of 8,
    // row 30 starts at index 210 and belongs to keycode 38.
    for (std::size_t row = 0; row * per_keycode < snapshot.keysyms.size(); ++row) {
        const auto first = snapshot.keysyms.begin() + static_cast<long>(row * per_keycode);
        if (std::all_of(first, first + static_cast<long>(per_keycode),
                        [](unsigned long keysym) { return keysym == NoSymbol; })) {
            filled_.push_back(snapshot.min_keycode + static_cast<int>(row));
        }
    }
    set_all(XK_VoidSymbol);
}

FullKeymap::~FullKeymap() {
    try {
        set_all(NoSymbol);
    } catch (const std::exception& error) {
        report_unrestored_keymap(error);
    }
}

void FullKeymap::set_all(unsigned long keysym) {
    const DisplayPtr display = open_default_display();
    for (const int keycode : filled_) {
        KeySym row[] = {keysym};
        XChangeKeyboardMapping(display.get(), keycode, 1, row, 1);
    }
    // Requests are buffered, so this round trip makes the server handle them before the function
    // returns.
    XSync(display.get(), False);
}

MovedKeysym::MovedKeysym(unsigned long keysym) {
    const KeymapSnapshot snapshot = KeymapSnapshot::read();
    const auto per_keycode = static_cast<std::size_t>(snapshot.keysyms_per_keycode);
    for (std::size_t row = 0; row * per_keycode < snapshot.keysyms.size(); ++row) {
        const auto first = snapshot.keysyms.begin() + static_cast<long>(row * per_keycode);
        const auto last = first + static_cast<long>(per_keycode);
        const int keycode = snapshot.min_keycode + static_cast<int>(row);
        // Zero can mean "not found yet" because X keycodes start at 8. The first keycode with the
        // keysym wins; a later duplicate reaches the second branch, where its row is not empty and
        // is passed over.
        if (from_ == 0 && std::find(first, last, keysym) != last) {
            from_ = keycode;
            original_row_.assign(first, last);
        } else if (to_ == 0 &&
                   std::all_of(first, last, [](unsigned long k) { return k == NoSymbol; })) {
            to_ = keycode;
        }
    }
    // Thrown before any request to change the mapping, so there is nothing to put back.
    if (from_ == 0 || to_ == 0) {
        throw std::runtime_error("the keymap has no such keysym or no free keycode");
    }
    const DisplayPtr display = open_default_display();
    // The whole row moves, so the shifted keysyms go along with the plain one. The new row is
    // written before the old one is emptied, which keeps the keysym on the map throughout.
    set_row(display.get(), to_, original_row_);
    set_row(display.get(), from_, std::vector<KeySym>(original_row_.size(), NoSymbol));
    XSync(display.get(), False);
}

MovedKeysym::~MovedKeysym() {
    try {
        const DisplayPtr display = open_default_display();
        set_row(display.get(), from_, original_row_);
        set_row(display.get(), to_, std::vector<KeySym>(original_row_.size(), NoSymbol));
        XSync(display.get(), False);
    } catch (const std::exception& error) {
        report_unrestored_keymap(error);
    }
}

} // namespace pressiva::test_support
