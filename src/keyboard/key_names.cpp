/*
 * Turns a typed combination such as "ctrl+shift+f6" into key strokes, and strokes back into a
 * name. Parsing first splits the text at its plus signs, then looks each part up among the key
 * names, then among the spelled-out characters, and last takes it as one literal character. A
 * failure in either step ends in the same KeyboardError, which quotes the whole text. Naming
 * searches the same two tables the other way round, so an entry added there works in both
 * directions.
 */
#include "keyboard/key_names.h"

#include "keyboard/keyboard.h"
#include "unicode/unicode_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pressiva::keyboard {
namespace {

// The name must be in lower case, because parse_single_key() compares it with a lowered part. It
// must not contain "+" either, since split_combination() would cut it there: the table has "num -"
// but no "num +".
struct NameEntry {
    std::string_view name;
    NamedKey key;
};

// Every spelling the user may type. The first entry of each key is its canonical name, the one
// key_name() returns; the ones after it are aliases.
constexpr std::array NAME_TABLE = std::to_array<NameEntry>({
    {"space", NamedKey::Space},
    {"enter", NamedKey::Enter},
    {"return", NamedKey::Enter},
    {"tab", NamedKey::Tab},
    {"esc", NamedKey::Escape},
    {"escape", NamedKey::Escape},
    {"backspace", NamedKey::Backspace},
    {"delete", NamedKey::Delete},
    {"del", NamedKey::Delete},
    {"insert", NamedKey::Insert},
    {"ins", NamedKey::Insert},
    {"home", NamedKey::Home},
    {"end", NamedKey::End},
    {"page up", NamedKey::PageUp},
    {"pageup", NamedKey::PageUp},
    {"pgup", NamedKey::PageUp},
    {"page down", NamedKey::PageDown},
    {"pagedown", NamedKey::PageDown},
    {"pgdn", NamedKey::PageDown},
    {"up", NamedKey::Up},
    {"down", NamedKey::Down},
    {"left", NamedKey::Left},
    {"right", NamedKey::Right},
    {"shift", NamedKey::Shift},
    {"left shift", NamedKey::LeftShift},
    {"right shift", NamedKey::RightShift},
    {"ctrl", NamedKey::Ctrl},
    {"control", NamedKey::Ctrl},
    {"left ctrl", NamedKey::LeftCtrl},
    {"left control", NamedKey::LeftCtrl},
    {"right ctrl", NamedKey::RightCtrl},
    {"right control", NamedKey::RightCtrl},
    {"alt", NamedKey::Alt},
    {"left alt", NamedKey::LeftAlt},
    {"right alt", NamedKey::RightAlt},
    {"windows", NamedKey::Windows},
    {"win", NamedKey::Windows},
    {"super", NamedKey::Windows},
    {"left windows", NamedKey::LeftWindows},
    {"left win", NamedKey::LeftWindows},
    {"left super", NamedKey::LeftWindows},
    {"right windows", NamedKey::RightWindows},
    {"right win", NamedKey::RightWindows},
    {"right super", NamedKey::RightWindows},
    {"caps lock", NamedKey::CapsLock},
    {"capslock", NamedKey::CapsLock},
    {"num lock", NamedKey::NumLock},
    {"numlock", NamedKey::NumLock},
    {"scroll lock", NamedKey::ScrollLock},
    {"scrolllock", NamedKey::ScrollLock},
    {"print screen", NamedKey::PrintScreen},
    {"printscreen", NamedKey::PrintScreen},
    {"prtsc", NamedKey::PrintScreen},
    {"pause", NamedKey::Pause},
    {"menu", NamedKey::Menu},
    {"f1", NamedKey::F1},
    {"f2", NamedKey::F2},
    {"f3", NamedKey::F3},
    {"f4", NamedKey::F4},
    {"f5", NamedKey::F5},
    {"f6", NamedKey::F6},
    {"f7", NamedKey::F7},
    {"f8", NamedKey::F8},
    {"f9", NamedKey::F9},
    {"f10", NamedKey::F10},
    {"f11", NamedKey::F11},
    {"f12", NamedKey::F12},
    {"f13", NamedKey::F13},
    {"f14", NamedKey::F14},
    {"f15", NamedKey::F15},
    {"f16", NamedKey::F16},
    {"f17", NamedKey::F17},
    {"f18", NamedKey::F18},
    {"f19", NamedKey::F19},
    {"f20", NamedKey::F20},
    {"f21", NamedKey::F21},
    {"f22", NamedKey::F22},
    {"f23", NamedKey::F23},
    {"f24", NamedKey::F24},
    {"num 0", NamedKey::Numpad0},
    {"numpad 0", NamedKey::Numpad0},
    {"num 1", NamedKey::Numpad1},
    {"numpad 1", NamedKey::Numpad1},
    {"num 2", NamedKey::Numpad2},
    {"numpad 2", NamedKey::Numpad2},
    {"num 3", NamedKey::Numpad3},
    {"numpad 3", NamedKey::Numpad3},
    {"num 4", NamedKey::Numpad4},
    {"numpad 4", NamedKey::Numpad4},
    {"num 5", NamedKey::Numpad5},
    {"numpad 5", NamedKey::Numpad5},
    {"num 6", NamedKey::Numpad6},
    {"numpad 6", NamedKey::Numpad6},
    {"num 7", NamedKey::Numpad7},
    {"numpad 7", NamedKey::Numpad7},
    {"num 8", NamedKey::Numpad8},
    {"numpad 8", NamedKey::Numpad8},
    {"num 9", NamedKey::Numpad9},
    {"numpad 9", NamedKey::Numpad9},
    {"num plus", NamedKey::NumpadAdd},
    {"numpad plus", NamedKey::NumpadAdd},
    {"num minus", NamedKey::NumpadSubtract},
    {"numpad minus", NamedKey::NumpadSubtract},
    {"num -", NamedKey::NumpadSubtract},
    {"numpad -", NamedKey::NumpadSubtract},
    {"num multiply", NamedKey::NumpadMultiply},
    {"numpad multiply", NamedKey::NumpadMultiply},
    {"num *", NamedKey::NumpadMultiply},
    {"numpad *", NamedKey::NumpadMultiply},
    {"num divide", NamedKey::NumpadDivide},
    {"numpad divide", NamedKey::NumpadDivide},
    {"num /", NamedKey::NumpadDivide},
    {"numpad /", NamedKey::NumpadDivide},
    {"num decimal", NamedKey::NumpadDecimal},
    {"numpad decimal", NamedKey::NumpadDecimal},
    {"num .", NamedKey::NumpadDecimal},
    {"numpad .", NamedKey::NumpadDecimal},
    {"num enter", NamedKey::NumpadEnter},
    {"numpad enter", NamedKey::NumpadEnter},
    {"volume up", NamedKey::VolumeUp},
    {"volume down", NamedKey::VolumeDown},
    {"volume mute", NamedKey::VolumeMute},
    {"mute", NamedKey::VolumeMute},
    {"play pause", NamedKey::MediaPlayPause},
    {"play/pause", NamedKey::MediaPlayPause},
    {"next track", NamedKey::MediaNext},
    {"previous track", NamedKey::MediaPrevious},
    {"prev track", NamedKey::MediaPrevious},
    {"stop media", NamedKey::MediaStop},
    {"media stop", NamedKey::MediaStop},
});

// Names of characters that a comma-separated key list or a "+"-joined combination cannot hold
// literally.
struct CharacterName {
    std::string_view name;
    char32_t character;
};
constexpr std::array CHARACTER_NAMES = std::to_array<CharacterName>({
    {"comma", U','},
    {"plus", U'+'},
});

constexpr char COMBINATION_SEPARATOR = '+';

// Only the space and the tab count. A line break stays part of the name and makes it unknown.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the same text, not a copy; text of blanks alone gives an empty view.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Changes A to Z only, so the bytes of a multi-byte UTF-8 character pass through intact and the
// locale plays no part.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Control characters are not keys one can name by typing them.
bool is_typeable(char32_t c) {
    // Shuts out U+0000 to U+001F, U+007F, and U+0080 to U+009F; U+0020 and U+00A0 are the first
    // characters allowed after the lower and the upper range.
    return c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0);
}

// No name in either table is a single character, so a lone letter or digit always falls through to
// the last step. Nullopt means that the part is neither a known name nor one typeable character.
std::optional<KeyStroke> parse_single_key(std::string_view part) {
    const std::string lower = ascii_lower(part);
    for (const NameEntry& entry : NAME_TABLE) {
        if (entry.name == lower) {
            return KeyStroke{KeyStroke::Kind::Named, entry.key, 0};
        }
    }
    for (const CharacterName& entry : CHARACTER_NAMES) {
        if (entry.name == lower) {
            // NamedKey::Space is a filler that the kind tells readers to ignore. The literal
            // characters below use the same one, so that "plus" and "+" give identical strokes.
            return KeyStroke{KeyStroke::Kind::Character, NamedKey::Space, entry.character};
        }
    }
    // Decodes the part as typed, not `lower`: letters outside ASCII are untouched by ascii_lower()
    // and need unicode::to_lower() below. Folding the case also means that "A" names the same key
    // as "a", with no Shift added.
    const std::optional<char32_t> character = unicode::decode_single_utf8_character(part);
    if (!character || !is_typeable(*character)) {
        return std::nullopt;
    }
    return KeyStroke{KeyStroke::Kind::Character, NamedKey::Space, unicode::to_lower(*character)};
}

// Splits a combination into its parts. A "+" standing where a part is expected and followed by
// the end or by another separator is the plus key itself, so "+" and "ctrl++" work; a part that
// is empty otherwise ("ctrl+", "+a", "a++b") makes the whole name invalid.
std::optional<std::vector<std::string_view>> split_combination(std::string_view name) {
    // The parts are views into `name` and last only as long as the caller's text.
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    const auto skip_blanks = [&] {
        while (pos < name.size() && is_blank(name[pos])) {
            ++pos;
        }
    };
    // Each pass starts where a part is expected and leaves `pos` at the end or on a separator,
    // which is what the step at the bottom relies on when it skips one character.
    while (true) {
        skip_blanks();
        const std::size_t start = pos;
        // In "ctrl++" the first pass stops at index 4 and the next starts at index 5, on a "+"
        // with nothing after it: the plus key. In "a++b" the second pass starts at index 2, finds
        // "b" behind the "+" and refuses the name.
        if (pos < name.size() && name[pos] == COMBINATION_SEPARATOR) {
            ++pos;
            skip_blanks();
            if (pos < name.size() && name[pos] != COMBINATION_SEPARATOR) {
                return std::nullopt;
            }
            parts.push_back(name.substr(start, 1));
        } else {
            while (pos < name.size() && name[pos] != COMBINATION_SEPARATOR) {
                ++pos;
            }
            // Blanks in front were skipped already, so this only drops those before the separator:
            // "ctrl + page up" gives "ctrl" and "page up", whose inner blank stays.
            const std::string_view part = trim_blanks(name.substr(start, pos - start));
            // Reached with nothing left to read, as for an empty name or after the last "+" of
            // "ctrl+".
            if (part.empty()) {
                return std::nullopt;
            }
            parts.push_back(part);
        }
        if (pos == name.size()) {
            return parts;
        }
        ++pos; // the separator; a part must follow it
    }
}

} // namespace

// The result holds at least one stroke, in the order typed, with repeats kept. Whether the strokes
// make sense together is not checked here: "a+b" parses, and to_hotkey_combination() is what
// rejects it.
KeyCombination parse_key_combination(std::string_view name) {
    const auto unknown = [&] {
        return KeyboardError("Unknown key name '" + std::string(name) + "'");
    };
    const std::optional<std::vector<std::string_view>> parts = split_combination(name);
    if (!parts) {
        throw unknown();
    }
    std::vector<KeyStroke> strokes;
    strokes.reserve(parts->size());
    for (const std::string_view part : *parts) {
        const std::optional<KeyStroke> stroke = parse_single_key(part);
        if (!stroke) {
            throw unknown();
        }
        strokes.push_back(*stroke);
    }
    return strokes;
}

std::string combination_name(const KeyCombination& keys) {
    std::string name;
    for (const KeyStroke& stroke : keys) {
        if (!name.empty()) {
            name += COMBINATION_SEPARATOR;
        }
        if (stroke.kind == KeyStroke::Kind::Named) {
            name += key_name(stroke.named);
            continue;
        }
        // Spelling these out keeps the result readable by parse_key_combination() and fit for a
        // comma-separated list: Ctrl with the plus character becomes "ctrl+plus".
        const auto spelled = std::find_if(
            CHARACTER_NAMES.begin(), CHARACTER_NAMES.end(),
            [&](const CharacterName& entry) { return entry.character == stroke.character; });
        name += spelled != CHARACTER_NAMES.end() ? std::string(spelled->name)
                                                 : unicode::encode_utf8(stroke.character);
    }
    return name;
}

// The first match wins, so the order of the table decides: Escape gives "esc", not "escape". The
// view points at a string literal and stays valid; a key without an entry gives an empty one.
std::string_view key_name(NamedKey key) {
    for (const NameEntry& entry : NAME_TABLE) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    return {};
}

} // namespace pressiva::keyboard
