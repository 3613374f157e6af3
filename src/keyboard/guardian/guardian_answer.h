#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pressiva::keyboard::guardian {

// The single line a guardian answers with once it is ready to act, or why it cannot.
std::string ready_answer();
std::string failure_answer(std::string_view reason);
// Nothing when `line` (without its newline) says ready; otherwise the reason it gives.
std::optional<std::string> failure_in_answer(std::string_view line);

} // namespace pressiva::keyboard::guardian
