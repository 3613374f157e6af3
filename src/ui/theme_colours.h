#pragma once

#include <QColor>

namespace pressiva::ui {

// The colours of the activity log: its text view and one colour per level of line.
struct LogColours {
    QColor background;
    QColor text; // lines whose level has no colour of its own
    QColor info;
    QColor success;
    QColor warning;
    QColor error;
    QColor highlight;
};

// Every colour of the application's look. The style, the status pill and the log take theirs
// from here; no widget names a colour of its own.
struct ThemeColours {
    // The named colours of the design.
    QColor bg;
    QColor surface;
    QColor card;
    QColor border;
    QColor text;
    QColor muted;
    QColor accent;
    QColor accent_hover;
    QColor running_green;
    QColor stopped_gray;

    // Colours of single looks.
    QColor field;               // inside an entry field
    QColor subtle;              // a quiet tool button
    QColor subtle_hover;        // ... under the pointer
    QColor ghost_hover;         // an outlined button under the pointer
    QColor primary_disabled;    // the main action button while it is not offered
    QColor primary_disabled_fg; // ... its caption
    QColor quiet_disabled;      // the other buttons while they are not offered
    QColor quiet_disabled_fg;   // ... their captions, and locked fields' text
    QColor hint;                // the tip below the form
    // The window colour that Fusion darkens into a check box's outline (to about #6c6e76).
    QColor check_box_outline_base;
    QColor status_light_running; // the light of the status pill
    QColor status_light_stopped;

    LogColours log;
};

// Pressiva's dark theme.
ThemeColours pressiva_theme();

} // namespace pressiva::ui
