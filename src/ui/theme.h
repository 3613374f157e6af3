#pragma once

#include <QFont>
#include <optional>

class QWidget;

namespace pressiva::ui {

// Makes the small font of the captions' symbols known to the process (once; later calls do
// nothing). Before the first ui_font() or mono_font() is used.
void register_symbol_font();

// Fonts by the names the design asks for, with fallbacks found on Linux desktops.
QFont ui_font(int point_size, bool bold = false);
QFont mono_font(int point_size);

// Named looks of the application style (AppStyle, set up by AppUI::_setup_styles). A widget opts
// in with set_variant(widget, Variant::Primary) before it is first shown; the style reads the
// "variant" property when it polishes the widget and when it draws it.
enum class Variant {
    // Named styles of the themed widgets.
    Card,      // card frame
    CardTitle, // card heading
    CardSub,   // card subtitle
    Modern,    // entry field or drop-down list
    Primary,   // red main action button
    Ghost,     // outlined button
    Subtle,    // quiet tool button
    // Looks of the plain widgets of the main window and its dialogs.
    Window,       // main window and dialog background
    WindowText,   // text on the window background (dialog captions)
    MainArea,     // area that holds the cards
    Header,       // header band
    HeaderTitle,  // text of the header
    HeaderMuted,  // secondary text of the header
    StatusPill,   // status pill; property "running" switches its colour
    StatusLabel,  // status text inside the pill; property "running" as well
    FieldCaption, // caption above or beside a form field
    CardText,     // main text on a card (statistics)
    CardMuted,    // secondary text on a card
    Hint,         // the tip line under the form
    CardCheck,    // check box on a card
    LogFrame,     // outline around the activity log
    TextView,     // dark multi-line text view (activity log, licence text)
};

// The property value of a variant ("primary", "card-title", ...).
const char* variant_name(Variant variant);
void set_variant(QWidget* widget, Variant variant);
// The variant that a widget was given, if any.
std::optional<Variant> variant_of(const QWidget* widget);

// Re-applies the named look to a widget after a property that the look depends on ("running"
// of the status pill) has changed.
void repolish(QWidget* widget);

} // namespace pressiva::ui
