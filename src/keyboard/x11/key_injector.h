#pragma once

#include "keyboard/guardian/guardian_link.h"
#include "keyboard/key_names.h"
#include "keyboard/x11/keyboard_map.h"
#include "keyboard/x11/release_at_exit.h"
#include "keyboard/x11/x11_handles.h"

#include <X11/X.h>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pressiva::keyboard::x11 {

// Presses, releases and reads keys on one X connection that has the XTEST extension. Safe to
// call from several threads: every use of the connection happens under one lock.
//
// A keysym that the keyboard map lacks is bound to a spare keycode for as long as it is held
// and the keycode is emptied again after its release, so the user's keymap is left as found.
//
// A guardian process follows what is held, so that it is undone even when this process dies
// without running any of its own code (guardian/guardian_link.h).
class KeyInjector {
public:
    // Without a guardian program in `guardian`, keys are held without a guardian.
    explicit KeyInjector(DisplayPtr display, guardian::GuardianLaunch guardian = {});
    // Releases whatever is still held through this injector and frees the spare keycodes.
    ~KeyInjector();

    KeyInjector(const KeyInjector&) = delete;
    KeyInjector& operator=(const KeyInjector&) = delete;

    // Key-down events of the strokes in order, sent to the server without waiting for its
    // answer. When one fails, those already down are released.
    void press(const std::vector<KeyStroke>& strokes);
    // Key-up events of the strokes in reverse order.
    void release(const std::vector<KeyStroke>& strokes);
    // Whether every stroke's key is down on the server.
    bool is_pressed(const std::vector<KeyStroke>& strokes);
    // Releases whatever is still held, and from then on presses and releases nothing: for a
    // process that is ending while another thread may still be pressing.
    void release_all_for_good();
    // Starts the guardian, if not yet done, and waits until it is ready; see
    // GuardianLink::protect.
    std::string protect_held_keys() { return guardian_.protect(); }

private:
    // A key this injector has pressed and not yet released as often.
    struct HeldKey {
        Keycode keycode = 0;
        Keycode shift_keycode = 0; // the Shift held around it, 0 for none
        bool on_spare_keycode = false;
        int presses = 0;
    };

    void press_stroke(const KeyStroke& stroke);
    void release_stroke(const KeyStroke& stroke);
    void release_held(std::map<KeySym, HeldKey>::iterator held);
    bool stroke_is_held(const KeyStroke& stroke, const char* key_bits);

    // The current keyboard map, fetched again after the server announced a mapping change.
    const KeyboardMap& keyboard_map();
    Keycode bind_to_spare_keycode(KeySym keysym, const KeyStroke& stroke);
    void empty_keycode(Keycode keycode);
    void send_key(Keycode keycode, bool down);
    // Waits until the server has handled every request sent, then tells the guardian of the
    // keys that are up since.
    void sync();
    void release_all_held(); // with the lock held

    // A turn on the connection: its lock, held by one thread at a time, which is noted. Xlib
    // ends the process with exit() from inside a call on a connection that broke (the X server
    // went away), so the exit handler, release_all_for_good, then runs on the thread that holds
    // the turn and must not wait for it.
    class Turn {
    public:
        explicit Turn(KeyInjector& injector);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        KeyInjector& injector_;
    };

    std::mutex mutex_;
    std::atomic<std::thread::id> turn_holder_{}; // no thread's id while nobody has the turn
    DisplayPtr display_;
    std::optional<int> xkb_event_type_; // keymap changes arrive as these; none without XKB
    std::optional<KeyboardMap> map_;
    std::map<KeySym, HeldKey> held_;         // by the stroke's first keysym
    std::vector<Keycode> released_unsynced_; // key-ups sent since the last sync()
    bool let_go_for_good_ = false;
    guardian::GuardianLink guardian_;
    ReleaseAtExit release_at_exit_{*this}; // last: gone before the members it may use
};

} // namespace pressiva::keyboard::x11
