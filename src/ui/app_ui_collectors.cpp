// The settings form turned into validated values: a profile to store, or the settings of a run.
// Both destinations go through the same rules in the same order.

#include "ui/app_ui.h"
#include "ui/form_error.h"
#include "ui/form_rules.h"
#include "ui/run_option_rules.h"

#include <QStringList>
#include <string>
#include <vector>

namespace pressiva::ui {

namespace {

constexpr long long INTERVAL_LOWEST_S = 1;
constexpr long long INTERVAL_HIGHEST_S = 999999;
constexpr long long JITTER_LOWEST_PCT = 0;
constexpr long long JITTER_HIGHEST_PCT = 80;

// The form after the rules: what both collectors deliver.
struct FormValues {
    QStringList keys;
    QString stop_key;
    IntervalModeSetting interval_mode;
    long long interval_fixed = 0;
    long long interval_min = 0;
    long long interval_max = 0;
    long long smart_base = 0;
    long long smart_jitter_pct = 0;
    long long hold_ms = 0;
    long long max_presses = 0;
    long long max_minutes = 0;
    QString toggle_key;
};

QString lower_trimmed(const QString& text) {
    return trim_text(text).toLower();
}

// Reads the form once and applies the rule table; throws FormError on an empty key list or
// stop key, or an unusable start/stop hotkey, checked in that order.
FormValues collect_form(const AppUI& ui) {
    // An unreadable number falls back to the value a new profile has.
    const RunSettings defaults;
    FormValues values;
    values.keys = parse_keys_list(ui.keys_var());
    if (values.keys.isEmpty())
        throw FormError(QStringLiteral("Keys list cannot be empty. Example: e, space, f1"));
    values.stop_key = lower_trimmed(ui.stop_var());
    if (values.stop_key.isEmpty())
        throw FormError(QStringLiteral("Stop key cannot be empty. Example: f12"));

    values.interval_mode =
        IntervalModeSetting::from_form_text(lower_trimmed(ui.mode_var()).toStdString());

    values.interval_fixed =
        clamp_int(ui.fixed_var(), defaults.interval_fixed, INTERVAL_LOWEST_S, INTERVAL_HIGHEST_S);
    values.interval_min =
        clamp_int(ui.rmin_var(), defaults.interval_min, INTERVAL_LOWEST_S, INTERVAL_HIGHEST_S);
    // The lower bound of the maximum is the minimum just found; an unreadable maximum still
    // gives its plain default, which the engine then treats as a range of the minimum alone.
    values.interval_max =
        clamp_int(ui.rmax_var(), defaults.interval_max, values.interval_min, INTERVAL_HIGHEST_S);
    values.smart_base =
        clamp_int(ui.smart_base_var(), defaults.smart_base, INTERVAL_LOWEST_S, INTERVAL_HIGHEST_S);
    values.smart_jitter_pct = clamp_int(ui.smart_jitter_var(), defaults.smart_jitter_pct,
                                        JITTER_LOWEST_PCT, JITTER_HIGHEST_PCT);
    values.hold_ms = parse_hold_ms(ui.hold_ms_var());
    values.max_presses = parse_max_presses(ui.max_presses_var());
    values.max_minutes = parse_max_minutes(ui.max_minutes_var());
    values.toggle_key = parse_toggle_key(ui.toggle_key_var(), values.stop_key);
    return values;
}

RunSettings run_settings_of(const FormValues& values) {
    RunSettings settings;
    settings.keys.reserve(static_cast<size_t>(values.keys.size()));
    for (const QString& key : values.keys)
        settings.keys.push_back(key.toStdString());
    settings.stop_key = values.stop_key.toStdString();
    settings.interval_mode = values.interval_mode;
    settings.interval_fixed = values.interval_fixed;
    settings.interval_min = values.interval_min;
    settings.interval_max = values.interval_max;
    settings.smart_base = values.smart_base;
    settings.smart_jitter_pct = values.smart_jitter_pct;
    settings.hold_ms = values.hold_ms;
    settings.max_presses = values.max_presses;
    settings.max_minutes = values.max_minutes;
    return settings;
}

} // namespace

storage::Profile AppUI::_collect_profile_from_ui(const QString& name) {
    const FormValues values = collect_form(*this);
    storage::Profile profile;
    profile.name = name;
    profile.auto_start = auto_start_var();
    profile.toggle_key = values.toggle_key;
    profile.settings = run_settings_of(values);
    return profile;
}

RunSettings AppUI::_collect_run_settings_from_ui() {
    return run_settings_of(collect_form(*this));
}

} // namespace pressiva::ui
