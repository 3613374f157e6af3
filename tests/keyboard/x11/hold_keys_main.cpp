// hold_keys GUARDIAN KEY...: presses the keys through the X11 keyboard guarded by the program
// GUARDIAN, prints "held" once they are down, and keeps them down until its standard input
// ends; then it ends through exit() with the keys still held. Tests kill it in between.

#include "keyboard/x11/x11_keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: hold_keys GUARDIAN KEY...\n");
        return 2;
    }
    // Never destroyed: a process that ends through exit() runs no destructor of it either.
    auto* keyboard = new pressiva::keyboard::x11::X11Keyboard({}, argv[1]);
    if (!keyboard->is_available()) {
        std::fprintf(stderr, "hold_keys: %s\n", keyboard->unavailable_reason().c_str());
        return 2;
    }
    if (const std::string notice = keyboard->protect_held_keys(); !notice.empty()) {
        std::fprintf(stderr, "hold_keys: %s\n", notice.c_str());
        return 3;
    }
    for (int i = 2; i < argc; ++i) {
        keyboard->press(keyboard->resolve(argv[i]));
    }
    std::printf("held\n");
    std::fflush(stdout);
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::exit(0);
}
