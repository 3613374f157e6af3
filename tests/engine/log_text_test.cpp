/*
 * Checks the upper-casing of key names in Latin, Greek and Cyrillic script, including a letter
 * that becomes two and a byte that is not valid UTF-8.
 */
#include "unicode/unicode_text.h"

#include <gtest/gtest.h>
#include <string>

namespace pressiva {
namespace {

TEST(LogText, UpperCasesKeyNamesInEveryScriptTheyAreTypedIn) {
    // The literals with \xff are split because a hex escape would otherwise swallow the "a" after
    // it.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"f12", "F12"},
        {"page up", "PAGE UP"},
        {"ctrl+shift+s", "CTRL+SHIFT+S"},
        {"/", "/"},
        {"é", "É"},
        {"ÿ", "Ÿ"},
        {"ß", "SS"},
        {"ł", "Ł"},
        {"ĺ", "Ĺ"},
        {"ž", "Ž"},
        {"ω", "Ω"},
        {"ς", "Σ"},
        {"ж", "Ж"},
        {"ё", "Ё"},
        {"É", "É"},
        {"€", "€"},
        {"\xff"
         "a",
         "\xff"
         "A"}, // a stray byte is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::to_upper(c.in), c.out) << c.in;
    }
}

} // namespace
} // namespace pressiva
