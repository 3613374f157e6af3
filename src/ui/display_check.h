#pragma once

#include <string>

namespace pressiva::ui {

// Why this process cannot show a window, as one line for the user ("Pressiva needs a desktop
// session: no X display at ':99'."), or an empty text when it can. Checked before the toolkit
// starts, whose own failure is an abort that advises reinstalling. Only the X11 case is
// checked: other platforms (Windows, Wayland, offscreen) always pass.
std::string missing_display_reason();

} // namespace pressiva::ui
