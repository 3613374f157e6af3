/*
 * Converts between interval modes and their texts. One table pairs each mode with its name and is
 * scanned in both directions, so a name changed there changes what is parsed, shown and stored
 * alike.
 */
#include "engine/interval_mode.h"

#include <array>
#include <utility>

namespace pressiva {
namespace {

constexpr std::array<std::pair<IntervalMode, std::string_view>, 3> MODE_NAMES = {{
    {IntervalMode::Fixed, "fixed"},
    {IntervalMode::Random, "random"},
    {IntervalMode::Smart, "smart"},
}};

std::optional<IntervalMode> mode_named(std::string_view text) {
    for (const auto& [mode, name] : MODE_NAMES) {
        if (text == name) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view interval_mode_name(IntervalMode mode) {
    for (const auto& [named_mode, name] : MODE_NAMES) {
        if (named_mode == mode) {
            return name;
        }
    }
    return "smart"; // not reached: every mode has its name above
}

IntervalModeSetting IntervalModeSetting::from_stored_text(std::string_view text) {
    if (const std::optional<IntervalMode> mode = mode_named(text)) {
        return *mode;
    }
    // "Random" with a capital matches no name, so it runs as Smart while text() still gives
    // "Random"; the kept text also makes it unequal to a plain Smart setting.
    IntervalModeSetting kept(IntervalMode::Smart);
    kept.kept_text_ = std::string(text);
    return kept;
}

IntervalModeSetting IntervalModeSetting::from_form_text(std::string_view trimmed_lower_case) {
    return mode_named(trimmed_lower_case).value_or(IntervalMode::Fixed);
}

std::string IntervalModeSetting::text() const {
    // Tests for presence, not emptiness: a kept "" comes back as "", not as "smart".
    return kept_text_ ? *kept_text_ : std::string(interval_mode_name(mode_));
}

} // namespace pressiva
