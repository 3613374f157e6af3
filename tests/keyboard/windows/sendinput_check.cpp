// Checks that this system lets a program inject a key and read its state back: SendInput an
// "A" down, GetAsyncKeyState, "A" up, GetAsyncKeyState. scripts/test-windows.sh runs it under
// Wine before the test suites, so that a Wine set-up fault is told apart from a code fault.
#include "keyboard/windows/win32_api.h"

#include <cstdio>

namespace {

bool send_a(bool key_up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = 'A';
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW('A', MAPVK_VK_TO_VSC));
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (key_up ? KEYEVENTF_KEYUP : 0);
    return SendInput(1, &input, sizeof(INPUT)) == 1;
}

bool a_held() {
    return (GetAsyncKeyState('A') & 0x8000) != 0;
}

} // namespace

int main() {
    const bool sent_down = send_a(false);
    const bool held_after_down = a_held();
    const bool sent_up = send_a(true);
    const bool held_after_up = a_held();
    std::printf("SendInput down: %s, held: %s; SendInput up: %s, held: %s\n",
                sent_down ? "sent" : "refused", held_after_down ? "yes" : "no",
                sent_up ? "sent" : "refused", held_after_up ? "yes" : "no");
    return sent_down && held_after_down && sent_up && !held_after_up ? 0 : 1;
}
