/*
 * Runs the small text, number, range, ratio, geometry, font and time helpers on fixed inputs and
 * compares what they return with literal results. Many tests walk a table of cases and stream the
 * input into the failure message, so a broken row can be told from its neighbours. Helpers that
 * edit their argument in place get a fresh copy for each row, and both the return value and the
 * text left behind are checked. The three builders at the top turn literal lists into sets and
 * back for the range tests. The tests share no variables; the file size test alone writes to disk
 * and removes its file again.
 */
#include "model/utilities.h"
#include "model/font_text.h"
#include "model/small_stave.h"
#include "model/text_replace.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace {

// Walks the indexes from 0 to 255 upwards, so the result is sorted and can be compared directly
// with a literal list written in ascending order.
std::vector<int> Members(const ByteSet& set)
{
    std::vector<int> out;
    for (int i = 0; i < 256; ++i)
        if (set.test(std::size_t(i)))
            out.push_back(i);
    return out;
}

// Values must lie in 0..255: a negative one would turn into a huge index in the cast. Duplicates
// do no harm, since setting a member twice leaves it set.
ByteSet SetOf(std::initializer_list<int> values)
{
    ByteSet set;
    for (int v : values)
        set.set(std::size_t(v));
    return set;
}

// The size counts index 0, which is never a member, so BitsOf(10, ...) describes the numbers 1 to
// 9. That is why a list holding 1..9 reads as "(All)" below.
BitList BitsOf(std::size_t size, std::initializer_list<std::size_t> members)
{
    BitList bits(size);
    for (std::size_t m : members)
        bits.set(m);
    return bits;
}

} // namespace

// ---- texts and tokens ----

TEST(Tokens, ExtractTokenDropsDelimitersOnBothSides)
{
    // The text is both input and output: the token is returned and the text keeps the rest. For
    // ",,a,,b" the two leading commas are skipped, "a" is taken, and the two commas after it go as
    // well, leaving "b". Delimiters further on stay, as in "b,c d".
    struct Case {
        std::string text, delimiters, token, rest;
    };
    const Case cases[] = {
        {",,a,,b", ",", "a", "b"},
        {"", ",", "", ""},
        {",,,", ",", "", ""},
        {"abc", ",", "abc", ""},
        {"a b,c d", " ,", "a", "b,c d"},
        {"3:2:1", ":/", "3", "2:1"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ExtractToken(text, MakeCharSet(c.delimiters)), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    // The blanks around the first word go, but the one after "world" stays in the rest until the
    // next call.
    std::string words = "  hello world ";
    EXPECT_EQ(ExtractWord(words), "hello");
    EXPECT_EQ(words, "world ");
}

TEST(Tokens, ExtractQuotedTokenHonoursQuotes)
{
    // Inside quotes a doubled quote stands for one quote character and does not end the token. The
    // delimiters after the closing quote are dropped as for a plain token, so the first row leaves
    // just "d".
    struct Case {
        std::string text, token, rest;
    };
    const Case cases[] = {
        {"\"a \"\"b\"\" c\" d", "a \"b\" c", "d"}, // doubled quotes inside, blank kept
        {"  \"q, r\"  s", "q, r", "s"},             // delimiters are not special inside
        {"\"open ended", "open ended", ""},         // missing closing quote
        {"\"ab\"cd e", "ab", "cd e"},               // text after the quote stays
        {"plain word", "plain", "word"},            // no quote: as ExtractToken
        {"\"\"", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ExtractQuotedToken(text, MakeCharSet(" ,")), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(Texts, SmallTextRoutines)
{
    const ByteSet comma = MakeCharSet(",");
    EXPECT_EQ(DropTrailingDelimiter("a,b,", comma), "a,b");
    EXPECT_EQ(DropTrailingDelimiter("a,b", comma), "a,b");
    std::string s;
    // Deleting from an empty text must leave it empty, not underflow its length.
    DeleteLastChar(s);
    EXPECT_EQ(s, "");
    s = "abca";
    RemoveChar('a', s);
    EXPECT_EQ(s, "bc");
    EXPECT_EQ(RemoveBlanks(" a b  c "), "abc");
    // Both signs of a doubled ampersand go, so the blanks on either side of it end up next to each
    // other.
    EXPECT_EQ(RemoveAmpersands("&File && x"), "File  x");
    // The two flags choose the leading and the trailing side. Only spaces count as blanks here: a
    // tab stops the trimming, so "\t a " keeps its tab and the space behind it.
    EXPECT_EQ(TrimBlanks("  a\t ", true, false), "a\t ");
    EXPECT_EQ(TrimBlanks("  a\t ", false, true), "  a\t");
    EXPECT_EQ(TrimBlanks("\t a ", true, true), "\t a");
    // Unlike TrimBlanks this strips tabs and line ends too. Only ASCII letters are raised; the
    // accented byte E9 passes through unchanged.
    EXPECT_EQ(UpperTrim(" \tab\xE9 c\n"), "AB\xE9 C");
    EXPECT_EQ(CapitaliseFirst("allegro"), "Allegro");
    EXPECT_EQ(CapitaliseFirst(""), "");
    EXPECT_EQ(PadOrTruncate("abc", '.', 5), "abc..");
    EXPECT_EQ(PadOrTruncate("abcdef", '.', 3), "abc");
    EXPECT_EQ(RightStr("abcdef", 2), "ef");
    // Asking for more characters than there are gives the whole text.
    EXPECT_EQ(RightStr("ab", 5), "ab");
    EXPECT_EQ(AppendCharOnce("dir/", '/'), "dir/");
    EXPECT_EQ(AppendCharOnce("dir", '/'), "dir/");
    std::string list;
    AppendWithComma(list, "Bold");
    AppendWithComma(list, "Italic");
    EXPECT_EQ(list, "Bold, Italic");
    list.clear();
    // This form joins with a bare comma, as the range texts do, where AppendWithComma adds a blank
    // after it.
    AppendListItem(list, "1");
    AppendListItem(list, "3-5");
    EXPECT_EQ(list, "1,3-5");
    EXPECT_EQ(FirstNonBlank("  x "), 'x');
    // A zero character means that nothing was found, both for a text of blanks here and for the
    // empty text below.
    EXPECT_EQ(FirstNonBlank("   "), '\0');
    EXPECT_EQ(LastChar(""), '\0');
    EXPECT_EQ(LastChar("ab"), 'b');
    EXPECT_FALSE(HasCharOutsideSet("123", MakeCharSet("0123456789")));
    EXPECT_TRUE(HasCharOutsideSet("12a", MakeCharSet("0123456789")));
    EXPECT_EQ(ReplaceCharsWithDash("a/b\\c", MakeCharSet("/\\")), "a-b-c");
    EXPECT_EQ(HardSpacesToSpaces("Allegro\x1Ema\x1E\x1Enon troppo"), "Allegro ma  non troppo");
    EXPECT_EQ(HardSpacesToSpaces(std::string(300, '\x1E')), std::string(255, ' '));
    // Case is ignored as well as blanks, and a tab counts as a blank in this comparison.
    EXPECT_TRUE(SameIgnoringBlanks("C major\t", "cmajor"));
    EXPECT_FALSE(SameIgnoringBlanks("C major", "C minor"));
    EXPECT_EQ(PluralSuffix(1), "");
    EXPECT_EQ(PluralSuffix(0), "s");
    EXPECT_EQ(PluralSuffix(2), "s");
    EXPECT_EQ(BoolText(true) + BoolText(false), "TrueFalse");
    EXPECT_EQ(BoolLetter(true) + BoolLetter(false), "TF");
}

// Every occurrence goes, once: what a replacement puts in is not read again,
// so a replacement holding what it replaces cannot run on for ever.
TEST(Texts, ReplaceAllReplacesEachOccurrenceOnce)
{
    // Matches are taken from the left and do not overlap: in "<<<" the first two signs are
    // replaced and the third is left over. An empty search text matches nothing, so the text comes
    // back as it was.
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    } const cases[] = {
        {":||: and :||:", ":||:", "::", ":: and ::"},
        {"<<<", "<<", "\x1c", "\x1c<"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"\\'e", "\\'e", "\xe9", "\xe9"},
        {"abc", "", "x", "abc"},
        {"abc", "d", "x", "abc"},
        {"abab", "ab", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.result) << c.text << " / " << c.from;
    }
}

TEST(Texts, BuiltTextsAreCutTo255Characters)
{
    // At 300 characters this is well over the limit of 255, so each helper below has to cut it.
    const std::string longText(300, 'x');
    EXPECT_EQ(PadOrTruncate("a", '-', 400).size(), 255u);
    EXPECT_EQ(TrimBlanks(longText, true, true).size(), 255u);
    std::string text = longText + ",tail";
    EXPECT_EQ(ExtractToken(text, MakeCharSet(",")).size(), 255u);
    // The list is too long before anything is appended, so the result is cut back to the limit
    // instead of growing.
    std::string list = longText;
    AppendListItem(list, "more");
    EXPECT_EQ(list.size(), 255u);
    EXPECT_EQ(ShortText(longText), std::string(255, 'x'));
}

// Unlike the built texts, a formatted text keeps its whole length.
TEST(Texts, StringPrintfKeepsTheWholeText)
{
    EXPECT_EQ(StringPrintf("Stave %d of %s", 3, "Flute"), "Stave 3 of Flute");
    EXPECT_EQ(StringPrintf("%s", ""), "");
    const std::string longText(300, 'x');
    EXPECT_EQ(StringPrintf("%s-%d", longText.c_str(), 42), longText + "-42");
}

TEST(Texts, FoldAccentsMapsEveryLatin1Letter)
{
    // The 64 codes from 192 to 255 give four rows of 16 in the expected text. Each code yields
    // exactly one character, so positions are kept: code 198, a ligature with no single base
    // letter, becomes a blank, and so does the multiplication sign at 215.
    std::string all;
    for (int c = 192; c <= 255; ++c)
        all += char(c);
    EXPECT_EQ(FoldAccents(all), "AAAAAA CEEEEIIII"
                                "DNOOOOO  UUUUY b"
                                "aaaaaa ceeeeiiii"
                                "onooooo  uuuuypy");
    EXPECT_EQ(FoldAccents("Allegro ma non troppo"), "Allegro ma non troppo");
    EXPECT_EQ(FoldAccents("Tr\xE8s l\xE9nt"), "Tres lent");
}

TEST(Texts, SanitiseNameMakesFileNames)
{
    // The flag is the function's return value. It stays true when only surrounding blanks were
    // removed, and is false once a character was replaced, a quote was dropped or the name had to
    // be filled in.
    struct Case {
        std::string in, out;
        bool unchanged;
    };
    // The substitute depends on the character: slashes and bars become underscores, angle brackets
    // dashes, stops, colons and wildcards dollar signs, percent signs and apostrophes hash signs,
    // and accents or round brackets exclamation marks. A name with nothing left becomes "NO NAME".
    const Case cases[] = {
        {"My/Song?", "My_Song$", false},
        {"", "NO NAME", false},
        {"\"\"\"", "NO NAME", false},
        {"Tune 1", "Tune 1", true},
        {"  Tune 1 \t", "Tune 1", true}, // only surrounding blanks changed
        {"\"\"Quoted\"", "Quoted", false},
        {"a<b>c|d\\e", "a-b-c_d_e", false},
        {"50% 'x'^", "50# #x##", false},
        {"a.b:c;d*e", "a$b$c$d$e", false},
        {"#$&-_ ok", "#$&-_ ok", true},
        {"Caf\xE9 (2)", "Caf! !2!", false},
    };
    for (const Case& c : cases) {
        std::string name = c.in;
        EXPECT_EQ(SanitiseName(name), c.unchanged) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
    // Keeping a title's characters: the code page's accents, ligatures and
    // carons stay, and so do apostrophes, commas, brackets, full stops (but
    // for a first one, which would hide the file) and double quotes within
    // the title; signs and other characters beyond ASCII do not.
    const Case letters[] = {
        {"W\xE4r \xC6\x9C\x8A", "W\xE4r \xC6\x9C\x8A", true},
        {"O'Carolan's Farewell, Slow Air", "O'Carolan's Farewell, Slow Air", true},
        {"2\xD7" "3\xF7" "4\xA9\x80", "2!3!4!!", false},
        {"Caf\xE9 (2)", "Caf\xE9 (2)", true},
        {"St. Anne's Reel (Set 2)", "St. Anne's Reel (Set 2)", true},
        {"The \"Wee\" Polska", "The \"Wee\" Polska", true},
        {".Hidden. Reel", "$Hidden. Reel", false},
        {"A/B: C?", "A_B$ C$", false},
    };
    // The second argument selects the milder rules. "Caf\xE9 (2)", which lost its accent and
    // brackets in the table above, now passes unchanged.
    for (const Case& c : letters) {
        std::string name = c.in;
        EXPECT_EQ(SanitiseName(name, true), c.unchanged) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
}

// ---- numbers ----

// A small stave draws everything 5/8 as far from its middle line, halves
// rounded away from it on either side.
TEST(Numbers, SmallStaveYIsFiveEighthsOfTheWayFromTheStave)
{
    // From a stave at 100, y 108 is 8 away; 5/8 of that is 5, giving 105. With the stave at 0, y 4
    // scales to 2.5 and rounds to 3, while -4 gives -3, so the two sides mirror each other.
    struct Case {
        int staveY, y, scaled;
    } const cases[] = {
        {100, 108, 105}, {100, 92, 95}, {100, 100, 100}, {0, 4, 3}, {0, -4, -3}, {0, 12, 8}, {0, -12, -8}, {50, 51, 51},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmallStaveY(c.staveY, c.y), c.scaled) << c.staveY << ", " << c.y;
}

TEST(Numbers, RoundHalfEvenGoesToTheEvenNeighbour)
{
    // Exact halves go to the even integer, so 127.5 rises to 128 while 78.5 falls to 78. Values
    // just off a half, such as 2.4999 and 2.5001, go to the nearer one.
    struct Case {
        double in;
        std::int64_t out;
    };
    const Case cases[] = {{127.5, 128}, {78.5, 78}, {0.5, 0},     {1.5, 2},   {-0.5, 0},
                          {-1.5, -2},   {-2.5, -2}, {2.4999, 2},  {2.5001, 3}, {-2.6, -3},
                          {44.5, 44},   {0.0, 0},   {1e15 + 0.5, 1000000000000000}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    // Converting a NaN or an oversized double to an integer is undefined in C++, so these inputs
    // need defined answers: 0 for a NaN and the largest 64-bit value for 1e300.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<std::int64_t>::max());
}

TEST(Numbers, Int64ToCommaStrGroupsDigits)
{
    // The width is a minimum and counts the commas: 1234 takes five characters, so width 7 puts
    // two blanks before it. The smallest 64-bit value is included because its magnitude does not
    // fit in the signed type and cannot simply be negated.
    struct Case {
        int width;
        std::int64_t value;
        std::string text;
    };
    const Case cases[] = {
        {1, 1000, "1,000"},
        {1, 999, "999"},
        {1, 0, "0"},
        {7, 1234, "  1,234"},
        {1, -1234, "-1,234"},
        {7, -1234, "-1,234"}, // the sign takes one place off the width
        {8, -1234, " -1,234"},
        {1, 1000000, "1,000,000"},
        {1, std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {1, std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Int64ToCommaStr(c.width, c.value), c.text) << c.value;
}

TEST(Numbers, WholeNumberTexts)
{
    // Leading blanks and a sign are accepted, but anything after the digits makes the text
    // invalid, even one blank. A value one past the int range is refused and does not wrap.
    struct Case {
        std::string text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"42", true, 42},       {"  -7", true, -7},          {"+3", true, 3},
        {"7 ", false, 0},       {"", false, 0},              {"-", false, 0},
        {"1e3", false, 0},      {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"-2147483648", true, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << c.text;
        // No row has -99 as its value, so getting it back shows that the default was used.
        EXPECT_EQ(ShortStrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
    }
    EXPECT_EQ(IntToShortStr(-12), "-12");
    // The arguments are width, decimals and value. Five characters are padded to eight here; the
    // next call shows that a width too small for the number does not cut it.
    EXPECT_EQ(RealToStr(8, 3, 3.14159), "   3.142");
    EXPECT_EQ(RealToStr(1, 2, -2.0), "-2.00");
}

TEST(Numbers, HexTexts)
{
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('b'), 11);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue('g'), 0);
    EXPECT_EQ(TryHexDigitValue('a'), 10);
    EXPECT_EQ(TryHexDigitValue('0'), 0);
    EXPECT_EQ(TryHexDigitValue('g'), -1);   // told apart from '0'
    EXPECT_EQ(HexToInt("1G"), 0x10u); // a non-digit counts as 0
    EXPECT_EQ(HexToInt("bb"), 0xBBu);
    EXPECT_EQ(HexToInt(""), 0u);
    EXPECT_EQ(HexDigit(12), 'C');
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    // A value that fits in a byte is written with two digits, a larger one with four.
    EXPECT_EQ(WordToHex(255), "FF");
    EXPECT_EQ(WordToHex(256), "0100");
    EXPECT_EQ(WordToHex3(0x0ABC), "ABC");
    EXPECT_EQ(IntToDollarHex(255, 4), "$00FF");
    EXPECT_EQ(IntToDollarHex(0xA66A62, 6), "$A66A62");
    // The digit count is a minimum as well: -1 is shown as its full 32-bit pattern, although only
    // two digits were asked for.
    EXPECT_EQ(IntToDollarHex(-1, 2), "$FFFFFFFF");
}

TEST(Numbers, SmallArithmetic)
{
    EXPECT_EQ(Min3(3, -1, 2), -1);
    EXPECT_EQ(Max3(3, -1, 2), 3);
    int v = 5;
    ClampInt(10, v, 0); // high wins when low > high
    EXPECT_EQ(v, 0);
    v = -5;
    ClampInt(0, v, 10);
    EXPECT_EQ(v, 0);
    EXPECT_DOUBLE_EQ(ClampedReal(1.5, 0.0, 1.0), 1.0);
    // The sum 260 does not fit in a byte and would wrap to 4, so the cap has to be applied before
    // the result is stored.
    std::uint8_t b = 250;
    AddByteCapped(b, 10, 255);
    EXPECT_EQ(b, 255);
    b = 10;
    AddByteCapped(b, 5, 255);
    EXPECT_EQ(b, 15);
    std::int16_t x = 100;
    std::int32_t y = 2000;
    IncSmallInt(x, y, -6, 8);
    EXPECT_EQ(x, 94);
    EXPECT_EQ(y, 2008);
    // The bounds may come in either order, so 5 and 3 enclose... no order matters for the value
    // tested either way.
    EXPECT_TRUE(IsBetween(5, 3, 1));
    EXPECT_FALSE(IsBetween(1, 6, 5));
    EXPECT_TRUE(IsBetweenReal(0.0, 0.0, 1.0));
    // One expression checks three signs: -1 times 10, plus 0, plus 1 times 100 makes 90.
    EXPECT_EQ(Sign(-9) * 10 + Sign(0) + Sign(4) * 100, 90);
    EXPECT_EQ(IsEven(-4), 1);
    EXPECT_EQ(IsEven(3), 0);
    EXPECT_EQ(NonZeroOrOne(0), 1);
    EXPECT_EQ(NonZeroOrOne(-3), -3);
    EXPECT_EQ(CeilDiv(7, 2), 4);
    EXPECT_EQ(CeilDiv(6, 2), 3);
    // A zero divisor gives 0 instead of a division fault.
    EXPECT_EQ(CeilDiv(6, 0), 0);
    EXPECT_TRUE(IsWholeNumber(-3.0));
    EXPECT_FALSE(IsWholeNumber(2.5));
    EXPECT_DOUBLE_EQ(PowerOfTwo(10), 1024.0);
    EXPECT_DOUBLE_EQ(PowerOfTwo(-2), 0.25);
    for (int i = 0; i < 50; ++i) {
        // The upper bound is exclusive, so 5 to 8 may give 5, 6 or 7. The numbers are random, so
        // only their range can be checked. Equal bounds leave no choice and give that bound.
        int r = RandomBetween(5, 8);
        EXPECT_TRUE(r >= 5 && r <= 7) << r;
    }
    EXPECT_EQ(RandomBetween(3, 3), 3);
    bool bits[7];
    // The first argument lands in the lowest bit: bits 0, 2, 6 and 7 are set, and 1 + 4 + 64 + 128
    // is 0xC5. Unpacking returns the lower seven bits only, so the eighth flag has no counterpart
    // in the array.
    std::uint8_t packed = PackBooleans(true, false, true, false, false, false, true, true);
    EXPECT_EQ(packed, 0xC5);
    UnpackBooleans(packed, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6]);
    EXPECT_EQ(std::vector<bool>(bits, bits + 7),
              (std::vector<bool>{true, false, true, false, false, false, true}));
}

TEST(Numbers, RangesOverlapInEitherOrder)
{
    // The rows fit one rule: after ordering, each range must begin strictly below the other's end.
    // So 0..5 and 5..9 do not overlap, the point 5 inside 0..10 does, and the point 5 against
    // itself does not.
    struct Case {
        int a1, a2, b1, b2;
        bool overlap;
    };
    const Case cases[] = {
        {0, 10, 5, 15, true},  {15, 5, 10, 0, true}, // given backwards
        {0, 5, 5, 9, false},   {5, 9, 0, 5, false},  // touching ends
        {0, 10, 3, 4, true},   {0, 10, 5, 5, true},  // inside, also as a point
        {0, 3, 4, 9, false},   {5, 9, 5, 7, true},   {5, 5, 5, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangesOverlap(c.a1, c.a2, c.b1, c.b2), c.overlap)
            << c.a1 << ".." << c.a2 << " / " << c.b1 << ".." << c.b2;
        EXPECT_EQ(RangesOverlap(c.b1, c.b2, c.a1, c.a2), c.overlap) << "swapped";
    }
}

// ---- number sets ----

TEST(RangeText, BitsToRangeText)
{
    // A run of two is written as separate numbers; a dash is used from three numbers on.
    EXPECT_EQ(BitsToRangeText(BitsOf(10, {1, 2})), "1,2");
    EXPECT_EQ(BitsToRangeText(BitsOf(10, {1, 2, 3})), "1-3");
    EXPECT_EQ(BitsToRangeText(BitsOf(10, {1, 2, 3, 5, 6, 9})), "1-3,5,6,9");
    EXPECT_EQ(BitsToRangeText(BitsOf(10, {1, 2, 3, 4, 5, 6, 7, 8, 9})), "(All)");
    EXPECT_EQ(BitsToRangeText(BitsOf(10, {})), "(None)");
    // The list form leaves out the words: an empty set gives an empty text and a full one its
    // plain range.
    EXPECT_EQ(BitsToRangeList(BitsOf(10, {})), "");
    EXPECT_EQ(BitsToRangeList(BitsOf(10, {1, 2, 3, 4, 5, 6, 7, 8, 9})), "1-9");

    BitList bits(4);
    bits.set(0); // index 0 is never a member
    EXPECT_EQ(bits.count(), 0u);
    bits.set(12); // grows the list
    EXPECT_EQ(bits.size(), 13u);
    EXPECT_TRUE(bits.test(12));
    // Reading past the end answers false and needs no growth, unlike setting a bit there.
    EXPECT_FALSE(bits.test(40));
}

TEST(RangeText, ByteSetToRangeText)
{
    // In this form 0 is an ordinary member, unlike in a BitList.
    EXPECT_EQ(ByteSetToRangeText256(SetOf({0, 1, 2, 255})), "0-2,255");
    EXPECT_EQ(ByteSetToRangeText256(SetOf({})), "(None)");
    ByteSet all;
    all.fill();
    EXPECT_EQ(ByteSetToRangeText256(all), "(All)");
    // The second argument is the set that counts as everything, so the same numbers read as
    // "(All)" or as a list depending on it.
    EXPECT_EQ(ByteSetToRangeText(SetOf({1, 2, 3}), SetOf({1, 2, 3})), "(All)");
    EXPECT_EQ(ByteSetToRangeText(SetOf({1, 2}), SetOf({1, 2, 3})), "1,2");
}

TEST(RangeText, RangeTextToByteSet)
{
    // Commas and semicolons both separate, and empty items are skipped. A backward range is valid
    // but adds nothing, and a single number above 255 is dropped without an error. In a range,
    // though, 256 and 257 become 0 and 1.
    struct Case {
        std::string text;
        bool ok;
        std::vector<int> members;
    };
    const Case cases[] = {
        {"1,3-5;8", true, {1, 3, 4, 5, 8}},
        {"5-3", true, {}},
        {"300", true, {}},
        {"x", false, {}},
        {"3-", false, {}},
        {"-5", false, {}},
        {"1,x,5", false, {1}}, // members before the fault stay
        {" 7", true, {7}},
        {"7 ", false, {}},
        {",,2,,", true, {2}},
        {"254-257", true, {0, 1, 254, 255}}, // a range wraps modulo 256
        {"", true, {}},
    };
    for (const Case& c : cases) {
        ByteSet set = SetOf({99}); // starts empty whatever it held
        EXPECT_EQ(RangeTextToByteSet(c.text, set), c.ok) << c.text;
        EXPECT_EQ(Members(set), c.members) << c.text;
    }
    // A range far longer than 256 numbers wraps round until every member is set.
    ByteSet wide;
    EXPECT_TRUE(RangeTextToByteSet("0-100000", wide));
    EXPECT_EQ(ByteSetCount(wide), 256);

    // Holds both end values, single numbers, a pair and a run of three, so writing the set as text
    // and reading it back exercises each form.
    ByteSet original = SetOf({0, 2, 3, 4, 7, 8, 100, 254, 255});
    ByteSet back;
    EXPECT_TRUE(RangeTextToByteSet(ByteSetToRangeText256(original), back));
    EXPECT_EQ(back, original);
}

TEST(RangeText, NumberLists)
{
    // Sorting also drops the duplicate 5 and the 300, which is no byte value, and rewrites " 0"
    // without its blank.
    std::vector<std::string> lines = {"5", "3", "300", "5", " 0"};
    EXPECT_TRUE(SortNumberList(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"0", "3", "5"}));
    // One item that is not a number makes the call fail, and the list must then be left exactly as
    // it was, not half sorted.
    std::vector<std::string> bad = {"1", "a", "2"};
    EXPECT_FALSE(SortNumberList(bad));
    EXPECT_EQ(bad, (std::vector<std::string>{"1", "a", "2"}));

    EXPECT_EQ(ByteSetCount(SetOf({1, 9, 200})), 3);
    EXPECT_EQ(FirstInByteSet(SetOf({9, 200})), 9);
    EXPECT_EQ(FirstInByteSet(SetOf({})), -1);
    // Positions count from 0, and an ampersand in the item is ignored when the number is compared.
    EXPECT_EQ(IndexOfNumberItem({"1", "&2", "3"}, 2), 1);
    EXPECT_EQ(IndexOfNumberItem({"1", "&2", "3"}, 4), -1);
}

// ---- ratios and fractions ----

TEST(Ratio, ParseRatioText)
{
    // Each part is taken modulo 256, so 259 becomes 3. A zero part, a missing part or a third part
    // gives the default ratio.
    struct Case {
        std::string text;
        PackedRatio ratio;
    };
    const Case cases[] = {
        {"3:2", MakeRatio(3, 2)}, {"3/2", MakeRatio(3, 2)}, {"7:4", MakeRatio(7, 4)},
        {"3", kDefaultRatio},     {"0:2", kDefaultRatio},   {"3:2:1", kDefaultRatio},
        {"a:2", kDefaultRatio},   {"3:256", kDefaultRatio}, // 256 is 0 modulo 256
        {"259:2", MakeRatio(3, 2)}, {"", kDefaultRatio},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRatioText(c.text), c.ratio) << c.text;
    // 257 is 1 * 256 + 1, a one in each byte, so the default is the ratio 1:1.
    EXPECT_EQ(kDefaultRatio, 257);
    EXPECT_EQ(RatioToText(MakeRatio(3, 2)), "3/2");
}

TEST(Ratio, GcdEndsWhenAnArgumentIsZero)
{
    // With one zero argument the result is the other one, and two zeros give 0, so a caller that
    // divides by the result must allow for that. A negative argument still gives a positive
    // divisor.
    struct Case {
        int a, b, gcd;
    };
    const Case cases[] = {{12, 18, 6}, {18, 12, 6}, {7, 5, 1},  {9, 9, 9},
                          {7, 0, 7},   {0, 9, 9},   {0, 0, 0},  {-12, 18, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(Gcd(c.a, c.b), c.gcd) << c.a << "," << c.b;
}

TEST(Ratio, ReduceAndCompareFractions)
{
    EXPECT_EQ(ReduceFraction(MakeRatio(4, 6)), MakeRatio(2, 3));
    EXPECT_EQ(ReduceFraction(MakeRatio(5, 7)), MakeRatio(5, 7));
    EXPECT_EQ(ReduceFraction(MakeRatio(3, 0)), MakeRatio(3, 0)); // no second number
    EXPECT_TRUE(SameFraction(MakeRatio(2, 4), MakeRatio(1, 2)));
    // Two ratios whose second number is 0 count as equal whatever their first numbers are.
    EXPECT_TRUE(SameFraction(MakeRatio(3, 0), MakeRatio(5, 0)));
    EXPECT_FALSE(SameFraction(MakeRatio(3, 0), MakeRatio(3, 2)));
    EXPECT_FALSE(SameFraction(MakeRatio(3, 2), MakeRatio(2, 3)));
}

TEST(Ratio, FractionGlyphText)
{
    // The codes BC, BD and BE are the Latin-1 characters for a quarter, a half and three quarters.
    // Other fractions stay decimal, and a whole part of 0 is still written.
    EXPECT_EQ(FractionGlyphText(3.0), "3");
    EXPECT_EQ(FractionGlyphText(1.3), "1.3");
    EXPECT_EQ(FractionGlyphText(2.5), "2\xBD");
    EXPECT_EQ(FractionGlyphText(2.25), "2\xBC");
    EXPECT_EQ(FractionGlyphText(0.75), "0\xBE");
}

// ---- geometry ----

TEST(Geometry, AngleOf)
{
    // A vector pointing straight left gives -pi, where std::atan2 would give +pi for a positive
    // zero dy. The zero vector, which has no direction, gives 0.
    constexpr double pi = std::numbers::pi;
    struct Case {
        double dx, dy, angle;
    };
    const Case cases[] = {{0, 0, 0},          {1, 1, pi / 4},   {-1, 1, 3 * pi / 4},
                          {-1, 0, -pi},       {-1, -1, -3 * pi / 4}, {0, 2, pi / 2},
                          {0, -2, -pi / 2},   {2, 0, 0},        {1, -1, -pi / 4}};
    for (const Case& c : cases)
        EXPECT_NEAR(AngleOf(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
}

TEST(Geometry, PointsRectanglesAndTangents)
{
    // The two moves add up: 3 - 5 + 0 is -2 and 4 + 1 + 1 is 6.
    Point p{3, 4};
    MovePoint(p, -5, 1);
    OffsetPoint(p, 0, 1);
    EXPECT_EQ(PointToStr(p), "(-2,6)");
    Point q{9, 9};
    SwapPoints(p, q);
    EXPECT_EQ(p, (Point{9, 9}));
    // The first and third values are swapped, and so are the second and fourth, so that the
    // smaller of each pair comes first.
    Rect r{10, 20, 0, 5};
    NormaliseRect(r);
    EXPECT_EQ(r, (Rect{0, 5, 10, 20}));
    // The double nearest to pi / 2 has a huge but finite tangent, which the cap brings down to
    // 1e10.
    EXPECT_DOUBLE_EQ(TanCapped(std::numbers::pi / 2), 1e10);
    EXPECT_NEAR(TanDeg(45), 1.0, 1e-12);
    EXPECT_NEAR(TanDeg(-30), -1 / std::sqrt(3.0), 1e-12);
}

// ---- fonts ----

TEST(Fonts, StyleLettersAndNames)
{
    EXPECT_EQ(FontStyleLetters(fsBold | fsUnderline | fsStrikeout), "BUS");
    // Unknown letters are skipped and the order does not matter, but lower case is not recognised,
    // as the next line shows.
    EXPECT_EQ(LettersToFontStyle("xIB"), fsBold | fsItalic);
    EXPECT_EQ(LettersToFontStyle("bi"), 0);
    EXPECT_EQ(LettersToFontStyle(FontStyleLetters(0x0F)), 0x0F);
    EXPECT_EQ(FontStyleNames(0), "Normal");
    EXPECT_EQ(FontStyleNames(fsBold | fsStrikeout), "Bold, Strikeout");
}

TEST(Fonts, Descriptions)
{
    const TFont arial{"Arial", 12, std::uint8_t(fsBold | fsItalic), 1};
    // A size of 0 marks the font as undefined, even though it has a name.
    EXPECT_EQ(FontShortDescription(TFont{"Arial", 0, 0, 1}), "(Undefined)");
    EXPECT_EQ(FontShortDescription(arial), "Arial(12) [BI]");
    // The brackets appear because a style is set, but strikeout has no letter in this short form,
    // so they stay empty.
    EXPECT_EQ(FontShortDescription(TFont{"Arial", 9, fsStrikeout, 1}), "Arial(9) []");
    EXPECT_EQ(FontShortDescription(TFont{"Arial", 9, 0, 1}), "Arial(9)");
    EXPECT_EQ(FontDescription(arial, true), "Arial, size 12, bold, italic");
    const TFont greek{"Times", 10, fsUnderline, 161};
    EXPECT_EQ(FontDescription(greek, true), "Times, size 10, underline (Greek characters)");
    EXPECT_EQ(FontDescription(greek, false), "Times\r Size 10 Underline\r Greek characters.");
    EXPECT_EQ(CharsetName(238), "E. Europe");
    EXPECT_EQ(CharsetName(0), "Ansi");
    // A character set without a name is shown as its number.
    EXPECT_EQ(CharsetName(7), "7");
}

TEST(Fonts, SameFont)
{
    const TFont a{"Arial", 12, fsBold, 1};
    EXPECT_TRUE(SameFont(a, TFont{"ARIAL", 12, fsBold, 0})); // sets 0 and 1 alike
    EXPECT_FALSE(SameFont(a, TFont{"Arial", 11, fsBold, 1}));
    EXPECT_FALSE(SameFont(a, TFont{"Arial", 12, fsItalic, 1}));
    EXPECT_FALSE(SameFont(a, TFont{"Arial", 12, fsBold, 2}));
    TFont f{"x", 1, 0, 161};
    // The style comes before the size in this argument list, the reverse of their order in TFont.
    SetFontAttributes("Courier New", fsBold, 14, f);
    EXPECT_EQ(f.name, "Courier New");
    EXPECT_EQ(f.size, 14);
    EXPECT_EQ(f.style, fsBold);
    EXPECT_EQ(f.charset, 161); // the character set stays
}

// ---- durations, dates, versions, machine texts ----

TEST(TimeText, DurationsDatesAndVersions)
{
    // The arguments are minutes, seconds and whether an approximate text will do. Times up to 90
    // seconds are given in seconds alone, so 1:30 is "90 seconds" but 1:40 is split. The
    // approximate form drops the seconds at 12 minutes but still shows them at 9.
    EXPECT_EQ(ApproxDurationText(0, 1, false), "1 second");
    EXPECT_EQ(ApproxDurationText(0, 0, false), "0 seconds");
    EXPECT_EQ(ApproxDurationText(1, 20, false), "80 seconds");
    EXPECT_EQ(ApproxDurationText(1, 30, false), "90 seconds");
    EXPECT_EQ(ApproxDurationText(1, 40, true), "1 min 40 sec");
    EXPECT_EQ(ApproxDurationText(12, 5, true), "12 minutes approximately");
    EXPECT_EQ(ApproxDurationText(12, 5, false), "12 min 5 sec");
    EXPECT_EQ(ApproxDurationText(9, 5, true), "9 min 5 sec");
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so month 1 is February. The weekday is set
    // by hand and has to agree with the date.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 5;
    t.tm_wday = 1;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(DateTimeText(t), "Mon 05 Feb 2024 14:03:09");
    // Without an argument the content cannot be predicted, so only the fixed length of the format
    // is checked.
    EXPECT_EQ(DateTimeText().size(), 24u);
    // The version is four 16-bit fields with the major number in the highest, so the shifts by 48,
    // 32 and 16 give 6, 0 and 1.
    EXPECT_EQ(VersionToText((6ull << 48) | (0ull << 32) | (1ull << 16) | 12), "6.0.1.12");
}

TEST(MachineText, ColourDepthAndDisplayMode)
{
    // The second argument picks the spelling: 1 gives "colours" and 0 gives "colors".
    EXPECT_EQ(ColourDepthText(8, 1), "256 colours");
    EXPECT_EQ(ColourDepthText(8, 0), "256 colors");
    EXPECT_EQ(ColourDepthText(1, 1), "Monochrome (1 bit)");
    EXPECT_EQ(ColourDepthText(16, 1), "High colours (16 bits)");
    EXPECT_EQ(ColourDepthText(32, 0), "16 million colors (32 bits)");
    EXPECT_EQ(ColourDepthText(7, 1), "(Unknown)");
    // The first field is the number of screens and is shown only when there is more than one. A
    // depth of 12 bits is written as its colour count, 4,096, and an unknown depth as a question
    // mark.
    EXPECT_EQ(DisplayModeText(platform::ScreenInfo{1, 1024, 768, 32}), "1024x768x16M (32 bit)");
    EXPECT_EQ(DisplayModeText(platform::ScreenInfo{2, 1920, 1080, 12}), "2x1920x1080x4,096");
    EXPECT_EQ(DisplayModeText(platform::ScreenInfo{1, 800, 600, 3}), "800x600x?");
    // Red sits in the lowest byte of a colour value. A colour without a name is written as eight
    // hex digits.
    EXPECT_EQ(ColourToShortStr(0x0000FF), "clRed");
    EXPECT_EQ(ColourToShortStr(0x123456), "$00123456");
}

TEST(MachineText, FileSizeText)
{
    const std::string name = platform::DataFolder() + "/size_test.bin";
    // The file must not exist yet: a size that cannot be read is reported as question marks.
    EXPECT_EQ(FileSizeText(name), "???");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so the size read next is complete.
    std::ofstream(name, std::ios::binary) << std::string(1234, 'z');
    EXPECT_EQ(FileSizeText(name), "1,234");
    // Without this the next run would find the file and fail its first check.
    std::filesystem::remove(name);
}
