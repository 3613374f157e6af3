#include "keyboard/windows/win32_global_hotkey.h"

#include "keyboard/windows/virtual_keys.h"

#include <exception>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

namespace pressiva::keyboard {

std::unique_ptr<HotkeyRegistrar> create_system_hotkey_registrar() {
    return std::make_unique<win32::Win32HotkeyRegistrar>();
}

namespace win32 {
namespace {

using Reason = HotkeyError::Reason;

// The identifier of the one hotkey each window registers.
constexpr int HOTKEY_ID = 1;

// VkKeyScanEx reports the modifiers a character needs in the high byte of its answer.
constexpr SHORT VK_SCAN_SHIFT = 0x100;
constexpr SHORT VK_SCAN_CTRL = 0x200;
constexpr SHORT VK_SCAN_ALT = 0x400;

struct WindowDestroyer {
    void operator()(HWND window) const { DestroyWindow(window); }
};
using WindowPtr = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// RegisterHotKey's registration of one window, removed when the object goes.
class Registration {
public:
    Registration(HWND window, const HotkeyKeys& keys) : window_(window) {
        if (!RegisterHotKey(window, HOTKEY_ID, keys.modifiers, keys.virtual_key)) {
            const DWORD error = GetLastError();
            if (error == static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED)) {
                throw HotkeyError(Reason::InUse, "Another program holds this key combination");
            }
            throw HotkeyError(Reason::Unavailable,
                              "Windows refused the hotkey (error " + std::to_string(error) + ")");
        }
    }
    ~Registration() { UnregisterHotKey(window_, HOTKEY_ID); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    HWND window_;
};

} // namespace

HotkeyKeys hotkey_keys(const HotkeyCombination& combination, HKL layout) {
    HotkeyKeys keys;
    keys.modifiers = MOD_NOREPEAT | (combination.shift ? MOD_SHIFT : 0U) |
                     (combination.ctrl ? MOD_CONTROL : 0U) | (combination.alt ? MOD_ALT : 0U) |
                     (combination.windows ? MOD_WIN : 0U);
    const KeyStroke& key = combination.key;
    if (key.kind == KeyStroke::Kind::Named) {
        keys.virtual_key = virtual_key(key.named).code;
        return keys;
    }
    const SHORT scan = key.character <= 0xFFFF
                           ? VkKeyScanExW(static_cast<WCHAR>(key.character), layout)
                           : static_cast<SHORT>(-1);
    if (scan == -1) {
        throw HotkeyError(Reason::Unsupported,
                          "No key of the current keyboard layout types this character");
    }
    keys.virtual_key = static_cast<UINT>(scan & 0xFF);
    keys.modifiers |= ((scan & VK_SCAN_SHIFT) != 0 ? MOD_SHIFT : 0U) |
                      ((scan & VK_SCAN_CTRL) != 0 ? MOD_CONTROL : 0U) |
                      ((scan & VK_SCAN_ALT) != 0 ? MOD_ALT : 0U);
    return keys;
}

Win32GlobalHotkey::Win32GlobalHotkey(const std::vector<KeyStroke>& combination,
                                     HotkeyCallback on_press)
    : on_press_(std::move(on_press)) {
    HotkeyKeys keys;
    try {
        keys = hotkey_keys(to_hotkey_combination(combination), GetKeyboardLayout(0));
    } catch (const HotkeyError&) {
        throw;
    } catch (const KeyboardError& error) {
        throw HotkeyError(Reason::Unsupported, error.what());
    }

    std::promise<DWORD> registered; // the thread's id once the hotkey is registered
    std::future<DWORD> result = registered.get_future();
    // The thread owns the promise, so that nothing of it is left to touch once the answer is in.
    thread_ = std::thread([this, keys, registered = std::move(registered)]() mutable {
        std::unique_ptr<Registration> registration;
        // The system's message-only window class needs no window procedure: WM_HOTKEY is
        // posted, so GetMessage hands it over before anything would dispatch it.
        const WindowPtr window(CreateWindowExW(0, L"Message", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                               nullptr, nullptr, nullptr));
        try {
            if (!window) {
                throw HotkeyError(Reason::Unavailable, "Cannot create the hotkey's window (error " +
                                                           std::to_string(GetLastError()) + ")");
            }
            registration = std::make_unique<Registration>(window.get(), keys);
        } catch (...) {
            registered.set_exception(std::current_exception());
            return;
        }
        registered.set_value(GetCurrentThreadId());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_HOTKEY && message.hwnd == window.get() &&
                message.wParam == HOTKEY_ID) {
                on_press_();
            }
        }
    });
    try {
        thread_id_ = result.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

Win32GlobalHotkey::~Win32GlobalHotkey() {
    // The window made the thread's message queue, so the message cannot get lost.
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
}

std::unique_ptr<GlobalHotkey>
Win32HotkeyRegistrar::register_hotkey(const std::vector<KeyStroke>& combination,
                                      HotkeyCallback on_press) {
    return std::make_unique<Win32GlobalHotkey>(combination, std::move(on_press));
}

} // namespace win32
} // namespace pressiva::keyboard
