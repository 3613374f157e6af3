#pragma once

#include <string_view>

namespace pressiva::storage {

// True when `text`, which must already have parsed as one JSON value, is laid out exactly as
// serialize_profiles_document writes the value it holds, with `newline` between lines: two-space
// indent, ASCII only with the writer's escapes, numbers as the writer spells them, no byte-order
// mark, no newline at the end.
//
// It walks the text once and builds nothing, so that opening a file asks for no second
// serialisation of the whole document just to find out whether writing it back would change
// a byte. It says nothing about repeated member names: the parser reports those.
bool is_in_file_layout(std::string_view text, std::string_view newline);

} // namespace pressiva::storage
