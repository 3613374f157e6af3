/*
 * Supplies the Unix label as a literal, so the returned view stays valid.
 */
#include "keyboard/logo_key_label.h"

namespace pressiva::keyboard {

std::string_view logo_key_label() {
    return "Super";
}

} // namespace pressiva::keyboard
