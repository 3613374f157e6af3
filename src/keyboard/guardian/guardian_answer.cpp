/*
 * Writes the one-line answers of a guardian and reads them back, with both directions sharing the
 * same two markers.
 */
#include "keyboard/guardian/guardian_answer.h"

namespace pressiva::keyboard::guardian {
namespace {

constexpr std::string_view READY = "ready";
constexpr std::string_view FAILURE = "error ";

} // namespace

std::string ready_answer() {
    return std::string(READY) + '\n';
}

std::string failure_answer(std::string_view reason) {
    std::string line(FAILURE);
    for (const char c : reason) {
        // A newline inside the reason would end the answer early, so it becomes a space.
        line += c == '\n' ? ' ' : c;
    }
    return line + '\n';
}

std::optional<std::string> failure_in_answer(std::string_view line) {
    if (line == READY) {
        return std::nullopt;
    }
    if (line.starts_with(FAILURE)) {
        return std::string(line.substr(FAILURE.size()));
    }
    // An unrecognised line counts as a failure and is quoted up to 40 characters.
    return "it answered \"" + std::string(line.substr(0, 40)) + "\"";
}

} // namespace pressiva::keyboard::guardian
