#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pressiva {

// How the pause before each press is decided.
enum class IntervalMode {
    Fixed,  // interval_fixed seconds
    Random, // drawn from interval_min to interval_max seconds
    Smart,  // drawn from smart_base seconds plus or minus smart_jitter_pct percent
};

// "fixed", "random" or "smart": the mode's name in the profiles file, the mode list and the log.
std::string_view interval_mode_name(IntervalMode mode);

// The interval mode of a profile or a run. A hand-edited profiles file may hold a text that
// names no mode exactly ("Random", " smart ", "turbo", ""); that text is kept as it is, so that
// the mode list shows it and the file keeps it, and the run treats it as Smart.
//
// The three ways of turning a text into a mode live here and nowhere else:
//  - a stored text (from_stored_text): exactly "fixed" or "random" is that mode, any other
//    text runs as Smart and is kept;
//  - the settings form's choice (from_form_text), already trimmed and lower-cased: the three
//    names give their mode, any other text gives Fixed;
//  - the text shown and stored (text()): the mode's name, or the kept text unchanged.
class IntervalModeSetting {
public:
    // A mode is a setting of its own: `settings.interval_mode = IntervalMode::Random`.
    constexpr IntervalModeSetting(IntervalMode mode = IntervalMode::Fixed) : mode_(mode) {}

    static IntervalModeSetting from_stored_text(std::string_view text);
    static IntervalModeSetting from_form_text(std::string_view trimmed_lower_case);

    // The mode a run uses.
    IntervalMode mode() const { return mode_; }
    // The mode's name, or the kept text.
    std::string text() const;

    friend bool operator==(const IntervalModeSetting&, const IntervalModeSetting&) = default;

private:
    IntervalMode mode_;
    // A stored text that names no mode; mode_ is Smart then.
    std::optional<std::string> kept_text_;
};

} // namespace pressiva
