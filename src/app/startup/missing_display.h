#pragma once

#include <string>

namespace pressiva::app::startup {

// Why this process cannot show a window, as one line for the user ("Pressiva needs a desktop
// session: no X display at ':99'."), or an empty text when it can. Connects to the display to
// find out. Only the X11 case is checked (missing_display_x11.cpp): other platforms (Windows,
// Wayland, offscreen) always pass.
std::string missing_display_reason();

} // namespace pressiva::app::startup
