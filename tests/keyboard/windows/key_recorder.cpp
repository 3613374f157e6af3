// A Win32 helper for the end-to-end runs of pressiva.exe under Wine (scripts/test-windows-app.sh):
//
//   key_recorder record LOG     a window titled "KeyRecorder" that writes each key event it
//                               receives to LOG, one line each, written out at once:
//                               "<ms> down|up vk=<hex> scan=<hex> repeat=<0|1>", and "<ms> focus"
//                               or "<ms> blur" as it gains or loses the keyboard focus
//   key_recorder close TITLE    asks every visible top-level window whose title starts with
//                               TITLE to close (WM_CLOSE, as its close button does); status 3
//                               when there is none
//   key_recorder keys-down      prints the virtual-key codes that the system holds down now,
//                               one hex code a line; status 0 either way
//
// Times are GetTickCount's milliseconds, which every process of the session shares.

// shellapi.h needs what windows.h declares, so the order stays.
// clang-format off
#include "keyboard/windows/win32_api.h"
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

namespace {

constexpr wchar_t WINDOW_TITLE[] = L"KeyRecorder";
constexpr SHORT KEY_DOWN_BIT = static_cast<SHORT>(0x8000);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct ArgumentsFreer {
    void operator()(LPWSTR* arguments) const { LocalFree(arguments); }
};
using Arguments = std::unique_ptr<LPWSTR, ArgumentsFreer>;

struct RecorderState {
    File log;
};

void write_line(std::FILE* log, const std::string& text) {
    std::fprintf(log, "%lu %s\n", static_cast<unsigned long>(GetTickCount()), text.c_str());
    std::fflush(log);
}

std::string key_line(const char* what, WPARAM virtual_key, LPARAM flags) {
    char line[96];
    std::snprintf(line, sizeof line, "%s vk=%02X scan=%02X repeat=%d", what,
                  static_cast<unsigned>(virtual_key), static_cast<unsigned>((flags >> 16) & 0xFF),
                  static_cast<int>((flags >> 30) & 1));
    return line;
}

LRESULT CALLBACK recorder_procedure(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
    auto* state = reinterpret_cast<RecorderState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l_param);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        write_line(state->log.get(), key_line("down", w_param, l_param));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        write_line(state->log.get(), key_line("up", w_param, l_param));
        return 0;
    case WM_SETFOCUS:
        write_line(state->log.get(), "focus");
        return 0;
    case WM_KILLFOCUS:
        write_line(state->log.get(), "blur");
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, w_param, l_param);
}

int record(const wchar_t* log_path) {
    RecorderState state{File(_wfopen(log_path, L"a"))};
    if (!state.log) {
        std::fwprintf(stderr, L"key_recorder: cannot write %ls\n", log_path);
        return 2;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = recorder_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = WINDOW_TITLE;
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    if (!RegisterClassW(&window_class))
        return 2;
    const HWND window = CreateWindowW(WINDOW_TITLE, WINDOW_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      900, 420, 360, 200, nullptr, nullptr, instance, &state);
    if (!window)
        return 2;
    write_line(state.log.get(), "start");
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    write_line(state.log.get(), "end");
    return 0;
}

struct CloseSearch {
    std::wstring title_start;
    int closed = 0;
};

BOOL CALLBACK close_if_titled(HWND window, LPARAM search_address) {
    auto* search = reinterpret_cast<CloseSearch*>(search_address);
    wchar_t title[256];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 256) > 0 &&
        std::wcsncmp(title, search->title_start.c_str(), search->title_start.size()) == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        ++search->closed;
    }
    return TRUE;
}

int close_windows(const wchar_t* title_start) {
    CloseSearch search{title_start};
    EnumWindows(close_if_titled, reinterpret_cast<LPARAM>(&search));
    return search.closed > 0 ? 0 : 3;
}

int print_keys_down() {
    for (int key = 1; key < 256; ++key) {
        if ((GetAsyncKeyState(key) & KEY_DOWN_BIT) != 0)
            std::printf("%02X\n", static_cast<unsigned>(key));
    }
    return 0;
}

} // namespace

int main() {
    int count = 0;
    const Arguments arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments)
        return 2;
    LPWSTR* argv = arguments.get();
    if (count == 3 && std::wcscmp(argv[1], L"record") == 0)
        return record(argv[2]);
    if (count == 3 && std::wcscmp(argv[1], L"close") == 0)
        return close_windows(argv[2]);
    if (count == 2 && std::wcscmp(argv[1], L"keys-down") == 0)
        return print_keys_down();
    std::fputs("usage: key_recorder record LOG | close TITLE | keys-down\n", stderr);
    return 2;
}
