#pragma once

#include "keyboard/windows/win32_api.h"

namespace pressiva::keyboard::win32::test_support {

// The US keyboard layout, whose keys the character tests expect ("!" is Shift+1, no key types
// "é"), whatever layout the machine running the tests uses.
inline HKL us_layout() {
    return LoadKeyboardLayoutW(L"00000409", KLF_NOTELLSHELL);
}

} // namespace pressiva::keyboard::win32::test_support
