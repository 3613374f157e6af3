// hold_keys [--tap] GUARDIAN KEY...: presses the keys through the X11 keyboard guarded by the
// program GUARDIAN, prints "held" once they are down, and keeps them down until its standard
// input ends; then it ends through exit() with the keys still held. Tests kill it in between.
// With --tap it lets go of the keys and presses them again, over and over, instead of waiting
// for its input: it is inside a call on its X connection almost all the time.

#include "keyboard/x11/x11_keyboard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const bool tap = argc > 1 && std::string(argv[1]) == "--tap";
    if (tap) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: hold_keys [--tap] GUARDIAN KEY...\n");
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
    std::vector<pressiva::keyboard::KeyCombination> keys;
    for (int i = 2; i < argc; ++i) {
        keys.push_back(keyboard->resolve(argv[i]));
        keyboard->press(keys.back());
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (tap) {
        // Until the process is ended: by a test, or by Xlib when the connection breaks.
        for (;;) {
            for (const auto& combination : keys) {
                keyboard->release(combination);
                keyboard->press(combination);
            }
        }
    }
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::exit(0);
}
