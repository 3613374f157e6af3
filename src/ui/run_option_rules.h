#pragma once

#include <QString>

// The rules of the run options in the settings form: the three numbers follow clamp_int like
// the other numeric fields and are never refused; the start/stop hotkey is refused when the
// keyboard cannot use it as one.
namespace pressiva::ui {

inline constexpr long long HOLD_MS_DEFAULT = 30;
inline constexpr long long HOLD_MS_MIN = 10;
inline constexpr long long HOLD_MS_MAX = 60'000;
inline constexpr long long MAX_PRESSES_LIMIT = 999'999; // 0 means no limit
inline constexpr long long MAX_MINUTES_LIMIT = 100'000; // 0 means no limit

// "Hold each press (ms)": default 30, 10 to 60000.
long long parse_hold_ms(const QString& text);

// "Stop after N presses": default 0 (no limit), 0 to 999999.
long long parse_max_presses(const QString& text);

// "Stop after M minutes": default 0 (no limit), 0 to 100000.
long long parse_max_minutes(const QString& text);

// "Start/stop hotkey", trimmed and lower-cased; empty means none. `stop_key` is the validated
// stop key. Throws FormError when the hotkey is not a key name the keyboard understands, is
// not one key with optional modifiers, or is the stop key itself (pressing it would both stop
// the run and start the next one).
QString parse_toggle_key(const QString& text, const QString& stop_key);

} // namespace pressiva::ui
