#pragma once

#include "engine/run_settings.h"

#include <QString>
#include <string>
#include <vector>

// The rule of the start/stop hotkey in the run options: refused when the keyboard cannot use it
// as one. (The numbers of the run options follow clamp_to like the other numeric fields.)
namespace pressiva::ui {

// "Start/stop hotkey", trimmed and lower-cased; empty means none. `stop_key` and `keys` are the
// validated stop key and key list. Throws FormError when the hotkey is not a key name the
// keyboard understands, is not one key with optional modifiers, is the stop key itself
// (pressing it would both stop the run and start the next one) or is one of the keys (the
// run's own press would stop it).
// A number field of the run options, named `field` ("Hold each press (ms)"): read as clamp_to
// reads it, and pulled into the rule's range; empty gives the default. Throws FormError, naming
// the field and its range, for text that is not a number, rather than putting the default in
// place of what the user meant.
long long parse_run_option_number(const QString& text, const QString& field,
                                  const NumberRule& rule);

// The runtime limit's field, named `field`: read as parse_run_option_number reads a number but
// keeping its fraction ("0.5" is thirty seconds, not no limit), pulled into the rule's range.
double parse_run_option_minutes(const QString& text, const QString& field, const NumberRule& rule);

// Minutes as their field shows them: "30", "0.5", "1.25"; never with an exponent.
QString minutes_text(double minutes);

QString parse_toggle_key(const QString& text, const QString& stop_key,
                         const std::vector<std::string>& keys);

} // namespace pressiva::ui
