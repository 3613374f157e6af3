/*
 * Answers with fixed values, without querying the installed fonts.
 */
#include "ui/platform_fonts.h"

namespace pressiva::ui {

QString system_emoji_family() {
    return QStringLiteral("Segoe UI Emoji");
}

bool design_face_installed(const QString&) {
    return true;
}

} // namespace pressiva::ui
