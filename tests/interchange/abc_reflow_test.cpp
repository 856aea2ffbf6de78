/*
 * Checks how ABC text is laid out again for a page: which bars share a line, how wide a line is
 * reckoned to be, which stave size follows from that and which lines count as fields. Most tests
 * run a table of small texts through one function and compare the whole result, spaces included.
 * They share one page with six usable inches, so the expected line breaks and stave sizes all rest
 * on that width.
 */
#include "interchange/abc_reflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Six inches between the margins: at a stave size of 0.3 inches a line
// takes 635 units, five bars of four notes (125 units each) at high density.
TPageRecord SixInchPage()
{
    TPageRecord page;
    page.width = 8.5;
    page.height = 11;
    page.leftMargin = 1;
    page.rightMargin = 1;
    // The gutter comes off the width as the margins do: 8.5 - 1 - 1 - 0.5 = 6 inches. Change any
    // of the four and the 6 * 32 in the stave size test no longer holds.
    page.gutter = 0.5;
    return page;
}

// Gives an empty string when times is zero or negative.
std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Bars go onto a line until the next one would not fit. Five bars take 625 of the 635 units and a
// sixth would make 750, so 16 bars come out as 5, 5, 5 and 1.
TEST(AbcReflow, MusicIsGatheredIntoLinesOfWholeBarsThatFitThePage)
{
    struct Case {
        const char* what;
        Lines text;
        Lines reflowed;
        // A row that names only one option, such as the line end mark, keeps the defaults for the
        // others, stave size included.
        AbcReflowOptions options = {};
    } cases[] = {
        {"one long line of 16 bars", {"X:1", "T:Long", "K:C", Repeat("abcd|", 16)},
         {"X:1", "T:Long", "K:C", Repeat("abcd|", 5), Repeat("abcd|", 5), Repeat("abcd|", 5), "abcd|"}},
        {"short lines joined", {"K:C", "abcd|abcd|", "abcd|", "abcd|abcd|abcd|"},
         {"K:C", "abcd|abcd| abcd| abcd|abcd|", "abcd|"}},
        {"a field line in the music travels with the next bar", {"K:C", "abcd|abcd|", "K:D", "M:3/4", "efg|efg|"},
         {"K:C", "abcd|abcd| [K:D] [M:3/4]efg|efg|"}},
        {"short field lines before the music stay", {"M:C", "L:1/8", "K:G", "abcd|"}, {"M:C", "L:1/8", "K:G", "abcd|"}},
        {"a comment goes up among the field lines", {"K:C", "abcd|", "% middle", "abcd| % end note", "abcd|"},
         {"K:C", "% middle", "% end note", "abcd| abcd| abcd|"}},
        {"continued lines are one, a field line is not continued", {"K:C", "abcd|  \\  ", "abcd|\\", "K:D", "abcd|"},
         {"K:C", "abcd|  abcd| [K:D]abcd|"}},
        {"text after the last bar line ends the last line", {"K:C", Repeat("abcd|", 6) + "ab"},
         {"K:C", Repeat("abcd|", 5), "abcd|ab"}},
        {"a line ending in :: is split into :| and |:", {"K:C", Repeat("abcd|", 4) + "abcd::abcd|"},
         {"K:C", Repeat("abcd|", 4) + "abcd:|", "|:abcd|"}},
        {"endings and repeats keep their bar lines", {"K:C", "|:abcd|[1abcd:|[2abcd|]"},
         {"K:C", "|:abcd||1abcd:|2abcd|]"}},
        {"the final bar stays whole at the end of a full line", {"K:C", Repeat("abcd|", 4) + "abcd|]"},
         {"K:C", Repeat("abcd|", 4) + "abcd|]"}},
        {"a forced end of line after a bar", {"K:C", "abcd|*abcd|abcd|"}, {"K:C", "abcd|*", "abcd|abcd|"}},
        {"a forced end of line inside a bar keeps the notes before it", {"K:C", "abcd|ab*cd|"},
         {"K:C", "abcd|ab*", "cd|"}},
        {"with ! as the mark a lone ! forces the line end, decorations stay", {"K:C", "a!trill!bcd|!abcd|!fermata!c|"},
         {"K:C", "a!trill!bcd|*", "abcd|!fermata!c|"}, {.endLineChar = '!'}},
        {"with * as the mark a ! is left alone", {"K:C", "abcd|!abcd|"}, {"K:C", "abcd|!abcd|"}},
        {"a bar wider than the page has a line to itself, no empty lines", {"K:C", "abcd|abcd|abcd|"},
         {"K:C", "abcd|", "abcd|", "abcd|"}, {.staveSize = 3}},
        {"a chord counts once", {"K:C", Repeat("[ceg][ceg][ceg][ceg]|", 6)},
         {"K:C", Repeat("[ceg][ceg][ceg][ceg]|", 5), "[ceg][ceg][ceg][ceg]|"}},
        {"a chord opened by +", {"K:C", Repeat("+ceg++ceg++ceg++ceg+|", 6)},
         {"K:C", Repeat("+ceg++ceg++ceg++ceg+|", 5), "+ceg++ceg++ceg++ceg+|"}, {.chordChar = '+'}},
        {"quoted text and double accidentals count as one", {"K:C", Repeat("\"Gmaj abc\"^^abc|", 6)},
         {"K:C", Repeat("\"Gmaj abc\"^^abc|", 5), "\"Gmaj abc\"^^abc|"}},
        {"low density makes room for fewer bars", {"K:C", Repeat("abcd|", 5)},
         {"K:C", Repeat("abcd|", 3), Repeat("abcd|", 2)}, {.highDensity = false}},
        {"a line without :: is left as it is", {"K:C", "a"}, {"K:C", "a"}},
        {"no music at all", {"X:1", "T:Title"}, {"X:1", "T:Title"}},
    };
    for (Case& c : cases) {
        // The default stave size stands for "not given" and becomes 0.3, so a row cannot ask for
        // the default itself. The row with size 3 keeps it: 6 * 32 / 3 - 5 leaves 59 units, less
        // than one bar of 125.
        if (c.options.staveSize == AbcReflowOptions{}.staveSize)
            c.options.staveSize = 0.3;
        EXPECT_EQ(ReflowAbcLines(c.text, c.options, SixInchPage()), c.reflowed) << c.what;
    }
}

TEST(AbcReflow, AStaveSizeOfNothingLeavesTheTextAlone)
{
    // Two bars, so that a split into one bar a line, as on a page too narrow, would show.
    const Lines text = {"K:C", "abcd|abcd|"};
    for (double size : {0.0, -1.0})
        EXPECT_EQ(ReflowAbcLines(text, {.staveSize = size}, SixInchPage()), text) << size;
}

TEST(AbcReflow, TheWidestMusicLineSetsTheProposedStaveSize)
{
    // Eight notes: (8 * 15 + 50) * 5/3 = 283 units at high density, 377 at
    // low; the stave size is then six inches * 32 over the width + 5.
    EXPECT_EQ(EstimateAbcLineWidth("abcd|abcd|", true), 283);
    EXPECT_EQ(EstimateAbcLineWidth("abcd|abcd|", false), 377);
    // The fixed 50 remains without notes: 50 * 5/3 is 83.3, given as 83.
    EXPECT_EQ(EstimateAbcLineWidth("", true), 83);
    struct Case {
        const char* what;
        Lines text;
        // Written as the sum behind it: 288 is the width 283 plus 5. An empty list has no line to
        // measure, so its width counts as 0, not 83, and the size is 192 / 5 = 38.4. Sixteen bars
        // of eight notes would come to about 192 / 3288 = 0.06, which is raised to 0.19.
        double size;
    } cases[] = {
        {"the longest line", {"X:1", "K:C", "abcd|", "abcd|abcd|", "ab|"}, 6 * 32.0 / 288},
        {"a long title is no music", {"X:1", "T:" + Repeat("a", 80), "K:C", "abcd|abcd|"}, 6 * 32.0 / 288},
        {"a continued line is measured whole", {"K:C", "abcd|  \\  ", "abcd|"}, 6 * 32.0 / 288},
        {"a lone ! ends a line", {"K:C", "abcd|abcd|!abcd|abcd|!abcd|"}, 6 * 32.0 / 288},
        {"no text", {}, 6 * 32.0 / 5},
        // Never below the smallest stave of a printed edition (pocket
        // editions): the import breaks a longer line into staves.
        {"a line of sixteen bars", {"K:C", Repeat("abcd efga|", 16)}, 0.19},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ProposeAbcStaveSize(c.text, true, SixInchPage()), c.size) << c.what;
}

// Spaces may stand before the letter and before the colon, and nothing need follow it. A line
// opening with the repeat sign |: must not pass as a field, or its music would be treated as
// header text.
TEST(AbcReflow, FieldLinesAreALetterAndAColon)
{
    struct Case {
        const char* line;
        bool field;
    } cases[] = {{"K:G", true}, {" T : Title", true}, {"w:", true}, {"|:abc", false}, {"abc", false},
                 {"1:2", false}, {"K", false}, {"", false}, {"%K:G", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAbcHeaderLine(c.line), c.field) << c.line;
}

} // namespace
