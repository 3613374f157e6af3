// hold_keys GUARDIAN KEY...: presses the keys through the Windows keyboard guarded by the
// program GUARDIAN, writes "held" once they are down, and keeps them down until its standard
// input ends; then it ends through exit() with the keys still held. Tests end it in between.

#include "keyboard/windows/win32_keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hold_keys GUARDIAN KEY...\n");
        return 2;
    }
    using pressiva::keyboard::win32::Win32Keyboard;
    // Never destroyed: a process that ends through exit() runs no destructor of it either.
    auto* keyboard = new Win32Keyboard(Win32Keyboard::system_send_input, argv[1]);
    if (const std::string notice = keyboard->protect_held_keys(); !notice.empty()) {
        std::fprintf(stderr, "hold_keys: %s\n", notice.c_str());
        return 3;
    }
    for (int i = 2; i < argc; ++i) {
        keyboard->press(keyboard->resolve(argv[i]));
    }
    std::printf("held\n");
    std::fflush(stdout);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char byte = 0;
    DWORD got = 0;
    while (ReadFile(input, &byte, 1, &got, nullptr) && got > 0) {
    }
    std::exit(0);
}
