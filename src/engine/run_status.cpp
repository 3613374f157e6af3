/*
 * Converts a run's status to its display text and back; both directions share the same two
 * constants, so the spellings cannot drift apart.
 */
#include "engine/run_status.h"

namespace pressiva {
namespace {

constexpr std::string_view RUNNING_TEXT = "RUNNING";
constexpr std::string_view STOPPED_TEXT = "STOPPED";

} // namespace

std::string_view run_status_text(RunStatus status) {
    return status == RunStatus::Running ? RUNNING_TEXT : STOPPED_TEXT;
}

RunStatus run_status_of_text(std::string_view text) {
    return text == RUNNING_TEXT ? RunStatus::Running : RunStatus::Stopped;
}

} // namespace pressiva
