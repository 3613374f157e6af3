#include "ui/theme.h"

#include <QStyle>
#include <QWidget>

namespace pressiva::ui {

namespace {

// The emoji family comes last so that symbol glyphs missing from the text fonts (💾, 🧩, 📊)
// are drawn in colour instead of as empty boxes.
const QStringList SANS_FAMILIES = {QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                                   QStringLiteral("Noto Sans"), QStringLiteral("Noto Color Emoji")};
const QStringList MONO_FAMILIES = {QStringLiteral("Cascadia Code"),
                                   QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace"),
                                   QStringLiteral("Noto Color Emoji")};

} // namespace

QFont ui_font(int point_size, bool bold) {
    QFont font;
    font.setFamilies(SANS_FAMILIES);
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont mono_font(int point_size) {
    QFont font;
    font.setFamilies(MONO_FAMILIES);
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(point_size);
    return font;
}

const char* variant_name(Variant variant) {
    switch (variant) {
    case Variant::Card:
        return "card";
    case Variant::CardTitle:
        return "card-title";
    case Variant::CardSub:
        return "card-sub";
    case Variant::Modern:
        return "modern";
    case Variant::Primary:
        return "primary";
    case Variant::Ghost:
        return "ghost";
    case Variant::Subtle:
        return "subtle";
    case Variant::Window:
        return "window";
    case Variant::WindowText:
        return "window-text";
    case Variant::MainArea:
        return "main-area";
    case Variant::Header:
        return "header";
    case Variant::HeaderTitle:
        return "header-title";
    case Variant::HeaderMuted:
        return "header-muted";
    case Variant::StatusPill:
        return "status-pill";
    case Variant::StatusLabel:
        return "status-label";
    case Variant::FieldCaption:
        return "field-caption";
    case Variant::CardText:
        return "card-text";
    case Variant::CardMuted:
        return "card-muted";
    case Variant::Hint:
        return "hint";
    case Variant::CardCheck:
        return "card-check";
    case Variant::LogFrame:
        return "log-frame";
    case Variant::TextView:
        return "text-view";
    }
    return "";
}

void set_variant(QWidget* widget, Variant variant) {
    widget->setProperty("variant", QString::fromLatin1(variant_name(variant)));
}

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace pressiva::ui
