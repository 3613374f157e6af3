#pragma once

#include <QString>

namespace pressiva::ui {

// What the design's font lists take from the platform (platform_fonts_unix.cpp,
// platform_fonts_windows.cpp).

// The system's emoji family, which follows the program's own symbol font for any other symbol.
QString system_emoji_family();

// Whether the design's own face `face` (Segoe UI, Cascadia Code) is installed, so that it may
// lead a font list. On Windows the design counts on them without asking. Elsewhere they are
// seldom installed, and a missing first family costs every font a failed match and a sorted
// fallback query of fontconfig before the next family is tried, which slowed the first frame by
// about a millisecond; the face chosen is the same without them.
bool design_face_installed(const QString& face);

} // namespace pressiva::ui
