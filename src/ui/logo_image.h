#pragma once

#include <QImage>
#include <QString>

namespace pressiva::ui {

// Side of the header's logo in pixels.
constexpr int LOGO_SIZE_PX = 40;

// The PNG picture at `path`, as RGBA scaled to LOGO_SIZE_PX square whatever its proportions;
// a null image when it cannot be read or decoded. Safe to call on any thread.
QImage read_logo_image(const QString& path);

} // namespace pressiva::ui
