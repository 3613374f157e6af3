#include "storage/file_layout_check.h"
#include "storage/profiles_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The layout check must agree with the plain answer (write the parsed document back, compare
// the bytes) on every text that parses: a wrong "yes" would leave an odd file unrepaired, a
// wrong "no" would rewrite a good one at every start.
namespace pressiva::storage {
namespace {

bool written_back_unchanged(const std::string& text, const char* newline) {
    const std::optional<Json> document = parse_profiles_bytes(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    return document && serialize_profiles_document(*document, newline) == text;
}

void expect_agreement(const std::string& text, const char* newline) {
    if (!parse_profiles_bytes(QByteArray(text.data(), static_cast<qsizetype>(text.size())))) {
        return; // only texts that parse reach the check
    }
    EXPECT_EQ(is_in_file_layout(text, newline), written_back_unchanged(text, newline))
        << "text: " << text;
}

std::vector<std::string> golden_texts() {
    std::vector<std::string> texts;
    const QDir folder(QStringLiteral(PRESSIVA_GOLDEN_DIR));
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        texts.push_back(file.readAll().toStdString());
    }
    return texts;
}

// Texts in the writer's layout and near misses of it, one difference each.
const std::vector<std::string> HAND_MADE = {
    "{}",
    "[]",
    "{\n  \"a\": {},\n  \"b\": []\n}",
    "{\n  \"a\": { },\n  \"b\": []\n}",
    "{\n  \"a\": 1\n}\n",
    " {\n  \"a\": 1\n}",
    "\xEF\xBB\xBF{\n  \"a\": 1\n}",
    "{\n   \"a\": 1\n}",
    "{\n\t\"a\": 1\n}",
    "{\n  \"a\" : 1\n}",
    "{\n  \"a\":1\n}",
    "{\n  \"a\": 1,\n  \"b\": 2\n}",
    "{\n  \"a\": 1 ,\n  \"b\": 2\n}",
    "{\n  \"a\": 1,\n\n  \"b\": 2\n}",
    "{\n  \"a\": [\n    1,\n    -2,\n    true,\n    false,\n    null\n  ]\n}",
    "{\n  \"a\": [\n    1,\n    -2\n   ]\n}",
    "{\n  \"a\": [1, 2]\n}",
    "{\"a\": 1}",
    // Numbers as the writer spells them, and other spellings of the same values.
    "[\n  0,\n  -1,\n  123456789012345678,\n  9223372036854775807,\n  18446744073709551615\n]",
    "[\n  -0\n]",
    "[\n  007\n]",
    "[\n  18446744073709551616\n]",
    "[\n  -9223372036854775808\n]",
    "[\n  -9223372036854775809\n]",
    "[\n  2.5,\n  1.0,\n  0.1,\n  1e+100,\n  -1.5e-07\n]",
    "[\n  2.50\n]",
    "[\n  1e100\n]",
    "[\n  1E+100\n]",
    "[\n  1.\n]",
    "[\n  100000.0\n]",
    "[\n  1e5\n]",
    // Strings: the writer's escapes, and other escapes of the same characters.
    "[\n  \"plain / text ~\"\n]",
    "[\n  \"\\/\"\n]",
    "[\n  \"\\\"\\\\\\b\\f\\n\\r\\t\"\n]",
    "[\n  \"\\u0008\"\n]",
    "[\n  \"\\u000a\"\n]",
    "[\n  \"\\u0000\\u001f\\u007f\\u0080\\uffff\"\n]",
    "[\n  \"\\u001F\"\n]",
    "[\n  \"\\u00DC\"\n]",
    "[\n  \"\\u0041\"\n]",
    "[\n  \"\\u007e\"\n]",
    "[\n  \"\\ud83d\\ude00\"\n]",
    "[\n  \"\\ud83d\\uDE00\"\n]",
    "[\n  \"\x7f\"\n]",
    "[\n  \"\xc3\x9c\"\n]",
    "[\n  \"\xf0\x9f\x98\x80\"\n]",
    "{\n  \"\\u00dc\": \"\\u00dc\"\n}",
    "{\n  \"\xc3\x9c\": 1\n}",
    "[\n  true\n]",
    "[\n  truex\n]",
};

TEST(FileLayoutCheck, AgreesWithWritingBackOnHandMadeTexts) {
    for (const std::string& text : HAND_MADE) {
        expect_agreement(text, "\n");
    }
}

TEST(FileLayoutCheck, TakesOnlyTheGivenLineSeparator) {
    const std::string text = "{\n  \"a\": [\n    1\n  ]\n}";
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_TRUE(is_in_file_layout(text, "\n"));
    EXPECT_FALSE(is_in_file_layout(crlf, "\n"));
    EXPECT_TRUE(is_in_file_layout(crlf, "\r\n"));
    EXPECT_FALSE(is_in_file_layout(text, "\r\n"));
}

// Every golden file is in the layout, and so is nothing one byte away from it: each byte
// removed, doubled, or changed into a space, a line break, a digit or an upper-case letter.
TEST(FileLayoutCheck, AgreesWithWritingBackOnGoldenFilesAndEveryOneByteEdit) {
    const std::vector<std::string> goldens = golden_texts();
    ASSERT_FALSE(goldens.empty());
    for (const std::string& golden : goldens) {
        if (written_back_unchanged(golden, "\n")) {
            EXPECT_TRUE(is_in_file_layout(golden, "\n"));
        }
        for (std::size_t i = 0; i < golden.size(); ++i) {
            std::string edited = golden;
            expect_agreement(edited.erase(i, 1), "\n");
            edited = golden;
            expect_agreement(edited.insert(i, 1, golden[i]), "\n");
            for (const char replacement : {' ', '\n', '0', '7', 'E', 'F'}) {
                edited = golden;
                edited[i] = replacement;
                expect_agreement(edited, "\n");
            }
        }
    }
}

} // namespace
} // namespace pressiva::storage
