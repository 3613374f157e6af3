/*
 * Chooses the names of a keyboard layout from environment variables or from the text of a settings
 * file, and shortens them to a label for messages. The two sources are never mixed: once the
 * layout variable has a value, the file's text is not parsed. Both the lookup function and the
 * text come from the caller, so nothing here touches the system itself.
 */
#include "keyboard/linux/layout_names.h"

#include <map>

namespace pressiva::keyboard::linux_input {
namespace {

// The result is a view into the caller's text. Stripping "\r" also copes with files that have
// Windows line ends.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The NAME="value" assignments of a shell-style settings file such as /etc/default/keyboard:
// comments and other lines are skipped, one level of single or double quotes is removed.
std::map<std::string, std::string, std::less<>> shell_assignments(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline leaves `text` empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.starts_with("export ")) {
            line = trimmed(line.substr(7));
        }
        const auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        std::string_view value = trimmed(line.substr(equals + 1));
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // A name assigned twice keeps its last value, as in a shell.
        values[std::string(trimmed(line.substr(0, equals)))] = std::string(value);
    }
    return values;
}

} // namespace

LayoutNames session_layout_names(const EnvironmentLookup& environment,
                                 std::string_view system_keyboard_file) {
    const auto variable = [&](const char* name) { return environment(name).value_or(""); };
    // A variable that is set but empty counts as not set.
    if (!variable("XKB_DEFAULT_LAYOUT").empty()) {
        return {variable("XKB_DEFAULT_RULES"), variable("XKB_DEFAULT_MODEL"),
                variable("XKB_DEFAULT_LAYOUT"), variable("XKB_DEFAULT_VARIANT"),
                variable("XKB_DEFAULT_OPTIONS")};
    }
    const auto settings = shell_assignments(system_keyboard_file);
    const auto setting = [&](std::string_view name) {
        const auto found = settings.find(name);
        return found == settings.end() ? std::string() : found->second;
    };
    return {{},
            setting("XKBMODEL"),
            setting("XKBLAYOUT"),
            setting("XKBVARIANT"),
            setting("XKBOPTIONS")};
}

std::string layout_label(const LayoutNames& names) {
    // Of a list ("de,us"), the first layout is the one in use.
    const auto first = [](const std::string& list) { return list.substr(0, list.find(',')); };
    // Layout "de,us" with variant "nodeadkeys," gives "de (nodeadkeys)"; with variant ",dvorak"
    // the first entry is empty and the label is just "de".
    std::string label = first(names.layout).empty() ? "us" : first(names.layout);
    if (const std::string variant = first(names.variant); !variant.empty()) {
        label += " (" + variant + ")";
    }
    return label;
}

} // namespace pressiva::keyboard::linux_input
