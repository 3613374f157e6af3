// Tells what the keyboard of this session is on this machine, for the checks that run the whole
// program in a Wayland session of a virtual machine: whether it works, why not, what the window
// would warn about the stop key, and with --press NAME, how long making it ready took and what
// it warned of, after which it presses and releases NAME at once, as Test does, and keeps the
// virtual keyboard a while as the program does: the compositor drops the events it has not yet
// read from a device that is gone.
//   usage: wayland_keyboard_probe [--press NAME]

#include "keyboard/keyboard.h"
#include "keyboard/keyboard_notices.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr auto HOLD = std::chrono::milliseconds(30);
constexpr auto KEEP_AFTER_PRESS = std::chrono::seconds(2);

} // namespace

int main(int argc, char** argv) {
    using namespace pressiva::keyboard;
    const std::unique_ptr<Keyboard> keyboard = create_system_keyboard();
    std::printf("available: %s\n", keyboard->is_available() ? "yes" : "no");
    std::printf("reason: %s\n", keyboard->unavailable_reason().c_str());
    const auto* notices = dynamic_cast<const KeyboardNotices*>(keyboard.get());
    std::printf("stop key notice: %s\n", notices ? notices->stop_key_notice().c_str() : "");
    if (argc == 3 && std::string(argv[1]) == "--press") {
        try {
            const KeyCombination keys = keyboard->resolve(argv[2]);
            const auto start = std::chrono::steady_clock::now();
            const std::string warning = keyboard->get_ready({});
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf("ready after: %.3f s\nready warning: %s\n", took.count(), warning.c_str());
            keyboard->press(keys);
            std::this_thread::sleep_for(HOLD);
            keyboard->release(keys);
            std::fflush(stdout);
            std::this_thread::sleep_for(KEEP_AFTER_PRESS);
        } catch (const std::exception& error) {
            std::printf("error: %s\n", error.what());
            return 1;
        }
    }
    return 0;
}
