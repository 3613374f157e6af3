#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers for the engine's log lines.
namespace pressiva::log_text {

// "[HH:MM:SS] " of the local wall-clock time now.
std::string local_time_prefix();

// The parts joined with `separator` between them.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// `value` with one decimal, rounded to nearest ("13.0", "2.6").
std::string one_decimal(double value);

// `value` in as few decimals as give it back exactly, never with an exponent: "30", "0.5",
// "0.0001".
std::string shortest_decimal(double value);

} // namespace pressiva::log_text
