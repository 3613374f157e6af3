// The look of the application: the Fusion style as a base, a dark palette for what the style
// draws itself (drop-down lists, scroll bars, separators, message boxes) and one style sheet
// with the named looks that widgets take through set_variant().

#include "ui/app_ui.h"
#include "ui/theme.h"

#include <QApplication>
#include <cstdlib>
#include <QPalette>
#include <QStyleFactory>

namespace pressiva::ui {

namespace {

// Colours of the named styles that the palette does not hold.
const QString MODERN_FIELD = QStringLiteral("#111113");
const QString SUBTLE_BG = QStringLiteral("#23242a");
const QString SUBTLE_HOVER = QStringLiteral("#2b2c33");
const QString GHOST_HOVER = QStringLiteral("#2a2b31");
const QString PRIMARY_DISABLED_BG = QStringLiteral("#6b1a1d");
const QString PRIMARY_DISABLED_FG = QStringLiteral("#cccccc");
const QString QUIET_DISABLED_BG = QStringLiteral("#1a1b1f");
const QString QUIET_DISABLED_FG = QStringLiteral("#7a7a80");
const QString HINT_FG = QStringLiteral("#7c7f88");
const QString WHITE = QStringLiteral("white");

QString selector(const char* widget_class, Variant variant) {
    return QStringLiteral("%1[variant=\"%2\"]")
        .arg(QLatin1String(widget_class), QLatin1String(variant_name(variant)));
}

// Builds "selector { body }" rules one after the other; later rules win over earlier ones of
// the same specificity, so state rules follow their base rule.
class SheetBuilder {
public:
    SheetBuilder& rule(const QString& selector, const QString& body) {
        sheet_ += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
        return *this;
    }
    QString text() const { return sheet_; }

private:
    QString sheet_;
};

} // namespace

void AppUI::_setup_styles() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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

    SheetBuilder sheet;
    // Backgrounds and text of the plain widgets.
    sheet
        .rule(selector("QMainWindow", Variant::Window) + QStringLiteral(", ") +
                  selector("QDialog", Variant::Window),
              QStringLiteral("background: %1;").arg(bg))
        .rule(selector("QLabel", Variant::WindowText),
              QStringLiteral("color: %1; background: %2;").arg(text, bg))
        .rule(selector("QFrame", Variant::MainArea), QStringLiteral("background: %1;").arg(bg))
        .rule(selector("QFrame", Variant::Header),
              QStringLiteral("background: %1; border: 1px solid %2;").arg(surface, border))
        .rule(selector("QLabel", Variant::HeaderTitle),
              QStringLiteral("color: %1; background: %2;").arg(text, surface))
        .rule(selector("QLabel", Variant::HeaderMuted),
              QStringLiteral("color: %1; background: %2;").arg(muted, surface))
        .rule(selector("QFrame", Variant::StatusPill),
              QStringLiteral("background: %1; border: 1px solid %2;").arg(stopped_gray, border))
        .rule(selector("QFrame", Variant::StatusPill) + QStringLiteral("[running=\"true\"]"),
              QStringLiteral("background: %1;").arg(running_green))
        .rule(selector("QLabel", Variant::StatusLabel),
              QStringLiteral("color: %1; background: %2; padding: 8px 12px;")
                  .arg(WHITE, stopped_gray))
        .rule(selector("QLabel", Variant::StatusLabel) + QStringLiteral("[running=\"true\"]"),
              QStringLiteral("background: %1;").arg(running_green))
        .rule(selector("QLabel", Variant::FieldCaption),
              QStringLiteral("color: %1; background: %2;").arg(muted, card))
        .rule(selector("QLabel", Variant::CardText),
              QStringLiteral("color: %1; background: %2;").arg(text, card))
        .rule(selector("QLabel", Variant::CardMuted),
              QStringLiteral("color: %1; background: %2;").arg(muted, card))
        .rule(selector("QLabel", Variant::Hint),
              QStringLiteral("color: %1; background: %2;").arg(HINT_FG, card))
        // The check box shows the card through (no background of its own): its palette holds
        // the colours of its box, which a background here would replace (see the layout).
        .rule(selector("QCheckBox", Variant::CardCheck), QStringLiteral("color: %1;").arg(text))
        .rule(selector("QCheckBox", Variant::CardCheck) + QStringLiteral(":disabled"),
              QStringLiteral("color: %1;").arg(QUIET_DISABLED_FG))
        // The log view takes no rule: its colours are in its palette (see ActivityLog).
        .rule(selector("QFrame", Variant::LogFrame),
              QStringLiteral("background: %1; border: 1px solid %1;").arg(border));

    // The named styles of the themed widgets.
    sheet.rule(selector("QFrame", Variant::Card), QStringLiteral("background: %1;").arg(card))
        .rule(selector("QLabel", Variant::CardTitle),
              QStringLiteral("color: %1; background: %2;").arg(text, card))
        .rule(selector("QLabel", Variant::CardSub),
              QStringLiteral("color: %1; background: %2;").arg(muted, card))
        .rule(selector("QLineEdit", Variant::Modern),
              QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 10px;")
                  .arg(MODERN_FIELD, text, border))
        .rule(selector("QLineEdit", Variant::Modern) + QStringLiteral(":disabled"),
              QStringLiteral("color: %1;").arg(QUIET_DISABLED_FG))
        .rule(selector("QComboBox", Variant::Modern), QStringLiteral("padding: 8px;"))
        .rule(selector("QPushButton", Variant::Primary),
              QStringLiteral("background: %1; color: %2; border: 0; padding: 14px 20px; "
                             "outline: none;")
                  .arg(accent, WHITE))
        .rule(selector("QPushButton", Variant::Primary) + QStringLiteral(":hover"),
              QStringLiteral("background: %1;").arg(accent_hover))
        .rule(selector("QPushButton", Variant::Primary) + QStringLiteral(":disabled"),
              QStringLiteral("background: %1; color: %2;")
                  .arg(PRIMARY_DISABLED_BG, PRIMARY_DISABLED_FG))
        .rule(selector("QPushButton", Variant::Ghost),
              QStringLiteral("background: %1; color: %2; border: 1px solid %3; "
                             "padding: 14px 20px;")
                  .arg(card, text, border))
        .rule(selector("QPushButton", Variant::Ghost) + QStringLiteral(":hover"),
              QStringLiteral("background: %1;").arg(GHOST_HOVER))
        .rule(
            selector("QPushButton", Variant::Ghost) + QStringLiteral(":disabled"),
            QStringLiteral("background: %1; color: %2;").arg(QUIET_DISABLED_BG, QUIET_DISABLED_FG))
        .rule(selector("QPushButton", Variant::Subtle),
              QStringLiteral("background: %1; color: %2; border: 0; padding: 12px 16px;")
                  .arg(SUBTLE_BG, text))
        .rule(selector("QPushButton", Variant::Subtle) + QStringLiteral(":hover"),
              QStringLiteral("background: %1;").arg(SUBTLE_HOVER))
        .rule(
            selector("QPushButton", Variant::Subtle) + QStringLiteral(":disabled"),
            QStringLiteral("background: %1; color: %2;").arg(QUIET_DISABLED_BG, QUIET_DISABLED_FG));

    if (!getenv("NOSHEET")) qApp->setStyleSheet(sheet.text());
}

} // namespace pressiva::ui
