/*
 * Pins down how typed text becomes values: key lists are split, trimmed and lower-cased, and
 * numbers are read, cut to whole ones and clamped. Most rules are rows of a table, and four tables
 * feed the single clamp_int test, each covering one side of it: accepted spellings, truncation,
 * bounds and unreadable text. The tests share no state, so rows can be added or reordered freely.
 */
#include "ui/form_rules.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

namespace pressiva::ui {
namespace {

using namespace Qt::StringLiterals;

struct KeysCase {
    QString text;
    QStringList keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. The quotes make blank texts visible in a failure.
void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << "«" << c.text.toStdString() << "»";
}

class ParseKeysList : public ::testing::TestWithParam<KeysCase> {};

TEST_P(ParseKeysList, SplitsAtCommasTrimsAndLowerCases) {
    EXPECT_EQ(parse_keys_list(GetParam().text), GetParam().keys);
}

// Empty items vanish, so ", ,e,," leaves just e, but duplicates and their order stay. Only the
// comma separates: "e;f" is one key, and so is "a b" with its inner blank. A null text gives an
// empty list, not an error.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseKeysList,
    ::testing::Values(KeysCase{u"E, Space ,F1"_s, {u"e"_s, u"space"_s, u"f1"_s}},
                      KeysCase{u", ,e,,"_s, {u"e"_s}}, KeysCase{u"e,e"_s, {u"e"_s, u"e"_s}},
                      KeysCase{u"e;f"_s, {u"e;f"_s}}, KeysCase{u"A b, c"_s, {u"a b"_s, u"c"_s}},
                      KeysCase{u"   \t\n"_s, {}}, KeysCase{QString(), {}}, KeysCase{u", ,"_s, {}},
                      KeysCase{u"\u00a0Ä,\u3000CTRL+S\u2003"_s, {u"ä"_s, u"ctrl+s"_s}},
                      KeysCase{u"\u200bx"_s,
                               {u"\u200bx"_s}})); // zero-width space is no white space

TEST(TrimText, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(trim_text(u"\u00a0\u3000\t a b \u2028\u0085\r\n"_s), u"a b"_s);
    // The byte order mark is not white space and stays.
    EXPECT_EQ(trim_text(u"\ufeffa"_s), u"\ufeffa"_s);
}

// The fallback may lie outside the bounds; some rows rely on that.
struct ClampCase {
    QString text;
    long long fallback;
    long long mn;
    long long mx;
    long long expected;
};

void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << "«" << c.text.toStdString() << "» " << c.fallback << " [" << c.mn << ", " << c.mx << "]";
}

class ClampInt : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampInt, ReadsTruncatesAndClamps) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(clamp_int(c.text, c.fallback, c.mn, c.mx), c.expected);
}

constexpr long long MAX = 999999;
constexpr long long LL_MAX = std::numeric_limits<long long>::max();
constexpr long long LL_MIN = std::numeric_limits<long long>::min();

// Unreadable text gives 13 here and a readable zero gives 1, so the two outcomes cannot be
// confused.
ClampCase fixed(const QString& text, long long expected) {
    return {text, 13, 1, MAX, expected};
}
// Bounds as wide as the type leave the truncated value visible, and a fallback of -1 gives away a
// text that was wrongly refused.
ClampCase wide(const QString& text, long long expected) {
    return {text, -1, LL_MIN, LL_MAX, expected};
}

// Single underscores between digits and decimal digits of other scripts are accepted. 1e-400
// underflows to 0, which counts as readable and is then raised to 1.
INSTANTIATE_TEST_SUITE_P(
    ReadableNumbers, ClampInt,
    ::testing::Values(fixed(u"12.9"_s, 12), fixed(u"0"_s, 1), fixed(u"-3"_s, 1),
                      fixed(u"2000000"_s, MAX), fixed(u"1e3"_s, 1000), fixed(u"1_000"_s, 1000),
                      fixed(u"1e308"_s, MAX), fixed(u"-1e308"_s, 1), fixed(u"+7"_s, 7),
                      fixed(u"5."_s, 5), fixed(u"2.5E+2"_s, 250), fixed(u"50e-1"_s, 5),
                      fixed(u"1_000.000_1"_s, 1000), fixed(u"1e0_1"_s, 10), fixed(u"0000042"_s, 42),
                      fixed(u"１２"_s, 12), fixed(u"٣"_s, 3), fixed(u"𝟗"_s, 9),
                      fixed(u"1e-400"_s, 1), fixed(u"\u00a0 42\u3000\t"_s, 42),
                      fixed(u"999999.99"_s, MAX)));

// Cutting goes towards zero, so -12.9 gives -12, not -13. Values pass through a double: the
// largest long long rounds up to 2^63 there, which no longer fits the type, so the limit has to be
// applied before converting back.
INSTANTIATE_TEST_SUITE_P(
    Truncation, ClampInt,
    ::testing::Values(wide(u"-0.5"_s, 0), wide(u".5"_s, 0), wide(u"-12.9"_s, -12),
                      wide(u"1e-400"_s, 0), wide(u"-1e-400"_s, 0), wide(u"1e308"_s, LL_MAX),
                      wide(u"-1e308"_s, LL_MIN), wide(u"9223372036854775807"_s, LL_MAX),
                      wide(u"-9223372036854775808"_s, LL_MIN),
                      wide(u"9007199254740993"_s, 9007199254740992LL), // nearest double
                      wide(u"0.1e1"_s, 1), wide(u"4.9406564584124654e-324"_s, 0)));

// With the crossed bounds 10 and 5, 7 is below 10 and gives 10, while 1e300 passes that test and
// is cut to 5.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ClampInt,
    ::testing::Values(ClampCase{u"-5"_s, 12, 0, 80, 0}, ClampCase{u"95"_s, 12, 0, 80, 80},
                      ClampCase{u"12.7"_s, 12, 0, 80, 12}, ClampCase{u"0"_s, 12, 0, 80, 0},
                      ClampCase{u"20"_s, 18, 50, MAX, 50},
                      // The lower bound is tested first when the bounds cross.
                      ClampCase{u"7"_s, 0, 10, 5, 10}, ClampCase{u"-1e300"_s, 0, 10, 5, 10},
                      ClampCase{u"1e300"_s, 0, 10, 5, 5}));

// The fallback comes back as it is: 500 despite an upper bound of 10. 1e400 overflows to infinity
// and counts as unreadable, unlike 1e308, which is clamped.
INSTANTIATE_TEST_SUITE_P(
    UnreadableGiveTheDefaultUnclamped, ClampInt,
    ::testing::Values(
        fixed(u"abc"_s, 13), fixed(u""_s, 13), fixed(QString(), 13), fixed(u"  "_s, 13),
        fixed(u"inf"_s, 13), fixed(u"-Infinity"_s, 13), fixed(u"NaN"_s, 13), fixed(u"+nan"_s, 13),
        fixed(u"1e400"_s, 13), fixed(u"-1e400"_s, 13), fixed(u"1__0"_s, 13), fixed(u"_1"_s, 13),
        fixed(u"1_"_s, 13), fixed(u"1_.5"_s, 13), fixed(u"1._5"_s, 13), fixed(u"1e_5"_s, 13),
        fixed(u"1e5_"_s, 13), fixed(u"0x10"_s, 13), fixed(u"1,5"_s, 13), fixed(u"+-1"_s, 13),
        fixed(u"--1"_s, 13), fixed(u"."_s, 13), fixed(u"e5"_s, 13), fixed(u"1e"_s, 13),
        fixed(u"1e+"_s, 13), fixed(u"12 3"_s, 13), fixed(u"+ 5"_s, 13), fixed(u"\u22125"_s, 13),
        fixed(u"12abc"_s, 13), fixed(u"²"_s, 13), fixed(u"Ⅻ"_s, 13), fixed(u"in f"_s, 13),
        fixed(u"infinit"_s, 13), fixed(u"ｉｎｆ"_s, 13), fixed(u"1.2.3"_s, 13),
        fixed(u"1e1.5"_s, 13), ClampCase{u"x"_s, 12, 0, 80, 12},
        ClampCase{u"abc"_s, 18, 50, MAX, 18}, ClampCase{u"abc"_s, 500, 1, 10, 500}));

TEST(ClampInt, ReadsVeryLongNumbers) {
    EXPECT_EQ(clamp_int(QString(5000, u'0') + u"42"_s, 13), 42);
    // The 1 is the 5001st decimal, so the value is 10^-5001 times 10^5003, which is 100. Dropping
    // far digits before applying the exponent would lose it.
    EXPECT_EQ(clamp_int(u"0."_s + QString(5000, u'0') + u"1e5003"_s, 13), 100);
    // The exponent itself fits no integer type. Upwards that is an overflow and gives the
    // fallback; downwards, in the next line, it is 0, raised to 1.
    EXPECT_EQ(clamp_int(u"1e"_s + QString(400, u'9'), 13), 13);
    EXPECT_EQ(clamp_int(u"1e-"_s + QString(400, u'9'), 13), 1);
}

} // namespace
} // namespace pressiva::ui
