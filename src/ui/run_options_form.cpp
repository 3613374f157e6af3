/*
 * Builds the section for hold time, run limits and start/stop hotkey, and moves those four values
 * between its fields and a profile. show_profile writes the stored values into the fields;
 * read_into parses the fields through the run option rules and writes them back. Reading is in two
 * phases, parse everything and then store, so a FormError from any field leaves both the profile
 * and the fields alone. The hotkey is checked against the stop key and keys already in the
 * profile, so those must be filled in first.
 */
#include "ui/run_options_form.h"

#include "engine/run_settings.h"
#include "storage/profile.h"
#include "ui/card_parts.h"
#include "ui/form_rules.h"
#include "ui/grid_cell.h"
#include "ui/run_option_rules.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace pressiva::ui {

using namespace parts;

namespace {

constexpr int COLUMN_GAP_PX = 10;
constexpr int ROW_GAP_PX = 12;

// A caption over its entry; both explain the field in their tooltip.
QLineEdit* add_field(QGridLayout* grid, QWidget* parent, Cell caption_cell, const QString& caption,
                     const QString& tooltip) {
    QLabel* caption_label = field_caption(parent, caption);
    caption_label->setToolTip(tooltip);
    QLineEdit* entry = form_entry(parent);
    entry->setToolTip(tooltip);
    const bool left_column = caption_cell.column == 0;
    const bool upper_row = caption_cell.row == 1;
    place(grid, caption_label, caption_cell, Sticky::West, {.bottom = 6});
    place(grid, entry, {caption_cell.row + 1, caption_cell.column}, Sticky::Fill,
          {.right = left_column ? COLUMN_GAP_PX : 0, .bottom = upper_row ? ROW_GAP_PX : 0});
    return entry;
}

// Shared by the labels and by read_into, so that an error names the field by the caption the user
// sees.
const QString HOLD_CAPTION = QStringLiteral("Hold each press (ms)");
const QString MAX_PRESSES_CAPTION = QStringLiteral("Stop after N presses");
const QString MAX_MINUTES_CAPTION = QStringLiteral("Stop after M minutes");

// Puts the number that is stored in the field, in place of what was typed: a value pulled into
// its range, or a fraction cut to a whole number, no longer says otherwise.
void show_text(QLineEdit* field, const QString& shown) {
    // Setting the same text again would still move the cursor to the end and drop the selection
    // and undo history.
    if (field->text() != shown)
        field->setText(shown);
}

void show_number(QLineEdit* field, long long value) {
    show_text(field, QString::number(value));
}

} // namespace

RunOptionsForm::RunOptionsForm(QWidget* parent) : QWidget(parent) {
    QGridLayout* grid = plain_grid(this);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    place(grid, label(this, QStringLiteral("Run options"), Variant::CardText, ui_font(11, true)),
          {0, 0, 1, 2}, Sticky::West, {.bottom = 10});
    // Created in reading order, which is the order Tab visits them in.
    hold_entry_ = add_field(grid, this, {1, 0}, HOLD_CAPTION,
                            QStringLiteral("How long each key is held down: %1 to %2 ms.")
                                .arg(run_numbers::HOLD_MS.minimum)
                                .arg(run_numbers::HOLD_MS.maximum));
    hotkey_entry_ = add_field(
        grid, this, {1, 1}, QStringLiteral("Start/stop hotkey"),
        QStringLiteral("Starts and stops a run from any program, e.g. f6 or ctrl+shift+s. "
                       "Empty: none. Must differ from the stop key."));
    max_presses_entry_ =
        add_field(grid, this, {3, 0}, MAX_PRESSES_CAPTION,
                  QStringLiteral("The run ends by itself after this many presses; 0: no limit."));
    max_minutes_entry_ =
        add_field(grid, this, {3, 1}, MAX_MINUTES_CAPTION,
                  QStringLiteral("The run ends by itself after this many minutes (0.5: thirty "
                                 "seconds); 0: no limit."));

    // This is the name for lookups; the hotkey field's differs from its member's,
    // "toggle_key_entry" for hotkey_entry_.
    hold_entry_->setObjectName(QStringLiteral("hold_entry"));
    hotkey_entry_->setObjectName(QStringLiteral("toggle_key_entry"));
    max_presses_entry_->setObjectName(QStringLiteral("max_presses_entry"));
    max_minutes_entry_->setObjectName(QStringLiteral("max_minutes_entry"));

    place(grid,
          label(this, QStringLiteral("0 = no limit | hotkey example: f6 (empty: none)"),
                Variant::Hint, ui_font(9)),
          {5, 0, 1, 2}, Sticky::West, {.top = 10});
}

// Values are shown as stored, without pulling them into range; that happens in read_into.
void RunOptionsForm::show_profile(const storage::Profile& profile) {
    hold_entry_->setText(QString::number(profile.settings.hold_ms));
    max_presses_entry_->setText(QString::number(profile.settings.max_presses));
    max_minutes_entry_->setText(minutes_text(profile.settings.max_minutes));
    hotkey_entry_->setText(profile.toggle_key);
}

void RunOptionsForm::read_into(storage::Profile& profile) const {
    // Read first, so when several fields are wrong the hotkey's error is the one reported.
    const QString toggle_key =
        parse_toggle_key(hotkey_entry_->text(), QString::fromStdString(profile.settings.stop_key),
                         profile.settings.keys);
    const long long hold_ms =
        parse_run_option_number(hold_entry_->text(), HOLD_CAPTION, run_numbers::HOLD_MS);
    const long long max_presses = parse_run_option_number(
        max_presses_entry_->text(), MAX_PRESSES_CAPTION, run_numbers::MAX_PRESSES);
    const double max_minutes = parse_run_option_minutes(
        max_minutes_entry_->text(), MAX_MINUTES_CAPTION, run_numbers::MAX_MINUTES);
    // Nothing below refuses input, so the profile takes all four values or none.
    profile.settings.hold_ms = hold_ms;
    profile.settings.max_presses = max_presses;
    profile.settings.max_minutes = max_minutes;
    profile.toggle_key = toggle_key;
    // Only the numbers are written back; the hotkey field keeps its typed spelling, so "F6" stays
    // on screen while "f6" is stored. The method can be const because it changes the entries, not
    // the pointers to them.
    show_number(hold_entry_, hold_ms);
    show_number(max_presses_entry_, max_presses);
    show_text(max_minutes_entry_, minutes_text(max_minutes));
}

void RunOptionsForm::set_inputs_enabled(bool enabled) {
    for (QLineEdit* input : {hold_entry_, hotkey_entry_, max_presses_entry_, max_minutes_entry_})
        input->setEnabled(enabled);
}

} // namespace pressiva::ui
