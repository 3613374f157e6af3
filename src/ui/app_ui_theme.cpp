// The look of the application: the application style (AppStyle: Fusion underneath, with the
// named looks that widgets take through set_variant()) and a dark palette for what the style
// draws without a named look (drop-down lists, scroll bars, separators, message boxes).

#include "ui/app_style.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>

namespace pressiva::ui {

namespace {

// Colours of the palette that the design's colour list does not hold.
const QString SUBTLE_BG = QStringLiteral("#23242a");
const QString QUIET_DISABLED_FG = QStringLiteral("#7a7a80");
const QString WHITE = QStringLiteral("white");

} // namespace

void AppUI::_setup_styles() {
    QApplication::setStyle(new AppStyle(ThemeColours{
        .bg = QColor(bg),
        .surface = QColor(surface),
        .card = QColor(card),
        .border = QColor(border),
        .text = QColor(text),
        .muted = QColor(muted),
        .accent = QColor(accent),
        .accent_hover = QColor(accent_hover),
        .running_green = QColor(running_green),
        .stopped_gray = QColor(stopped_gray),
    }));
    register_symbol_font();

    QPalette palette;
    palette.setColor(QPalette::Window, QColor(bg));
    palette.setColor(QPalette::WindowText, QColor(text));
    palette.setColor(QPalette::Base, QColor(card));
    palette.setColor(QPalette::AlternateBase, QColor(surface));
    palette.setColor(QPalette::Text, QColor(text));
    palette.setColor(QPalette::Button, QColor(SUBTLE_BG));
    palette.setColor(QPalette::ButtonText, QColor(text));
    palette.setColor(QPalette::Highlight, QColor(accent));
    palette.setColor(QPalette::HighlightedText, QColor(WHITE));
    palette.setColor(QPalette::PlaceholderText, QColor(text));
    palette.setColor(QPalette::ToolTipBase, QColor(card));
    palette.setColor(QPalette::ToolTipText, QColor(text));
    palette.setColor(QPalette::Light, QColor(border));
    palette.setColor(QPalette::Midlight, QColor(border));
    palette.setColor(QPalette::Mid, QColor(border));
    palette.setColor(QPalette::Dark, QColor(bg));
    palette.setColor(QPalette::Shadow, QColor(bg));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(QUIET_DISABLED_FG));
    QApplication::setPalette(palette);
}

} // namespace pressiva::ui
