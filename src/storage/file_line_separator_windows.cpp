/*
 * Defines the line separator as carriage return plus line feed on Windows.
 */
#include "storage/profiles_file.h"

namespace pressiva::storage {

const char* const FILE_LINE_SEPARATOR = "\r\n";

} // namespace pressiva::storage
