/*
 * Names a fixed emoji family and looks design faces up in Qt's font database, ignoring letter
 * case.
 */
#include "ui/platform_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace pressiva::ui {

QString system_emoji_family() {
    return QStringLiteral("Noto Color Emoji");
}

bool design_face_installed(const QString& face) {
    return QFontDatabase::families().contains(face, Qt::CaseInsensitive);
}

} // namespace pressiva::ui
