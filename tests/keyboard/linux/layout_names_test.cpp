/*
 * Checks where the session's keyboard layout comes from and how it is labelled.
 * session_layout_names gets a lookup for environment variables and the text of the system file,
 * both made up here, so the tests do not hang on the machine's own settings.
 */
#include "keyboard/linux/layout_names.h"

#include <gtest/gtest.h>
#include <map>

namespace pressiva::keyboard::linux_input {
namespace {

// The lookup owns its copy of the map and tells an unset variable, nullopt, from one set to an
// empty string.
EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

// Mixes what the reader must cope with: both kinds of quotes, blanks around a line, a carriage
// return and a key that is no part of the layout.
constexpr const char* DEBIAN_FILE = "# KEYBOARD CONFIGURATION FILE\n"
                                    "\n"
                                    "XKBMODEL=\"pc105\"\n"
                                    "XKBLAYOUT=\"de,us\"\n"
                                    "XKBVARIANT='nodeadkeys,'\n"
                                    "  XKBOPTIONS=\"compose:ralt\"  \r\n"
                                    "BACKSPACE=\"guess\"\n";

TEST(SessionLayoutNames, PrefersTheXkbVariablesThenTheSystemFile) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> variables;
        const char* file;
        LayoutNames expected;
    };
    // Expected values are rules, model, layout, variant and options. The sources are not mixed:
    // with XKB_DEFAULT_LAYOUT set to fr, the model stays empty rather than taking pc105 from the
    // file. An empty layout variable counts as unset.
    const Case cases[] = {
        {"system file", {}, DEBIAN_FILE, {"", "pc105", "de,us", "nodeadkeys,", "compose:ralt"}},
        {"variables win",
         {{"XKB_DEFAULT_LAYOUT", "fr"}, {"XKB_DEFAULT_VARIANT", "azerty"}},
         DEBIAN_FILE,
         {"", "", "fr", "azerty", ""}},
        {"all variables",
         {{"XKB_DEFAULT_RULES", "evdev"},
          {"XKB_DEFAULT_MODEL", "pc104"},
          {"XKB_DEFAULT_LAYOUT", "gb"},
          {"XKB_DEFAULT_OPTIONS", "ctrl:nocaps"}},
         "",
         {"evdev", "pc104", "gb", "", "ctrl:nocaps"}},
        // A variant alone says nothing about the layout it belongs to.
        {"variant without layout", {{"XKB_DEFAULT_VARIANT", "dvorak"}}, "", {}},
        {"empty layout variable",
         {{"XKB_DEFAULT_LAYOUT", ""}},
         DEBIAN_FILE,
         {"", "pc105", "de,us", "nodeadkeys,", "compose:ralt"}},
        {"nothing at all", {}, "", {}},
        {"export and comments",
         {},
         "export XKBLAYOUT=se\n#XKBVARIANT=\"nodeadkeys\"\nnot an assignment\n",
         {"", "", "se", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session_layout_names(environment(c.variables), c.file), c.expected) << c.what;
    }
}

TEST(SessionLayoutNames, LabelNamesLayoutAndVariant) {
    EXPECT_EQ(layout_label({}), "us");
    EXPECT_EQ(layout_label({"", "", "de", "nodeadkeys", ""}), "de (nodeadkeys)");
    // Only the first entry of each list is shown, and entries pair up by position: in the next
    // case fr has an empty variant, so nodeadkeys, which goes with de, is left out.
    EXPECT_EQ(layout_label({"", "", "de,us", "nodeadkeys,", ""}), "de (nodeadkeys)");
    EXPECT_EQ(layout_label({"", "", "fr,de", ",nodeadkeys", ""}), "fr");
}

} // namespace
} // namespace pressiva::keyboard::linux_input
