/*
 * Builds the complete dark palette from literal colour strings. Each call of pressiva_theme()
 * parses them anew through hex() and returns the result by value, so callers share no state.
 */
#include "ui/theme_colours.h"

namespace pressiva::ui {

namespace {

// `rgb` must be a form that QColor can parse: "#d51920" gives red 213, green 25, blue 32. A
// misspelt string still compiles and yields an invalid QColor.
QColor hex(const char* rgb) {
    return QColor(QLatin1String(rgb));
}

} // namespace

ThemeColours pressiva_theme() {
    const QColor text = hex("#f4f4f5");
    // Designated initialisers must follow the order in which the struct declares its fields. A
    // field left out compiles too, and holds an invalid QColor.
    return ThemeColours{
        .bg = hex("#0f0f10"),
        .surface = hex("#141416"),
        .card = hex("#1b1c1f"),
        .border = hex("#2a2b31"),
        .text = text,
        .muted = hex("#b0b2b8"),
        .accent = hex("#d51920"),
        .accent_hover = hex("#b3151b"),
        .running_green = hex("#1f8b4c"),
        .stopped_gray = hex("#3a3a3a"),

        .field = hex("#111113"),
        .subtle = hex("#23242a"),
        .subtle_hover = hex("#2b2c33"),
        .ghost_hover = hex("#2a2b31"),
        .primary_disabled = hex("#6b1a1d"),
        .primary_disabled_fg = hex("#cccccc"),
        .quiet_disabled = hex("#1a1b1f"),
        .quiet_disabled_fg = hex("#7a7a80"),
        .hint = hex("#7c7f88"),
        .check_box_outline_base = hex("#8a8d96"),
        .status_light_running = hex("#c9ffd9"),
        .status_light_stopped = hex("#b0b2b8"),

        .log =
            LogColours{
                .background = hex("#101012"),
                .text = text, // lines without a colour of their own
                .info = hex("#b0b2b8"),
                .success = hex("#1f8b4c"),
                .warning = hex("#f39c12"),
                .error = hex("#e74c3c"),
                .highlight = hex("#ff2d3a"),
            },
    };
}

} // namespace pressiva::ui
