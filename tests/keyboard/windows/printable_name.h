#pragma once

#include <cstdio>
#include <string>

namespace pressiva::keyboard::win32::test_support {

// A key name as a quoted ASCII text, for the names of parameterised tests ("\xE2\x98\x83").
inline std::string printable_name(const std::string& name) {
    std::string printable = "\"";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            printable += escaped;
        } else {
            printable += c;
        }
    }
    return printable + "\"";
}

} // namespace pressiva::keyboard::win32::test_support
