/*
 * Defines the line separator as a single line feed on Unix.
 */
#include "storage/profiles_file.h"

namespace pressiva::storage {

const char* const FILE_LINE_SEPARATOR = "\n";

} // namespace pressiva::storage
