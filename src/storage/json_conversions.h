#pragma once

#include "storage/profile.h"

#include <QString>
#include <string>

// Lenient conversions of stored JSON values into the record's fields. Hand-edited files hold
// values of any kind; these decide what each kind means and word the failures for the user.
namespace pressiva::storage::json_conversions {

// A short description of a value for error messages: "null", "true", "the number 5",
// "the text 'abc'", "an array", "an object".
QString describe(const Json& value);

// A string unchanged; an integer as its decimal digits; anything else as its JSON text.
QString to_text(const Json& value);

// Integers unchanged, reals truncated toward zero, true 1, false 0, texts holding a whole
// decimal number. Throws StorageError naming `member` for everything else.
qint64 to_whole_number(const Json& value, const char* member);

// Numbers with their fraction, true 1, false 0, texts holding a whole decimal number. Throws
// StorageError naming `member` for everything else.
double to_number(const Json& value, const char* member);

// A whole number as an integer, so that it is written without a fraction ("5", not "5.0");
// any other number as it is.
Json number_json(double value);

// False for null, false, zero, the empty text, the empty array and the empty object.
bool is_truthy(const Json& value);

// JSON text (UTF-8) to QString and back.
QString from_utf8(const std::string& text);
std::string to_utf8(const QString& text);

} // namespace pressiva::storage::json_conversions
