/*
 * Builds the form for keys, stop key, interval mode and auto-start, and moves them between the
 * widgets and a profile. The entries of all three modes exist from the start; refresh_mode_fields
 * places and shows those of the mode in the list and hides the others, whose text stays.
 * show_profile and read_into handle the numbers of every mode, so switching modes loses none of
 * them. Unreadable numbers are not refused here; only an empty key list or stop key raises a
 * FormError, before the profile is touched.
 */
#include "ui/settings_form.h"

#include "engine/run_settings.h"
#include "storage/profile.h"
#include "ui/card_parts.h"
#include "ui/combo_text.h"
#include "ui/form_error.h"
#include "ui/form_rules.h"
#include "ui/grid_cell.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pressiva::ui {

using namespace parts;

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString text_of(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The entries of the mode list, in this order.
QStringList interval_mode_names() {
    // The list shows the modes' own names because the shown text is what gets parsed back into a
    // mode, by refresh_mode_fields and read_into.
    QStringList names;
    for (const IntervalMode mode : {IntervalMode::Fixed, IntervalMode::Random, IntervalMode::Smart})
        names << text_of(interval_mode_name(mode));
    return names;
}

// Gives the comma-separated form that the keys field takes: "e" and "space" become "e, space".
QString joined_keys(const std::vector<std::string>& keys) {
    QStringList names;
    for (const std::string& key : keys)
        names << text_of(key);
    return names.join(QStringLiteral(", "));
}

} // namespace

// Inputs are created from top to bottom, since Tab visits widgets in the order of their creation
// unless told otherwise. The mode must be in the list before the closing refresh_mode_fields call,
// which reads it from there.
SettingsForm::SettingsForm(QWidget* parent) : QWidget(parent) {
    QGridLayout* grid = plain_grid(this);
    grid->setColumnStretch(0, 1);

    place(grid, field_caption(this, QStringLiteral("Keys (comma separated)")), {0, 0}, Sticky::West,
          {.bottom = 6});
    keys_entry_ = form_entry(this);
    keys_entry_->setObjectName(QStringLiteral("keys_entry"));
    place(grid, keys_entry_, {1, 0}, Sticky::Fill, {.bottom = 14});
    place(grid, field_caption(this, QStringLiteral("Stop key")), {2, 0}, Sticky::West,
          {.bottom = 6});
    stop_entry_ = form_entry(this);
    stop_entry_->setObjectName(QStringLiteral("stop_entry"));
    place(grid, stop_entry_, {3, 0}, Sticky::Fill, {.bottom = 14});

    auto* rowm = plain_box(this);
    place(grid, rowm, {4, 0}, Sticky::Fill);
    QGridLayout* mode_grid = plain_grid(rowm);
    mode_grid->setColumnStretch(1, 1);
    place(mode_grid, field_caption(rowm, QStringLiteral("Interval mode")), {0, 0}, Sticky::West,
          {.right = 10});
    mode_combo_ = read_only_combo(rowm);
    mode_combo_->setObjectName(QStringLiteral("mode_combo"));
    mode_combo_->addItems(interval_mode_names());
    set_combo_text(mode_combo_, text_of(IntervalModeSetting().text()));
    place(mode_grid, mode_combo_, {0, 1}, Sticky::Fill);

    // The labels and entries below are made as direct children of this frame but not placed;
    // refresh_mode_fields finds them as such and puts them in the grid. A field with another
    // parent would not be hidden when the mode changes.
    mode_fields_ = new QFrame(this);
    mode_fields_->setObjectName(QStringLiteral("mode_fields"));
    place(grid, mode_fields_, {5, 0}, Sticky::Fill, {.top = 12});
    QGridLayout* fields_grid = plain_grid(mode_fields_);
    fields_grid->setColumnStretch(0, 1);
    fields_grid->setColumnStretch(1, 1);
    fixed_label_ = field_caption(mode_fields_, QStringLiteral("Fixed interval (s)"));
    fixed_entry_ = form_entry(mode_fields_);
    rmin_label_ = field_caption(mode_fields_, QStringLiteral("Min (s)"));
    rmin_entry_ = form_entry(mode_fields_);
    rmax_label_ = field_caption(mode_fields_, QStringLiteral("Max (s)"));
    rmax_entry_ = form_entry(mode_fields_);
    smart_base_label_ = field_caption(mode_fields_, QStringLiteral("Smart base (s)"));
    smart_base_entry_ = form_entry(mode_fields_);
    smart_jit_label_ = field_caption(mode_fields_, QStringLiteral("Jitter (%)"));
    smart_jit_entry_ = form_entry(mode_fields_);
    const std::pair<QWidget*, const char*> mode_widgets[] = {
        {fixed_label_, "fixed_label"},
        {fixed_entry_, "fixed_entry"},
        {rmin_label_, "rmin_label"},
        {rmin_entry_, "rmin_entry"},
        {rmax_label_, "rmax_label"},
        {rmax_entry_, "rmax_entry"},
        {smart_base_label_, "smart_base_label"},
        {smart_base_entry_, "smart_base_entry"},
        {smart_jit_label_, "smart_jit_label"},
        {smart_jit_entry_, "smart_jit_entry"},
    };
    for (const auto& [widget, name] : mode_widgets)
        widget->setObjectName(QLatin1String(name));

    autostart_chk_ = new QCheckBox(QStringLiteral("Auto start this profile on launch"), this);
    autostart_chk_->setObjectName(QStringLiteral("autostart_chk"));
    set_variant(autostart_chk_, Variant::CardCheck);
    autostart_chk_->setFont(ui_font(10));
    autostart_chk_->setFocusPolicy(Qt::TabFocus); // as the buttons: a click keeps the focus
    place(grid, autostart_chk_, {6, 0}, Sticky::West, {.top = 16});

    place(grid,
          label(this, QStringLiteral("Tip: keys example: e, space, f1 | stop key example: f12"),
                Variant::Hint, ui_font(9)),
          {7, 0}, Sticky::West, {.top = 10});

    // `activated` reports only choices made by the user, not text set by the program, so the
    // constructor and show_profile call refresh_mode_fields themselves.
    connect(mode_combo_, &QComboBox::activated, this, [this] { refresh_mode_fields(); });
    refresh_mode_fields();
}

void SettingsForm::refresh_mode_fields() {
    // The cast is unchecked: it relies on the constructor having given the frame a grid layout.
    auto* grid = static_cast<QGridLayout*>(mode_fields_->layout());
    clear_grid(grid);
    // Everything is hidden first, so each case below needs to name only what it shows. The search
    // stops at direct children because a widget inside an entry, once hidden on its own, would
    // stay hidden when the entry is shown again.
    for (QWidget* widget : mode_fields_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widget->hide();

    auto show_at = [grid](QWidget* widget, Cell cell, Sticky sticky, Pad pad) {
        place(grid, widget, cell, sticky, pad);
        widget->show();
    };
    const Pad caption_pad{.bottom = 6};
    const QString shown = combo_text(mode_combo_);
    switch (IntervalModeSetting::from_stored_text(shown.toStdString()).mode()) {
    case IntervalMode::Fixed:
        show_at(fixed_label_, {0, 0}, Sticky::West, caption_pad);
        show_at(fixed_entry_, {1, 0}, Sticky::Fill, {});
        break;
    case IntervalMode::Random:
        show_at(rmin_label_, {0, 0}, Sticky::West, caption_pad);
        show_at(rmax_label_, {0, 1}, Sticky::West, caption_pad);
        // The left entry's right padding is the gap between the two columns.
        show_at(rmin_entry_, {1, 0}, Sticky::Fill, {.right = 10});
        show_at(rmax_entry_, {1, 1}, Sticky::Fill, {});
        break;
    case IntervalMode::Smart:
        show_at(smart_base_label_, {0, 0}, Sticky::West, caption_pad);
        show_at(smart_jit_label_, {0, 1}, Sticky::West, caption_pad);
        show_at(smart_base_entry_, {1, 0}, Sticky::Fill, {.right = 10});
        show_at(smart_jit_entry_, {1, 1}, Sticky::Fill, {});
        break;
    }
}

// Fills the fields of every mode, including those that will be hidden. Defaults for an empty key
// list or stop key go into the fields only; the profile gets them when read_into next stores the
// form.
void SettingsForm::show_profile(const storage::Profile& profile) {
    const RunSettings& settings = profile.settings;
    keys_entry_->setText(settings.keys.empty() ? text_of(DEFAULT_KEY) : joined_keys(settings.keys));
    stop_entry_->setText(text_of(settings.stop_key.empty() ? DEFAULT_STOP_KEY
                                                           : std::string_view(settings.stop_key)));
    const std::string mode = settings.interval_mode.text();
    set_combo_text(mode_combo_, text_of(mode.empty() ? IntervalModeSetting().text() : mode));
    fixed_entry_->setText(QString::number(settings.interval_fixed));
    rmin_entry_->setText(QString::number(settings.interval_min));
    rmax_entry_->setText(QString::number(settings.interval_max));
    smart_base_entry_->setText(QString::number(settings.smart_base));
    smart_jit_entry_->setText(QString::number(settings.smart_jitter_pct));
    autostart_chk_->setChecked(profile.auto_start);
    // Must follow the change of the mode list, from which it takes the mode, and setting that text
    // does not trigger it.
    refresh_mode_fields();
}

// Run this before RunOptionsForm::read_into on the same profile, because the start/stop hotkey is
// checked against the keys and stop key stored here.
void SettingsForm::read_into(storage::Profile& profile) const {
    // Both checks come before the first write, which is what keeps `profile` unchanged when one
    // throws.
    const QStringList keys = parse_keys_list(keys_entry_->text());
    if (keys.isEmpty())
        throw FormError(QStringLiteral("Keys list cannot be empty. Example: e, space, f1"));
    // Lower-cased, so "F12" is stored as "f12"; parse_toggle_key lower-cases the hotkey too before
    // comparing the two.
    const QString stop_key = trim_text(stop_entry_->text()).toLower();
    if (stop_key.isEmpty())
        throw FormError(QStringLiteral("Stop key cannot be empty. Example: f12"));

    RunSettings& settings = profile.settings;
    settings.keys.clear();
    for (const QString& key : keys)
        settings.keys.push_back(key.toStdString());
    settings.stop_key = stop_key.toStdString();
    settings.interval_mode = IntervalModeSetting::from_form_text(
        trim_text(combo_text(mode_combo_)).toLower().toStdString());
    settings.interval_fixed = clamp_to(fixed_entry_->text(), run_numbers::INTERVAL_FIXED_S);
    // Has to be read before the maximum: with 30 stored here, a typed maximum of 10 becomes 30, so
    // the range is never upside down.
    settings.interval_min = clamp_to(rmin_entry_->text(), run_numbers::INTERVAL_MIN_S);
    // The lower bound of the maximum is the minimum just read; an unreadable maximum still
    // gives its plain default, which a run then treats as a range of the minimum alone.
    settings.interval_max =
        clamp_int(rmax_entry_->text(), run_numbers::INTERVAL_MAX_S.default_value,
                  settings.interval_min, run_numbers::INTERVAL_MAX_S.maximum);
    settings.smart_base = clamp_to(smart_base_entry_->text(), run_numbers::SMART_BASE_S);
    settings.smart_jitter_pct = clamp_to(smart_jit_entry_->text(), run_numbers::SMART_JITTER_PCT);
    profile.auto_start = autostart_chk_->isChecked();
}

void SettingsForm::set_inputs_enabled(bool enabled) {
    // The hidden entries are included because refresh_mode_fields does not touch the enabled
    // state: a field shown later must already have the right one. A new input has to be added to
    // this list.
    const QList<QWidget*> inputs = {keys_entry_,       stop_entry_,      mode_combo_,
                                    fixed_entry_,      rmin_entry_,      rmax_entry_,
                                    smart_base_entry_, smart_jit_entry_, autostart_chk_};
    for (QWidget* input : inputs)
        input->setEnabled(enabled);
}

} // namespace pressiva::ui
