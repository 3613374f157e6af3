// x_key_recorder [display]: opens a window that takes the keyboard focus, prints "ready" once
// it has it, then one line per key event until it is killed:
//   down <keysym-name> <CLOCK_MONOTONIC ms>
//   up <keysym-name> <CLOCK_MONOTONIC ms>
// Lines are flushed at once so that a shell or another program can follow them through a pipe.
#include "support/x_key_recorder.h"

#include <chrono>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    constexpr std::chrono::hours IDLE_WAIT{1};
    try {
        pressiva::test_support::XKeyRecorder recorder(argc > 1 ? argv[1] : "");
        std::cout << "ready" << std::endl;
        while (true) {
            if (const auto event = recorder.next_event(IDLE_WAIT)) {
                std::cout << pressiva::test_support::format_event_line(*event) << std::endl;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "x_key_recorder: " << error.what() << '\n';
        return 1;
    }
}
