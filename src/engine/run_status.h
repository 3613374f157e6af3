#pragma once

#include <string_view>

namespace pressiva {

// Whether a run is going on, as the engine reports it when a run begins and ends.
enum class RunStatus { Running, Stopped };

// "RUNNING" or "STOPPED": the status as the window shows it.
std::string_view run_status_text(RunStatus status);

// The status a shown text stands for: exactly "RUNNING" is Running, every other text Stopped.
RunStatus run_status_of_text(std::string_view text);

} // namespace pressiva
