#pragma once

#include "storage/profile.h"

#include <optional>
#include <string_view>

namespace pressiva::storage {

// Parses JSON text into an ordered document in time linear in the number of members.
//
// nlohmann's own parser stores each member through the ordered map's operator[], which looks
// for the name among the members before it: quadratic for an object with many members, such
// as "profiles" with 100 000 profiles. This reader keeps a hash index per large object while
// it is built. The result is the same as the library's: members in their order, and a name
// given twice keeps its first place with its last value.
//
// Nothing for text that is not one JSON value (trailing text, a syntax error, invalid UTF-8
// inside a string, a number beyond the range of a double). `repeated_name`, when given, is set
// to whether some object named a member more than once, so that an earlier value was dropped.
std::optional<Json> parse_ordered_json(std::string_view text, bool* repeated_name = nullptr);

} // namespace pressiva::storage
