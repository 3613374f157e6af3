/*
 * Checks the text layer of the profiles file: serialize_profiles_document turns a JSON document
 * into indented ASCII text, and parse_profiles_bytes turns raw bytes back into a document or gives
 * no value. Tables cover string escapes and accepted or refused byte sequences. Separate tests
 * cover layout, repeated member names, large objects and the nesting limit. Each test builds its
 * own input.
 */
#include "storage/profiles_file.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>

namespace pressiva::storage {
namespace {

struct EscapeCase {
    // A std::string and not a C string, because one row contains a NUL byte that would end the
    // text early.
    std::string utf8;
    std::string written;
};

// Prints the escaped form, which is plain ASCII even where the raw text holds control characters.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.written;
}

class StringsAreWritten : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(StringsAreWritten, AsAsciiWithLowerCaseEscapes) {
    Json document = Json::object();
    // The text serves as member name and as value, so one row checks that both are escaped alike.
    document[GetParam().utf8] = GetParam().utf8;
    const std::string quoted = "\"" + GetParam().written + "\"";
    EXPECT_EQ(serialize_profiles_document(document, "\n"),
              "{\n  " + quoted + ": " + quoted + "\n}");
}

// Characters above U+FFFF become a surrogate pair. For U+1F600, subtracting 0x10000 leaves 0xF600;
// its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give de00. U+007F is escaped as
// well, although JSON does not demand it, while the slash stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, StringsAreWritten,
    ::testing::Values(EscapeCase{"plain / text", "plain / text"}, EscapeCase{"\"", "\\\""},
                      EscapeCase{"\\", "\\\\"}, EscapeCase{"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
                      EscapeCase{std::string("\x00\x01\x1f", 3), "\\u0000\\u0001\\u001f"},
                      EscapeCase{"~\x7f", "~\\u007f"},
                      EscapeCase{"\xc2\x80\xc3\x9c", "\\u0080\\u00dc"},         // U+0080, Ü
                      EscapeCase{"\xe3\x80\x80\xef\xbf\xbf", "\\u3000\\uffff"}, // U+3000, U+FFFF
                      EscapeCase{"\xf0\x9f\x98\x80", "\\ud83d\\ude00"},         // U+1F600
                      EscapeCase{"\xf4\x8f\xbf\xbf", "\\udbff\\udfff"}));       // U+10FFFF

TEST(SerializeProfilesDocument, WritesEmptyContainersInlineAndNumbersPlain) {
    const Json document = Json::parse(R"({"a": {}, "b": [], "c": [1, -2, true, null], "d": 2.5})");
    EXPECT_EQ(serialize_profiles_document(document, "\n"),
              "{\n  \"a\": {},\n  \"b\": [],\n  \"c\": [\n    1,\n    -2,\n    true,\n    null\n"
              "  ],\n  \"d\": 2.5\n}");
}

TEST(SerializeProfilesDocument, UsesTheGivenLineSeparatorOnly) {
    Json document = Json::object();
    // The line break inside the text must stay the escape \n even though lines are separated by CR
    // LF. Replacing line feeds in the finished output would still pass here, but the separator
    // must never reach into values.
    document["text"] = "line\nbreak";
    document["list"] = Json::array({"a"});
    EXPECT_EQ(serialize_profiles_document(document, "\r\n"),
              "{\r\n  \"text\": \"line\\nbreak\",\r\n  \"list\": [\r\n    \"a\"\r\n  ]\r\n}");
}

struct BytesCase {
    const char* what;
    // Carries its own length, so a row can hold NUL bytes.
    QByteArray bytes;
    bool accepted;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.what;
}

class ParseProfilesBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ParseProfilesBytes, AcceptsOnlyOneJsonValueInUtf8) {
    EXPECT_EQ(parse_profiles_bytes(GetParam().bytes).has_value(), GetParam().accepted);
}

// Stops at the first NUL, so the rows with NUL bytes build their QByteArray with an explicit
// length instead.
QByteArray bytes(const char* text) {
    return QByteArray(text);
}

// A byte-order mark is skipped at the start but does not count as a value. The UTF-8 rows sit on
// exact borders: c0 af is a two-byte form of the slash, ed a0 80 encodes the surrogate U+D800, f4
// 90 80 80 is U+110000, one past the last code point, and e2 82 lacks its third byte.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseProfilesBytes,
    ::testing::Values(
        BytesCase{"object", bytes(R"({"a": "\u00dc"})"), true},
        BytesCase{"raw UTF-8 text", bytes("{\"a\": \"\xc3\x9c\xf0\x9f\x98\x80\"}"), true},
        BytesCase{"byte-order mark", bytes("\xef\xbb\xbf{}"), true},
        BytesCase{"CR LF line breaks", bytes("{\r\n  \"a\": 1\r\n}"), true},
        BytesCase{"empty", bytes(""), false}, BytesCase{"white space only", bytes(" \n"), false},
        BytesCase{"byte-order mark only", bytes("\xef\xbb\xbf"), false},
        BytesCase{"two values", bytes("{} {}"), false},
        BytesCase{"trailing comma", bytes(R"({"a": 1,})"), false},
        BytesCase{"comment", bytes("{} // note"), false},
        BytesCase{"NaN", bytes(R"({"a": NaN})"), false},
        BytesCase{"Infinity", bytes(R"({"a": -Infinity})"), false},
        BytesCase{"beyond a double", bytes(R"({"a": 1e400})"), false},
        BytesCase{"lone surrogate escape", bytes(R"({"a": "\ud800"})"), false},
        BytesCase{"invalid byte in a string", bytes("{\"a\": \"\xff\"}"), false},
        BytesCase{"invalid byte in a name", bytes("{\"\xfe\": 1}"), false},
        BytesCase{"invalid byte outside strings", bytes("{}\xff"), false},
        BytesCase{"overlong encoding", bytes("{\"a\": \"\xc0\xaf\"}"), false},
        BytesCase{"encoded surrogate", bytes("{\"a\": \"\xed\xa0\x80\"}"), false},
        BytesCase{"beyond U+10FFFF", bytes("{\"a\": \"\xf4\x90\x80\x80\"}"), false},
        BytesCase{"truncated sequence", bytes("{\"a\": \"\xe2\x82\"}"), false},
        BytesCase{"NUL byte", QByteArray("{}\0", 3), false},
        BytesCase{"NUL byte before more text", QByteArray("{}\0{\"x\": 1}", 12), false},
        BytesCase{"Latin-1 text", bytes("{\"a\": \"\xdc\"}"), false}));

TEST(ParseProfilesBytes, KeepsTheLastOfDuplicateMembersInTheFirstPlaceAndSaysSo) {
    bool repeated = false;
    const auto document = parse_profiles_bytes(R"({"a": 1, "b": 2, "a": 3})", &repeated);
    ASSERT_TRUE(document);
    // The later value 3 takes over the position of the first "a", so "a" still comes before "b".
    EXPECT_EQ(document->dump(), R"({"a":3,"b":2})");
    EXPECT_TRUE(repeated);

    // The same name in two different objects is no repetition.
    EXPECT_TRUE(parse_profiles_bytes(R"({"a": {"a": 1}, "b": [{"a": 2}, {"a": 3}]})", &repeated));
    // The flag was still true from the call before, so this also requires the parser to clear it
    // when nothing repeats.
    EXPECT_FALSE(repeated);
}

TEST(ParseProfilesBytes, LargeObjectsGiveWhatTheLibraryParserGives) {
    // Beyond a handful of members the reader looks names up in an index of its own: order,
    // nesting and the rule for a name given twice must stay those of Json::parse.
    std::string text = R"({"profiles": {)";
    // Each round ends with a comma, so the text is valid JSON only once the members below are
    // appended.
    for (int i = 0; i < 40; ++i) {
        text += "\"p" + std::to_string(i) + R"(": {"name": "p)" + std::to_string(i) +
                R"(", "keys": ["e", {"x": [1, 2.5, null, true]}]}, )";
    }
    // Repeats a middle, the last and the first name, each with a value of another type, and adds
    // the new name p40.
    text += R"("p5": "again", "p39": {"late": 1}, "p0": [], "p40": false}, "active": "p5"})";
    const auto document = parse_profiles_bytes(QByteArray::fromStdString(text));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->dump(), Json::parse(text).dump());
    // Forty names from the loop plus p40; the three repeats replace values and add no members.
    EXPECT_EQ(document->at("profiles").size(), 41U);
}

TEST(ParseProfilesBytes, RefusesDocumentsNestedDeeperThanTheLimit) {
    // Builds depth opening brackets followed by as many closing ones, so nested(3) is [[[]]].
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // The limit itself is still allowed; one level more is refused.
    EXPECT_TRUE(parse_profiles_bytes(nested(MAX_DOCUMENT_NESTING_DEPTH)));
    EXPECT_FALSE(parse_profiles_bytes(nested(MAX_DOCUMENT_NESTING_DEPTH + 1)));
    // Brackets inside strings are text, not nesting.
    const QByteArray in_string = "[\"" + QByteArray(1000, '[') + "\\\"\"]";
    // The escaped quote after the brackets must not end the string, or the rest would be read as
    // structure. The real depth is one.
    EXPECT_TRUE(parse_profiles_bytes(in_string));
}

} // namespace
} // namespace pressiva::storage
