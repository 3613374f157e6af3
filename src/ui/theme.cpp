#include "ui/theme.h"

#include "ui/platform_fonts.h"

#include <QFontDatabase>
#include <QStyle>
#include <QWidget>

namespace pressiva::ui {

namespace {

// The few symbols of the captions come from a small font that travels with the program
// (assets/make_symbol_font.py, assets/make_symbol_outlines.py), so that they show whether or
// not an emoji font is installed. Where Qt draws text with FreeType it holds the emoji font's
// colour pictures, which are faster to draw than the full font's large ones; on Windows, whose
// text engines draw no such pictures, it holds outlines traced from them. The system's emoji
// family follows for any other symbol.
const QStringList SYMBOL_FAMILIES = {QStringLiteral("Pressiva Symbols"), system_emoji_family()};

// The emoji families come last so that symbol glyphs missing from the text fonts (💾, 🧩, 📊)
// are drawn in colour instead of as empty boxes.
const QStringList SANS_TEXT_FAMILIES = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")};
const QStringList MONO_TEXT_FAMILIES = {QStringLiteral("DejaVu Sans Mono"),
                                        QStringLiteral("monospace")};

// The design's own faces lead the lists where they are installed (design_face_installed).
QStringList families_led_by(const QString& design_face, const QStringList& text_families) {
    QStringList families;
    if (design_face_installed(design_face))
        families << design_face;
    return families + text_families + SYMBOL_FAMILIES;
}

} // namespace

void register_symbol_font() {
    // The font database belongs to the process, and every window of it shares the font. The
    // build puts the platform's form of the font under this name.
    static const bool registered =
        QFontDatabase::addApplicationFont(QStringLiteral(":/pressiva/assets/symbols.ttf")) >= 0;
    Q_UNUSED(registered);
}

QFont ui_font(int point_size, bool bold) {
    // Chosen once: the installed families do not change while the process runs.
    static const QStringList families =
        families_led_by(QStringLiteral("Segoe UI"), SANS_TEXT_FAMILIES);
    QFont font;
    font.setFamilies(families);
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont mono_font(int point_size) {
    static const QStringList families =
        families_led_by(QStringLiteral("Cascadia Code"), MONO_TEXT_FAMILIES);
    QFont font;
    font.setFamilies(families);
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

std::optional<Variant> variant_of(const QWidget* widget) {
    const QVariant value = widget->property("variant");
    if (!value.isValid())
        return std::nullopt;
    const QString name = value.toString();
    for (int index = 0; index <= static_cast<int>(Variant::TextView); ++index) {
        const auto variant = static_cast<Variant>(index);
        if (name == QLatin1String(variant_name(variant)))
            return variant;
    }
    return std::nullopt;
}

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace pressiva::ui
