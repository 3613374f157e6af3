/*
 * Turns the current time, lists and numbers into text. The functions share no state of their own:
 * each builds its text in a local buffer or string and returns it by value.
 */
#include "engine/log_text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace pressiva::log_text {

std::string local_time_prefix() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // The prefix takes 11 characters and its terminator one more, so 12 of the 16 are used.
    char text[16];
    std::strftime(text, sizeof text, "[%H:%M:%S] ", &local);
    return text;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

std::string one_decimal(double value) {
    char text[64];
    // The size bounds the write: at most 63 characters and the terminator are stored.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string shortest_decimal(double value) {
    // The longest fixed text of a double: 309 digits before the point, 767 after it at most,
    // a sign and the point.
    std::array<char, 1100> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc()) {
        return one_decimal(value);
    }
    // to_chars writes no terminator, so `end` alone marks where the text stops.
    return std::string(text.data(), end);
}

} // namespace pressiva::log_text
