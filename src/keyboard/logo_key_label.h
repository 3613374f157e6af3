#pragma once

#include <string_view>

namespace pressiva::keyboard {

// What this platform calls the key with the system's logo in messages: "Super" on Linux
// desktops, "Windows" on Windows. Its key name stays "windows" everywhere.
std::string_view logo_key_label();

} // namespace pressiva::keyboard
