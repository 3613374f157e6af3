#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers for the engine's log lines.
namespace pressiva::log_text {

// "[HH:MM:SS] " of the local wall-clock time now.
std::string local_time_prefix();

// `text` (UTF-8) upper-cased: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters
// are mapped ("ß" becomes "SS"); every other character is kept as it is.
std::string to_upper(std::string_view text);

// The parts joined with `separator` between them.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// `value` with one decimal, rounded to nearest ("13.0", "2.6").
std::string one_decimal(double value);

} // namespace pressiva::log_text
