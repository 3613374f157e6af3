#include "ui/app_style.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <optional>

namespace pressiva::ui {

namespace {

// Entry fields: a one-pixel outline and ten pixels of padding inside it.
constexpr int FIELD_BORDER_PX = 1;
constexpr int FIELD_PADDING_PX = 10;
// Drop-down lists: the text stands eight pixels inside the left edge, and the list is this much
// larger than the Fusion style makes it (the padding of the design, less part of Fusion's own
// frame and arrow allowance).
constexpr int COMBO_PADDING_PX = 8;
constexpr QSize COMBO_GROWTH(6, 12);
// Around the status text of the pill: 8 px above and below, 12 px at the sides plus the 4 px
// that a label with a text keeps from its side edges.
constexpr QMargins STATUS_LABEL_PADDING(16, 8, 16, 8);

// Paddings and outline of the three kinds of button.
struct ButtonLook {
    QMargins padding;
    bool outlined = false;
};

std::optional<ButtonLook> button_look(Variant variant) {
    switch (variant) {
    case Variant::Primary:
        return ButtonLook{QMargins(20, 14, 20, 14), false};
    case Variant::Ghost:
        return ButtonLook{QMargins(20, 14, 20, 14), true};
    case Variant::Subtle:
        return ButtonLook{QMargins(16, 12, 16, 12), false};
    default:
        return std::nullopt;
    }
}

// The widget's variant when it is of the class that the variant is meant for.
template <typename Widget> std::optional<Variant> variant_of_a(const QWidget* widget) {
    if (!widget || !qobject_cast<const Widget*>(widget))
        return std::nullopt;
    return variant_of(widget);
}

// A line of `width` pixels just inside the edges of `rect`, filled as four strips rather than
// stroked: on a scaled screen it stays as wide as pixels of the design and flush with the
// edges (a stroke centred on the edge would lose its outer half at the top and left).
void draw_outline(QPainter* painter, const QRect& rect, const QColor& colour, int width = 1) {
    const QRectF edges(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing); // a fractional scale blends the edge pixels
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRect(QRectF(edges.x(), edges.bottom() - width, edges.width(), width));
    painter->drawRect(QRectF(edges.right() - width, edges.y(), width, edges.height()));
    painter->drawRect(QRectF(edges.x(), edges.y(), width, edges.height()));
    painter->drawRect(QRectF(edges.x(), edges.y(), edges.width(), width));
    painter->restore();
}

// The mark of the field or button that has the keyboard focus: a ring of two pixels inside its
// edges. It shows once the keyboard has moved the focus in the window, as focus rectangles do,
// so the window looks as designed until the keyboard is used.
constexpr int FOCUS_RING_PX = 2;

bool has_keyboard_focus(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) &&
           (option->state & QStyle::State_KeyboardFocusChange);
}

bool outlined_frame(Variant variant) {
    return variant == Variant::Header || variant == Variant::StatusPill ||
           variant == Variant::LogFrame;
}

bool is_running(const QWidget* widget) {
    return widget->property("running").toBool();
}

// Text and background of a label on a given background, the same in every state.
void paint_label(QWidget* widget, const QColor& foreground, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

AppStyle::AppStyle(ThemeColours colours)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), colours_(colours) {}

QPalette AppStyle::standardPalette() const {
    const ThemeColours& c = colours_;
    QPalette palette;
    palette.setColor(QPalette::Window, c.bg);
    palette.setColor(QPalette::WindowText, c.text);
    palette.setColor(QPalette::Base, c.card);
    palette.setColor(QPalette::AlternateBase, c.surface);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.subtle);
    palette.setColor(QPalette::ButtonText, c.text);
    palette.setColor(QPalette::Highlight, c.accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, c.text);
    palette.setColor(QPalette::ToolTipBase, c.card);
    palette.setColor(QPalette::ToolTipText, c.text);
    palette.setColor(QPalette::Light, c.border);
    palette.setColor(QPalette::Midlight, c.border);
    palette.setColor(QPalette::Mid, c.border);
    palette.setColor(QPalette::Dark, c.bg);
    palette.setColor(QPalette::Shadow, c.bg);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.quiet_disabled_fg);
    return palette;
}

void AppStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    const std::optional<Variant> variant = variant_of(widget);
    if (!variant)
        return;
    const ThemeColours& c = colours_;
    if (qobject_cast<QLabel*>(widget)) {
        switch (*variant) {
        case Variant::WindowText:
            paint_label(widget, c.text, c.bg);
            break;
        case Variant::HeaderTitle:
            paint_label(widget, c.text, c.surface);
            break;
        case Variant::HeaderMuted:
            paint_label(widget, c.muted, c.surface);
            break;
        case Variant::StatusLabel:
            paint_label(widget, Qt::white, is_running(widget) ? c.running_green : c.stopped_gray);
            widget->setContentsMargins(STATUS_LABEL_PADDING);
            break;
        case Variant::FieldCaption:
        case Variant::CardMuted:
        case Variant::CardSub:
            paint_label(widget, c.muted, c.card);
            break;
        case Variant::CardText:
        case Variant::CardTitle:
            paint_label(widget, c.text, c.card);
            break;
        case Variant::Hint:
            paint_label(widget, c.hint, c.card);
            break;
        default:
            break;
        }
        return;
    }
    if (*variant == Variant::CardCheck) {
        QPalette palette = widget->palette();
        // Fusion fills the box with the base colour (the card's) and outlines it with the
        // window colour darkened, which on the card's own colour would not show.
        palette.setColor(QPalette::Window, c.check_box_outline_base);
        palette.setColor(QPalette::WindowText, c.text);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, c.quiet_disabled_fg);
        widget->setPalette(palette);
        return;
    }
    if (*variant == Variant::Modern && qobject_cast<QLineEdit*>(widget)) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, c.field);
        palette.setColor(QPalette::Text, c.text);
        palette.setColor(QPalette::Disabled, QPalette::Text, c.quiet_disabled_fg);
        widget->setPalette(palette);
        return;
    }
    if (*variant == Variant::Window) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, c.bg);
        widget->setPalette(palette);
        return;
    }
    if (qobject_cast<QFrame*>(widget))
        polish_frame(widget, *variant);
}

void AppStyle::polish_frame(QWidget* widget, Variant variant) const {
    if (!outlined_frame(variant))
        return;
    // The content starts inside the outline of one pixel that drawControl draws.
    auto* frame = static_cast<QFrame*>(widget);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
}

std::optional<QColor> AppStyle::frame_background(const QWidget* frame, Variant variant) const {
    switch (variant) {
    case Variant::MainArea:
        return colours_.bg;
    case Variant::Card:
        return colours_.card;
    case Variant::Header:
        return colours_.surface;
    case Variant::StatusPill:
        return is_running(frame) ? colours_.running_green : colours_.stopped_gray;
    case Variant::LogFrame:
        return colours_.border;
    default:
        return std::nullopt;
    }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelLineEdit && variant_of_a<QLineEdit>(widget) == Variant::Modern) {
        painter->fillRect(option->rect, colours_.field);
        if (has_keyboard_focus(option))
            draw_outline(painter, option->rect, colours_.accent, FOCUS_RING_PX);
        else
            draw_outline(painter, option->rect, colours_.border);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    if (element == CE_PushButton) {
        if (const std::optional<Variant> variant = variant_of_a<QPushButton>(widget);
            variant && button_look(*variant)) {
            draw_button(*variant, option, painter, widget);
            return;
        }
    }
    if (element == CE_ShapedFrame) {
        // The frames of the design paint their own background here instead of through their
        // palette, which their children would inherit (and Fusion draws the outlines of
        // drop-down lists and scroll bars from the palette's window colour).
        if (const std::optional<Variant> variant = variant_of_a<QFrame>(widget)) {
            if (const std::optional<QColor> background = frame_background(widget, *variant)) {
                painter->fillRect(option->rect, *background);
                if (outlined_frame(*variant)) {
                    draw_outline(painter, option->rect, colours_.border);
                }
                return;
            }
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::draw_button(Variant variant, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button)
        return;
    const ButtonLook look = *button_look(variant);
    const bool enabled = option->state & State_Enabled;
    const bool hovered = enabled && (option->state & State_MouseOver);
    QColor background;
    QColor foreground;
    switch (variant) {
    case Variant::Primary:
        background = !enabled  ? colours_.primary_disabled
                     : hovered ? colours_.accent_hover
                               : colours_.accent;
        foreground = enabled ? QColor(Qt::white) : colours_.primary_disabled_fg;
        break;
    case Variant::Ghost:
        background = !enabled  ? colours_.quiet_disabled
                     : hovered ? colours_.ghost_hover
                               : colours_.card;
        foreground = enabled ? colours_.text : colours_.quiet_disabled_fg;
        break;
    default:
        background = !enabled  ? colours_.quiet_disabled
                     : hovered ? colours_.subtle_hover
                               : colours_.subtle;
        foreground = enabled ? colours_.text : colours_.quiet_disabled_fg;
        break;
    }
    painter->fillRect(option->rect, background);
    QRect inside = option->rect;
    if (look.outlined) {
        draw_outline(painter, option->rect, colours_.border);
        inside.adjust(1, 1, -1, -1);
    }

    QStyleOptionButton label(*button);
    label.rect = inside.marginsRemoved(look.padding);
    label.state &= ~(State_Sunken | State_On); // the caption does not move when pressed
    label.palette.setColor(QPalette::ButtonText, foreground);
    label.palette.setColor(QPalette::Disabled, QPalette::ButtonText, foreground);
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);

    if (has_keyboard_focus(option)) {
        // On the accent's red, the ring is in the text's colour; elsewhere it is the accent.
        const QColor ring = variant == Variant::Primary ? colours_.text : colours_.accent;
        draw_outline(painter, option->rect, ring, FOCUS_RING_PX);
    }
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
    switch (type) {
    case CT_PushButton:
        if (const std::optional<Variant> variant = variant_of_a<QPushButton>(widget)) {
            if (const std::optional<ButtonLook> look = button_look(*variant)) {
                const int outline = look->outlined ? 2 : 0;
                return size.grownBy(look->padding) + QSize(outline, outline);
            }
        }
        break;
    case CT_LineEdit:
        if (variant_of_a<QLineEdit>(widget) == Variant::Modern) {
            const int around = 2 * (FIELD_BORDER_PX + FIELD_PADDING_PX);
            return size + QSize(around, around);
        }
        break;
    case CT_ComboBox:
        if (variant_of_a<QComboBox>(widget) == Variant::Modern)
            return QProxyStyle::sizeFromContents(type, option, size, widget) + COMBO_GROWTH;
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption* option,
                               const QWidget* widget) const {
    if (element == SE_LineEditContents && variant_of_a<QLineEdit>(widget) == Variant::Modern) {
        const int inset = FIELD_BORDER_PX + FIELD_PADDING_PX;
        return option->rect.adjusted(inset, inset, -inset, -inset);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl sub_control, const QWidget* widget) const {
    QRect rect = QProxyStyle::subControlRect(control, option, sub_control, widget);
    if (control == CC_ComboBox && sub_control == SC_ComboBoxEditField &&
        variant_of_a<QComboBox>(widget) == Variant::Modern) {
        // The text keeps the padding from the left edge.
        const int left = option->rect.left() + COMBO_PADDING_PX;
        if (rect.left() < left)
            rect.setLeft(left);
    }
    return rect;
}

} // namespace pressiva::ui
