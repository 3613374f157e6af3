#pragma once

#include "engine/interval_mode.h"

#include <string>
#include <string_view>
#include <vector>

namespace pressiva {

// A whole-number setting's default, and the range that the settings form pulls a typed value
// into. A stored profile may hold any number; a run applies only the interval policy's own
// floors.
struct NumberRule {
    long long default_value;
    long long minimum;
    long long maximum;
};

// The whole-number settings of a run, one row each: every default and bound is read from here.
namespace run_numbers {
inline constexpr NumberRule INTERVAL_FIXED_S{13, 1, 999'999};
inline constexpr NumberRule INTERVAL_MIN_S{10, 1, 999'999};
// The form raises the minimum of this one to the interval_min it has just read.
inline constexpr NumberRule INTERVAL_MAX_S{18, 1, 999'999};
inline constexpr NumberRule SMART_BASE_S{13, 1, 999'999};
inline constexpr NumberRule SMART_JITTER_PCT{12, 0, 80};
inline constexpr NumberRule HOLD_MS{30, 10, 60'000};
inline constexpr NumberRule MAX_PRESSES{0, 0, 999'999}; // 0: no limit
// Minutes, of which the settings keep a fraction: 0.5 is thirty seconds.
inline constexpr NumberRule MAX_MINUTES{0, 0, 100'000}; // 0: no limit
} // namespace run_numbers

// What an empty key list stands for where a profile is stored or shown, and the key of the
// profile that a new profiles file starts with.
inline constexpr std::string_view DEFAULT_KEY = "e";
// The stop key of a new profile, and what an empty stop key shows as in the form.
inline constexpr std::string_view DEFAULT_STOP_KEY = "f12";

// Everything that shapes a run: what a profile holds besides its name, auto-start flag and
// hotkey, and what the engine receives when a run starts. Key names are UTF-8. Holds any
// values; the settings form validates what it puts in.
struct RunSettings {
    std::vector<std::string> keys;          // pressed in turn, starting over after the last one
    std::string stop_key{DEFAULT_STOP_KEY}; // held anywhere, it ends the run
    IntervalModeSetting interval_mode;
    long long interval_fixed = run_numbers::INTERVAL_FIXED_S.default_value;
    long long interval_min = run_numbers::INTERVAL_MIN_S.default_value;
    long long interval_max = run_numbers::INTERVAL_MAX_S.default_value;
    long long smart_base = run_numbers::SMART_BASE_S.default_value;
    long long smart_jitter_pct = run_numbers::SMART_JITTER_PCT.default_value;
    // Run options: how long each key is held down, and the limits that end a run by
    // themselves. The runtime limit is in minutes with any fraction (a limit of seconds is
    // a fraction of a minute); 0 or less: none.
    long long hold_ms = run_numbers::HOLD_MS.default_value;
    long long max_presses = run_numbers::MAX_PRESSES.default_value;
    double max_minutes = static_cast<double>(run_numbers::MAX_MINUTES.default_value);

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

} // namespace pressiva
