/*
 * Tests the page setup calculations, which keep sizes in inches: matching papers, validating,
 * turning and comparing page records, reading and showing values, fitting the stave size to the
 * page, and checking a page against a printer. Most tests walk a table of cases through one
 * function, with records built by Page. The stave size test measures objects in a score made by
 * its fixture. The printer tests go through Tpagedata to a fake driver, so each test sets the
 * sheet the check sees and whether it can be read.
 */
#include "layout/page_setup.h"

#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/notes_fixture.h"
#include "model/services.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These unit codes affect only text going in or out; a page record holds inches whichever is
// chosen.
constexpr int Inches = 0;
constexpr int Millimetres = 1;
// An index into the paper tables and also the result of a match. Index 0 is a paper too (A3), so a
// zero result is a match.
constexpr int A4 = 1;

// The margins come in the order top, bottom, right, left. The landscape flag is not set here, so a
// landscape page needs it set separately from its exchanged width and height.
TPageRecord Page(double width, double height, double top, double bottom, double right, double left,
                 double gutter = 0, double header = 0, double footer = 0)
{
    TPageRecord page;
    page.width = width;
    page.height = height;
    page.topMargin = top;
    page.bottomMargin = bottom;
    page.rightMargin = right;
    page.leftMargin = left;
    page.gutter = gutter;
    page.headerMargin = header;
    page.footerMargin = footer;
    return page;
}

TEST(PaperSizes, APageIsRecognisedWithinThreeHundredthsOfAnInch)
{
    struct Case {
        double width, height;
        bool turnedToo;
        int size;
    };
    // The table's A4 is 8.26772 wide: 8.3 is about 0.032 away and still matches, 8.31 is about
    // 0.042 away and does not.
    const Case cases[] = {
        {8.27, 11.69, true, A4},
        {11.69, 8.27, true, A4},              // turned to landscape
        {11.69, 8.27, false, CustomPaper},    // the page setup compares one way only
        {8.3, 11.69, true, A4},               // 0.03 inch off
        {8.31, 11.69, true, CustomPaper},     // 0.04 inch off
        {8.5, 11, true, 8},                   // US Letter
        {7.25, 10.5, true, 10},               // Executive
        {11.69, 16.54, true, 0},              // A3
        {5, 5, true, CustomPaper},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPaperSize(StandardPaperSizes(), c.width, c.height, c.turnedToo), c.size)
            << c.width << " x " << c.height;
}

TEST(PaperSizes, ThePageSetupTableIsCutToThousandths)
{
    EXPECT_STREQ(StandardPaperSizes()[A4].name, "A4");
    EXPECT_NEAR(StandardPaperSizes()[A4].width, 8.26772, 1e-5);
    // Cut, not rounded: 8.26772 becomes 8.267 and 11.69291 becomes 11.692, while sizes such as 8.5
    // stay as they are.
    EXPECT_DOUBLE_EQ(CutPaperSizes()[A4].width, 8.267);
    EXPECT_DOUBLE_EQ(CutPaperSizes()[A4].height, 11.692);
    EXPECT_DOUBLE_EQ(CutPaperSizes()[8].width, 8.5);
    EXPECT_DOUBLE_EQ(CutPaperSizes()[10].height, 10.5);
    EXPECT_STREQ(CutPaperSizes()[6].name, "B4 (JIS)");
}

TEST(PageRecords, AValidPageLeavesAPrintingAreaAndTheStaveSizeIsBelowAnInch)
{
    struct Case {
        const char* what;
        TPageRecord page;
        double staveSize;
        bool valid;
    };
    // Reaching the limit is already too much: 4 + 4 + 0.5 equals the width of 8.5 and leaves
    // nothing to print on. Header and footer count towards the height, as 5 + 5 + 0.5 + 0.5 = 11
    // shows. The stave size must lie strictly between 0 and 1.
    const Case cases[] = {
        {"letter", Page(8.5, 11, 0.5, 0.5, 0.5, 0.5, 0.2, 0.3, 0.3), 0.25, true},
        {"left, right and gutter reach the width", Page(8.5, 11, 0.5, 0.5, 4, 4, 0.5), 0.25, false},
        {"top to footer reach the height", Page(8.5, 11, 5, 5, 0.5, 0.5, 0, 0.5, 0.5), 0.25, false},
        {"negative margin", Page(8.5, 11, -0.1, 0.5, 0.5, 0.5), 0.25, false},
        {"negative footer", Page(8.5, 11, 0.5, 0.5, 0.5, 0.5, 0, 0, -0.1), 0.25, false},
        {"stave of an inch", Page(8.5, 11, 0.5, 0.5, 0.5, 0.5), 1.0, false},
        {"no stave", Page(8.5, 11, 0.5, 0.5, 0.5, 0.5), 0, false},
        {"no page", Page(0, 0, 0, 0, 0, 0), 0.25, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageRecordValid(c.page, c.staveSize), c.valid) << c.what;
}

TEST(PageRecords, TurningRotatesTheMarginsAndTurningBackRestoresThem)
{
    // All four margins differ, so one that moves to the wrong side shows up.
    const TPageRecord portrait = Page(8.5, 11, 1, 2, 3, 4, 0.5, 0.25, 0.125);
    TPageRecord page = portrait;
    SwapPageOrientation(page);
    EXPECT_EQ(page.landscape, 1);
    EXPECT_DOUBLE_EQ(page.width, 11);
    EXPECT_DOUBLE_EQ(page.height, 8.5);
    EXPECT_DOUBLE_EQ(page.topMargin, 4);      // the left
    EXPECT_DOUBLE_EQ(page.leftMargin, 2);     // the bottom
    EXPECT_DOUBLE_EQ(page.bottomMargin, 3);   // the right
    EXPECT_DOUBLE_EQ(page.rightMargin, 1);    // the top
    // The second turn has to go the other way. The same quarter turn twice would leave top and
    // bottom exchanged, 2 and 1, and left and right likewise.
    SwapPageOrientation(page);
    EXPECT_EQ(page, portrait);

    // The printer's variant moves sizes and margins the same way but leaves the landscape flag
    // alone.
    TPageRecord printer = portrait;
    TurnPrinterPage(printer);
    EXPECT_EQ(printer.landscape, 0);
    EXPECT_DOUBLE_EQ(printer.width, 11);
    EXPECT_DOUBLE_EQ(printer.topMargin, 4);
    EXPECT_DOUBLE_EQ(printer.rightMargin, 1);
}

TEST(PageRecords, AChangeCountsFromAThousandthOfAnInchOrAnotherOrientation)
{
    const TPageRecord before = Page(8.5, 11, 0.5, 0.5, 0.5, 0.5);
    struct Case {
        const char* what;
        void (*change)(TPageRecord&);
        bool changed;
    };
    // The limit falls between 0.0004 and 0.0006 inch, where a difference starts to round to a
    // thousandth. The landscape flag counts even when the sizes stay the same; facing pages do
    // not.
    const Case cases[] = {
        {"nothing", [](TPageRecord&) {}, false},
        {"0.0004 inch", [](TPageRecord& p) { p.gutter += 0.0004; }, false},
        {"0.0006 inch", [](TPageRecord& p) { p.footerMargin += 0.0006; }, true},
        {"facing pages", [](TPageRecord& p) { p.facing = 1; }, false},
        {"landscape", [](TPageRecord& p) { p.landscape = 1; }, true},
        {"width", [](TPageRecord& p) { p.width = 8.27; }, true},
    };
    for (const Case& c : cases) {
        TPageRecord now = before;
        c.change(now);
        EXPECT_EQ(PageRecordChanged(now, before), c.changed) << c.what;
    }
}

TEST(PageValues, AreShownAndReadInInchesOrMillimetres)
{
    const TPaperSize& a4 = StandardPaperSizes()[A4];
    // Shown values are rounded, to one decimal in millimetres and three in inches, so A4 reads
    // 8.268 here although the cut table has 8.267.
    EXPECT_EQ(PageValueText(a4.width, Millimetres), "210.0");
    EXPECT_EQ(PageValueText(a4.height, Millimetres), "297.0");
    EXPECT_EQ(PageValueText(a4.width, Inches), "8.268");
    EXPECT_EQ(PageValueText(a4.height, Inches), "11.693");

    struct Case {
        const char* text;
        int units;
        bool read;
        double inches;
    };
    const Case cases[] = {
        {"25.4", Millimetres, true, 1.0}, {"0.3", Inches, true, 0.3}, {" 2 ", Inches, true, 2.0},
        {"abc", Inches, false, 9.0},      {"1.5x", Inches, false, 9.0}, {"", Millimetres, false, 9.0},
    };
    for (const Case& c : cases) {
        // A start value that no good case yields: a failed read must leave the caller's number
        // untouched.
        double inches = 9.0;
        EXPECT_EQ(ReadPageValue(c.text, c.units, inches), c.read) << c.text;
        EXPECT_DOUBLE_EQ(inches, c.inches) << c.text;
    }
}

class LargestStaveSizeTest : public NotesTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base has to be called explicitly before
        // the stave is made.
        NotesTest::SetUp();
        MakeOneStave(200, 25, 1200);
    }
};

TEST_F(LargestStaveSizeTest, TheWidestObjectSpansThePrintingWidthAndTextPiecesAreLeftOut)
{
    const TPageRecord page = Page(8.5, 11, 0.5, 0.5, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(LargestStaveSize(score, page), 1.0);   // nothing to fit: cut to an inch

    const int bar = AddBar(1, 990);
    // A continuation piece lies wherever its head's text ends; it is not
    // measured on its own.
    TScoreObject& piece = Append(1, otPageText, 3000);
    piece.piece.tatt = 0x80;
    piece.piece.text = "tail";
    const int edge = ObjectRightEdge(score, 1, bar, false);
    // Keeps the next check meaningful: with an edge of 235 or less the formula gives an inch or
    // more, and the cap would hide it.
    ASSERT_GT(edge, 900);
    // The printing width is 8.5 - 0.5 - 0.5 = 7.5 inches, and five units are allowed past the
    // edge. An edge of 995 would give 7.5 * 32 / 1000 = 0.24 inch.
    EXPECT_DOUBLE_EQ(LargestStaveSize(score, page), 7.5 * 32 / (edge + 5));
}

// A printer whose page the test sets, in dots of 1000 per inch.
class SheetPrinter : public PrinterDriver {
public:
    bool Read(bool landscape, PrinterPageMeasures& out) override
    {
        // A failed read still fills in the resolution. On success the copy below overwrites it, so
        // sheet has to carry its own.
        out.dpiX = out.dpiY = 1000;
        if (!readable)
            return false;
        out = sheet;
        // The sheet is kept upright and only the copy is turned, so 8268 x 11693 is reported as
        // 11693 x 8268.
        if (landscape) {
            std::swap(out.paperWidth, out.paperHeight);
            std::swap(out.offsetX, out.offsetY);
        }
        return true;
    }
    void SetOrientation(bool landscape) override { orientation = landscape; }

    // A4 (8.268 x 11.693) with a quarter inch unprintable all round.
    PrinterPageMeasures sheet{1000, 1000, 8268, 11693, 250, 250, 250, 250};
    bool readable = true;
    // What SetOrientation was last told; Read goes by its own argument instead.
    bool orientation = false;
};

TEST(PrinterCheck, APageFitsUpToHalfAMillimetreOverTheSheet)
{
    struct Case {
        const char* what;
        int units;
        double width;
        const char* problems;
    };
    // The sheet is 8.268 * 25.4 = 210.007 mm wide, so 210.5 is 0.493 mm over and passes, while
    // 210.6 is 0.593 over and fails. The units choose the wording of the message.
    const Case cases[] = {
        {"A4 named in inches", Inches, 8.27, ""},
        {"0.01 inch over", Inches, 8.278, ""},
        {"0.03 inch over", Inches, 8.298, "Your page width is 8.298\", printer maximum is 8.268\".\n"},
        {"A4 in millimetres", Millimetres, 210.0 / 25.4, ""},
        {"half a millimetre over", Millimetres, 210.5 / 25.4, ""},
        {"0.6 mm over", Millimetres, 210.6 / 25.4, "Your page width is 210.6mm, printer maximum is 210.0mm.\n"},
    };
    SheetPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    for (const Case& c : cases) {
        const TPageRecord page = Page(c.width, 11.69, 0.5, 0.5, 0.5, 0.5);
        std::string text;
        // An empty expected text means the page fits, so the result and the text must agree.
        EXPECT_EQ(CheckPageOnPrinter(page, metrics, c.units, text), *c.problems == '\0') << c.what;
        EXPECT_EQ(text, c.problems) << c.what;
    }
}

TEST(PrinterCheck, ReportsEveryNarrowMarginAndALongPageInOneText)
{
    SheetPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    // The sheet's unprintable edge is 250 / 1000 = 0.25 inch. The bottom margin equals it and
    // passes, as does the left at 0.3; the width of 8.27 is within the tolerance.
    const TPageRecord page = Page(8.27, 12, 0.2, 0.25, 0.1, 0.3);
    std::string text;
    EXPECT_FALSE(CheckPageOnPrinter(page, metrics, Inches, text));
    EXPECT_EQ(text, "Your page length is 12.000\", printer maximum is 11.693\".\n"
                    "Your top margin is 0.200\", printer min is 0.250\".\n"
                    "Your right margin is 0.100\", printer min is 0.250\".\n");
}

TEST(PrinterCheck, TakesThePagesOrientationAndReportsADriverThatCannotBeRead)
{
    SheetPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    TPageRecord landscape = Page(11.69, 8.27, 0.5, 0.5, 0.5, 0.5);
    // Without the flag the 11.69 width would be held against the upright sheet's 8.268.
    landscape.landscape = 1;
    std::string text;
    EXPECT_TRUE(CheckPageOnPrinter(landscape, metrics, Inches, text)) << text;
    EXPECT_TRUE(printer.orientation);

    // Changed after metrics has already served a check, so the next check must notice the driver's
    // failure and not rely on measures read before.
    printer.readable = false;
    EXPECT_FALSE(CheckPageOnPrinter(landscape, metrics, Inches, text));
    EXPECT_EQ(text, PrinterDriverProblemText);
}

} // namespace
