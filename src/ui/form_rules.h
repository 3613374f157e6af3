#pragma once

#include "engine/run_settings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pressiva::ui {

// Splits the key field at commas, trims and lower-cases each name and drops empty ones.
QStringList parse_keys_list(const QString& text);

// Reads a number typed by the user, truncates it to a whole number and pulls it into [mn, mx].
// Text that is not a number (or is infinite or NaN) gives `fallback`, unclamped.
long long clamp_int(const QString& text, long long fallback, long long mn = 1,
                    long long mx = 999999);

// clamp_int with the default and the bounds of a number's row in the run settings' table.
long long clamp_to(const QString& text, const NumberRule& rule);

// Whether `text` (trimmed) is a finite number as clamp_int reads one.
bool is_readable_number(const QString& text);

// The finite number that `text` (trimmed) holds, as clamp_int reads it but with its fraction;
// nothing for text that is not one.
std::optional<double> read_number(const QString& text);

// Removes Unicode white space at both ends.
QString trim_text(const QString& text);

} // namespace pressiva::ui
