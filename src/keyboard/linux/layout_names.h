#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pressiva::keyboard::linux_input {

// The XKB names that pick a keyboard layout ("rules, model, layout, variant, options"). Empty
// parts take libxkbcommon's defaults (evdev rules, pc105, us).
struct LayoutNames {
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;

    friend bool operator==(const LayoutNames&, const LayoutNames&) = default;
};

// Reads an environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The layout the desktop most likely uses, from what a program outside the compositor can see:
// the XKB_DEFAULT_RULES/MODEL/LAYOUT/VARIANT/OPTIONS variables when XKB_DEFAULT_LAYOUT is set
// (the user's own choice, and what libxkbcommon itself honours), otherwise the XKBMODEL,
// XKBLAYOUT, XKBVARIANT and XKBOPTIONS of the system keyboard file (`system_keyboard_file`, the
// text of /etc/default/keyboard on Debian and Ubuntu, empty when there is none).
//
// GNOME and KDE keep their per-user layout in their own settings, which only the compositor
// reads; the presses go to the compositor as key positions, so a layout that differs from the
// one chosen here types what the compositor's layout has on those positions.
LayoutNames session_layout_names(const EnvironmentLookup& environment,
                                 std::string_view system_keyboard_file);

// "de (nodeadkeys)" or "us": the layout as the user names it, for messages.
std::string layout_label(const LayoutNames& names);

} // namespace pressiva::keyboard::linux_input
