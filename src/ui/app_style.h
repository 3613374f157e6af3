#pragma once

#include "ui/theme.h"
#include "ui/theme_colours.h"

#include <QProxyStyle>
#include <optional>

namespace pressiva::ui {

// The application's look: the Fusion style underneath, with the named looks of set_variant()
// given to each widget when it is polished (colours, outlines, paddings) and the controls that
// the design draws its own way drawn here: flat buttons in three kinds, outlined entry fields,
// and the outlined frames of the header, the status pill and the log.
class AppStyle : public QProxyStyle {
public:
    explicit AppStyle(ThemeColours colours);

    // The dark palette for what the style draws without a named look (drop-down lists,
    // scroll bars, separators, message boxes).
    QPalette standardPalette() const override;

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl sub_control, const QWidget* widget) const override;

private:
    void polish_frame(QWidget* widget, Variant variant) const;
    std::optional<QColor> frame_background(const QWidget* frame, Variant variant) const;
    void draw_button(Variant variant, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const;

    ThemeColours colours_;
};

} // namespace pressiva::ui
