/*
 * Checks the conversion between the text of a stave size and its value in inches, and the lookup
 * of a standard size code. Parsing takes a decimal number or one fraction in inches or
 * millimetres, and the result is held in inches whichever unit was typed. Formatting goes the
 * other way, with three decimals for inches and one for millimetres.
 */
#include "model/stave_size.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StaveSizeText, ReadsNumbersAndFractionsInEitherUnit)
{
    struct Case {
        const char* text;
        int units;
        bool valid;
        double inches;
    };
    // A fraction is worked out before the unit is converted: 127/20 mm is 6.35 mm, or 0.25 inch.
    // Zero, negative, infinite and overflowing values are refused, as is any text left after the
    // number.
    const Case cases[] = {
        {"0.3", StaveSizeInches, true, 0.3},
        {"7.5", StaveSizeMillimetres, true, 7.5 / 25.4},
        {"1/4", StaveSizeInches, true, 0.25},
        {"7/25", StaveSizeInches, true, 0.28},
        {"127/20", StaveSizeMillimetres, true, 0.25},
        {" 0.27 ", StaveSizeInches, true, 0.27},
        {".5", StaveSizeInches, true, 0.5},
        {"2.5e-1", StaveSizeInches, true, 0.25},
        {"1/0", StaveSizeInches, false, 0},
        {"0/0", StaveSizeInches, false, 0},
        {"0", StaveSizeInches, false, 0},
        {"0.0", StaveSizeMillimetres, false, 0},
        {"-1", StaveSizeInches, false, 0},
        {"-1/4", StaveSizeInches, false, 0},
        {"1/-4", StaveSizeMillimetres, false, 0},
        {"abc", StaveSizeInches, false, 0},
        {"", StaveSizeInches, false, 0},
        {"1/", StaveSizeInches, false, 0},
        {"/4", StaveSizeInches, false, 0},
        {"1/2/3", StaveSizeInches, false, 0},
        {"0.3mm", StaveSizeMillimetres, false, 0},
        {"0,3", StaveSizeInches, false, 0},
        {"inf", StaveSizeInches, false, 0},
        {"nan", StaveSizeInches, false, 0},
        {"1e400", StaveSizeInches, false, 0},
        {"1/1e-400", StaveSizeInches, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" units " + std::to_string(c.units));
        // An impossible start value: rejected text must set the size to 0, not leave it untouched.
        double size = -99;
        EXPECT_EQ(ParseStaveSize(c.text, c.units, size), c.valid);
        EXPECT_NEAR(size, c.inches, 1e-12);
    }
}

TEST(StaveSizeText, WritesTheSizeWithTheDecimalsOfTheUnit)
{
    EXPECT_EQ(FormatStaveSize(0.27, StaveSizeInches), "0.270");
    // 0.27 inch is 6.858 mm, which rounds to 6.9.
    EXPECT_EQ(FormatStaveSize(0.27, StaveSizeMillimetres), "6.9");
    EXPECT_EQ(FormatStaveSize(6.9 / 25.4, StaveSizeInches), "0.272");
    EXPECT_EQ(FormatStaveSize(0.36, StaveSizeMillimetres), "9.1");
    EXPECT_EQ(FormatStaveSize(0, StaveSizeInches), "0.000");
}

TEST(StaveSizeText, MatchesTheFirstStandardSizeWithinAThousandthOfAnInch)
{
    struct Case {
        double inches;
        int code;
    };
    // 0.271 is within 0.001 of 0.27, but 0.2715 is not. The rounded 6.9 mm is about 0.27165 inch,
    // so it no longer finds code 3.
    const Case cases[] = {
        {0.36, 0}, {0.27, 3}, {0.271, 3}, {0.269, 3}, {0.2715, -1}, {0.28000000000000003, 2},
        {0.15, 8}, {6.9 / 25.4, -1}, {0.321, -1}, {0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inches);
        EXPECT_EQ(MatchStandardStaveSize(c.inches), c.code);
    }
}

} // namespace
