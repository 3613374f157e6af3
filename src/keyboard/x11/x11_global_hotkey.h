#pragma once

// Kept free of Xlib headers (their None and Bool macros break other libraries, GoogleTest
// among them): the hotkey itself lives in the .cpp file.

#include "keyboard/global_hotkey.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pressiva::keyboard::x11 {

// Registers hotkeys as passive key grabs on the root window of one X display, so that the
// server sends the key to this program whichever window has the focus. Each hotkey has a
// connection and a thread of its own.
class X11HotkeyRegistrar final : public HotkeyRegistrar {
public:
    explicit X11HotkeyRegistrar(std::string display_name = {})
        : display_name_(std::move(display_name)) {}

    std::unique_ptr<GlobalHotkey> register_hotkey(const std::vector<KeyStroke>& combination,
                                                  HotkeyCallback on_press) override;

private:
    std::string display_name_;
};

} // namespace pressiva::keyboard::x11
