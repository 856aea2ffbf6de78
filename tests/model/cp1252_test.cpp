#include "model/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp1252, EveryByteConvertsToUtf8AndBack)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        const std::string utf8 = Cp1252ToUtf8(one);
        EXPECT_EQ(Utf8ToCp1252(utf8), one) << "byte " << byte;
        EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(byte))), byte);
    }
}

TEST(Cp1252, TheBytesThatDifferFromLatin1)
{
    struct Row {
        unsigned char byte;
        char32_t character;
        const char* utf8;
    };
    const Row rows[] = {
        {0x41, U'A', "A"},
        {0x80, U'\u20AC', "\xE2\x82\xAC"},   // euro sign
        {0x85, U'\u2026', "\xE2\x80\xA6"},   // ellipsis
        {0x8A, U'\u0160', "\xC5\xA0"},       // S with caron
        {0x93, U'\u201C', "\xE2\x80\x9C"},   // left double quotation mark
        {0x99, U'\u2122', "\xE2\x84\xA2"},   // trade mark
        {0x9F, U'\u0178', "\xC5\xB8"},       // Y with diaeresis
        {0x81, U'\u0081', "\xC2\x81"},       // undefined: the control character
        {0xA0, U'\u00A0', "\xC2\xA0"},
        {0xE9, U'\u00E9', "\xC3\xA9"},
        {0xFF, U'\u00FF', "\xC3\xBF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Cp1252ToUnicode(row.byte), row.character) << int(row.byte);
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, char(row.byte))), row.utf8) << int(row.byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(UnicodeToCp1252(U'\u2192'), -1);
    EXPECT_EQ(UnicodeToCp1252(U'\u0080'), -1);   // its byte stands for the euro sign
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x86\x92z"), "a?z");
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9D\x84\x9E"), "?");   // a musical symbol
}

TEST(Cp1252, BytesThatAreNotUtf8AreKept)
{
    // Already in the code page: "Caf\xE9 \x80 5", and a cut-off sequence.
    EXPECT_EQ(Utf8ToCp1252("Caf\xE9 \x80 5"), "Caf\xE9 \x80 5");
    EXPECT_EQ(Utf8ToCp1252("x\xE2\x82"), "x\xE2\x82");
    // Overlong forms and surrogates are not characters.
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "\xC0\xAF");
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "\xED\xA0\x80");
}

// A score text's in-text sharp, natural and flat and its hard space are the
// characters they stand for outside the program, and come back as the codes.
TEST(Cp1252, ScoreTextsCodesAreTheCharactersTheyStandFor)
{
    struct Row {
        const char* score;
        const char* utf8;
        const char* back;   // the score text the UTF-8 reads back as
    };
    const Row rows[] = {
        {"A.\x1ETester", "A. Tester", "A. Tester"},
        {"B\x1Dm7 F\x1B C\x1C", "B\u266Dm7 F\u266F C\u266E", "B\x1Dm7 F\x1B C\x1C"},
        {"Caf\xE9 \x80", "Caf\u00E9 \u20AC", "Caf\xE9 \x80"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ScoreTextToUtf8(row.score), row.utf8) << row.utf8;
        EXPECT_EQ(Utf8ToScoreText(row.utf8), row.back) << row.utf8;
    }
    EXPECT_EQ(Utf8ToScoreText("x\u2192\u266D"), "x?\x1D");
    EXPECT_EQ(Utf8ToScoreText("Caf\xE9"), "Caf\xE9");   // already in the code page
}

} // namespace
