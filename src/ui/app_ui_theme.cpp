// The look of the application: the application style (AppStyle: Fusion underneath, with the
// named looks that widgets take through set_variant()) and a dark palette for what the style
// draws without a named look (drop-down lists, scroll bars, separators, message boxes).

#include "ui/app_style.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

#include <QApplication>

namespace pressiva::ui {

void AppUI::_setup_styles() {
    auto* style = new AppStyle(theme);
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    register_symbol_font();
}

} // namespace pressiva::ui
