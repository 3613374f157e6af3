#pragma once

#include "keyboard/global_hotkey.h"
#include "keyboard/hotkey_combination.h"
#include "keyboard/windows/win32_api.h"

#include <thread>
#include <vector>

namespace pressiva::keyboard::win32 {

// What RegisterHotKey is given for a combination.
struct HotkeyKeys {
    UINT modifiers = 0; // MOD_SHIFT, MOD_CONTROL, MOD_ALT, MOD_WIN, always with MOD_NOREPEAT
    UINT virtual_key = 0;

    friend bool operator==(const HotkeyKeys&, const HotkeyKeys&) = default;
};

// The keys of `combination` under `layout`: a named key by its virtual-key code, a character
// by the key that types it, with the Shift (or Ctrl, Alt) that the layout needs for it added to
// the modifiers. MOD_NOREPEAT keeps a held hotkey from firing again and again. Throws
// HotkeyError(Reason::Unsupported) for a character that no key of the layout types.
HotkeyKeys hotkey_keys(const HotkeyCombination& combination, HKL layout);

// A hotkey registered with RegisterHotKey on a message-only window that a thread of its own
// creates and reads; WM_HOTKEY arrives in that thread's message queue. The registration
// belongs to the window, so the same thread that registered it also removes it.
class Win32GlobalHotkey final : public GlobalHotkey {
public:
    // Registers `combination`; throws HotkeyError, with Reason::InUse when another program (or
    // another registration of this one) holds it.
    Win32GlobalHotkey(const std::vector<KeyStroke>& combination, HotkeyCallback on_press);
    // Ends the thread, which unregisters the hotkey and destroys its window.
    ~Win32GlobalHotkey() override;

private:
    HotkeyCallback on_press_;
    DWORD thread_id_ = 0;
    std::thread thread_;
};

class Win32HotkeyRegistrar final : public HotkeyRegistrar {
public:
    std::unique_ptr<GlobalHotkey> register_hotkey(const std::vector<KeyStroke>& combination,
                                                  HotkeyCallback on_press) override;
};

} // namespace pressiva::keyboard::win32
