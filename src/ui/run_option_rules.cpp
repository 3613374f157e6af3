/*
 * Turns the typed text of the run options into values, or throws a FormError whose message names
 * the field or the hotkey and says what to enter instead. The number readers let blank text stand
 * for the default, refuse text that is no number, and pull the rest into the rule's range. The
 * hotkey check works on parsed keystrokes rather than on text, so that two spellings of one
 * combination compare equal. It needs a stop key and key list that have already been read.
 */
#include "ui/run_option_rules.h"

#include "keyboard/hotkey_combination.h"
#include "keyboard/key_names.h"
#include "keyboard/keyboard.h"
#include "keyboard/logo_key_label.h"
#include "ui/form_error.h"
#include "ui/form_rules.h"

#include <QLocale>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pressiva::ui {
namespace {

// The hotkey first suggested in a refusal's example, or the next one when that is the hotkey
// refused.
QString example_avoiding(const keyboard::HotkeyCombination& refused) {
    // A refused "f6" turns the first example into "f7" and leaves "ctrl+shift+s" alone, so the
    // message never suggests the hotkey it has just refused.
    const auto pick = [&](const char* first, const char* second) {
        const auto combination =
            keyboard::to_hotkey_combination(keyboard::parse_key_combination(first));
        return QString::fromLatin1(combination == refused ? second : first);
    };
    return QStringLiteral("Example: %1 or %2")
        .arg(pick("f6", "f7"), pick("ctrl+shift+s", "ctrl+alt+s"));
}

const QString HOTKEY_EXAMPLE = QStringLiteral("Example: f6 or ctrl+shift+s");

// An unreadable name gives an empty optional, which equals no list of strokes, so a comparison
// with it is simply false.
std::optional<std::vector<keyboard::KeyStroke>> try_parse(const QString& name) {
    try {
        return keyboard::parse_key_combination(name.toStdString());
    } catch (const keyboard::KeyboardError&) {
        return std::nullopt;
    }
}

// Whether pressing `key` (a name from the key list) sends the hotkey `hotkey`.
bool presses_hotkey(const std::string& key, const keyboard::HotkeyCombination& hotkey) {
    try {
        // A key can send several hotkeys, so the whole result is searched.
        const auto sent = keyboard::hotkeys_sent_by(keyboard::parse_key_combination(key));
        return std::find(sent.begin(), sent.end(), hotkey) != sent.end();
    } catch (const keyboard::KeyboardError&) {
        return false; // the key list has its own rule for names it cannot read
    }
}

} // namespace

namespace {

// Being [[noreturn]], it lets parse_run_option_minutes read its optional right after the check,
// with no further branch.
[[noreturn]] void refuse_unreadable(const QString& text, const QString& field,
                                    const NumberRule& rule) {
    throw FormError(QStringLiteral("%1: '%2' is not a number; enter %3 to %4.")
                        .arg(field, trim_text(text))
                        .arg(rule.minimum)
                        .arg(rule.maximum));
}

} // namespace

long long parse_run_option_number(const QString& text, const QString& field,
                                  const NumberRule& rule) {
    // Blank text skips the check, so that it reaches clamp_to and becomes the default instead of
    // an error.
    if (!trim_text(text).isEmpty() && !is_readable_number(text)) {
        refuse_unreadable(text, field, rule);
    }
    return clamp_to(text, rule);
}

double parse_run_option_minutes(const QString& text, const QString& field, const NumberRule& rule) {
    // Answered before read_number, so that a blank field is never refused.
    if (trim_text(text).isEmpty()) {
        return static_cast<double>(rule.default_value);
    }
    const std::optional<double> minutes = read_number(text);
    if (!minutes) {
        refuse_unreadable(text, field, rule);
    }
    // -0 becomes 0, which the field shows without a sign.
    return std::clamp(*minutes, static_cast<double>(rule.minimum),
                      static_cast<double>(rule.maximum)) +
           0.0;
}

// Writes the fewest digits that read back as the same double, so showing a value and reading it
// again does not shift it.
QString minutes_text(double minutes) {
    return QString::number(minutes, 'f', QLocale::FloatingPointShortest);
}

// The checks run in order and the first that fails words the refusal: a hotkey "e" that is also in
// `keys` is reported as one of the keys, not as typing a character.
QString parse_toggle_key(const QString& text, const QString& stop_key,
                         const std::vector<std::string>& keys) {
    const QString hotkey = trim_text(text).toLower();
    if (hotkey.isEmpty()) {
        return hotkey;
    }
    std::vector<keyboard::KeyStroke> strokes;
    keyboard::HotkeyCombination combination;
    try {
        strokes = keyboard::parse_key_combination(hotkey.toStdString());
        combination = keyboard::to_hotkey_combination(strokes);
    } catch (const keyboard::KeyboardError& error) {
        throw FormError(QStringLiteral("Start/stop hotkey '%1' cannot be used: %2. %3")
                            .arg(hotkey, QString::fromStdString(error.what()), HOTKEY_EXAMPLE));
    }
    // Spellings of the same keys count as the same: "ctrl + f12" is the stop key "ctrl+f12".
    if (hotkey == stop_key || try_parse(stop_key) == strokes) {
        throw FormError(QStringLiteral("Start/stop hotkey '%1' is the stop key; choose another. %2")
                            .arg(hotkey, example_avoiding(combination)));
    }
    for (const std::string& key : keys) {
        if (presses_hotkey(key, combination)) {
            throw FormError(
                QStringLiteral("Start/stop hotkey '%1' is one of the keys ('%2'); a run would "
                               "stop itself. Choose another. %3")
                    .arg(hotkey, QString::fromStdString(key), example_avoiding(combination)));
        }
    }
    if (keyboard::types_a_character(combination)) {
        throw FormError(
            QStringLiteral("Start/stop hotkey '%1' types a character, so every program would lose "
                           "that key; use a function key or a combination with Ctrl, Alt or %2. %3")
                .arg(hotkey,
                     QString::fromUtf8(keyboard::logo_key_label().data(),
                                       static_cast<qsizetype>(keyboard::logo_key_label().size())),
                     example_avoiding(combination)));
    }
    // Only trimmed and lower-cased, not respelled: "Ctrl + F6" comes back as "ctrl + f6".
    return hotkey;
}

} // namespace pressiva::ui
