#pragma once

#include "keyboard/keyboard.h"
#include "keyboard/x11/server_keymap.h"
#include "keyboard/x11/x11_handles.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pressiva::keyboard::x11 {

// Keeps the held state of one key combination from the XInput2 raw key events of the whole
// server, on an X connection and a thread of its own.
//
// Raw events are selected on the root window and grab nothing: every program still gets its
// keys. They report keycodes, so the keycodes that count as each key are looked up in the
// keyboard map, and looked up again when the server announces a mapping change (XKB map
// notifications: Xlib is an XKB client, so the core MappingNotify does not come).
class RawKeyWatcher final : public KeyWatcher {
public:
    // Connects to `display_name` and reads the keys down right now, so that a combination that
    // is already held reads as held. Throws KeyboardError when the display cannot be opened or
    // its server lacks XInput 2.
    RawKeyWatcher(const std::string& display_name, KeyCombination keys,
                  std::function<void(bool held)> on_change);
    // Stops the thread and waits for it: no report is made after this.
    ~RawKeyWatcher() override;

    RawKeyWatcher(const RawKeyWatcher&) = delete;
    RawKeyWatcher& operator=(const RawKeyWatcher&) = delete;

    bool is_held() const override { return held_.load(); }

private:
    // An eventfd that the destructor signals to end the thread's wait on the X connection.
    class WakeFd {
    public:
        WakeFd();
        ~WakeFd();
        WakeFd(const WakeFd&) = delete;
        WakeFd& operator=(const WakeFd&) = delete;
        int fd() const { return fd_; }
        void signal() const;

    private:
        int fd_;
    };

    void watch_events();
    // Applies the events Xlib has queued; reports each change of the held state.
    void handle_queued_events();
    void look_up_keycodes();
    bool combination_down() const;

    DisplayPtr display_;
    int xinput_opcode_ = 0;
    std::optional<int> xkb_event_type_;
    KeyCombination keys_;
    std::function<void(bool held)> on_change_;
    std::vector<std::vector<Keycode>> keycodes_; // per key of keys_: the keycodes that count
    KeycodeBits down_;
    std::atomic<bool> held_{false};
    bool reporting_ = false; // set once the constructor has read the initial state
    WakeFd wake_;
    std::thread thread_; // last: starts once everything above is set up
};

} // namespace pressiva::keyboard::x11
