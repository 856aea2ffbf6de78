/*
 * Checks how a score's page is compared with a printer's sheet and unprintable edges, and what the
 * user is asked when they clash. The fake driver gives its measures in dots, Tpagedata stands
 * between it and CheckPrinterPage, and the check takes the page size first and the margins after
 * it. Questions go to a recorder that plays back queued answers, so both the texts and the
 * returned decision can be compared. The fixture starts from a page that fits, and the tests then
 * change the values they are about.
 */
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "render/gui/page_printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A printer of 600 dots per inch whose sheet and unprintable edges are
// given in inches; landscape turns the sheet.
class FakePrinter : public PrinterDriver {
public:
    double width = 8.5, height = 11;
    double left = 0.25, top = 0.25, right = 0.25, bottom = 0.25;
    bool readable = true;

    bool Read(bool landscape, PrinterPageMeasures& out) override
    {
        // The resolution is filled in even when the read then fails; the paper and edge fields are
        // left as the caller passed them.
        out.dpiX = out.dpiY = 600;
        if (!readable)
            return false;
        const bool turn = landscape;
        out.paperWidth = Dots(turn ? height : width);
        out.paperHeight = Dots(turn ? width : height);
        // Turning moves each edge on by one side: bottom becomes left, left becomes top, top
        // becomes right and right becomes bottom.
        out.offsetX = Dots(turn ? bottom : left);
        out.offsetY = Dots(turn ? left : top);
        out.rightMargin = Dots(turn ? top : right);
        out.bottomMargin = Dots(turn ? right : bottom);
        return true;
    }
    void SetOrientation(bool) override {}

private:
    // The cast cuts off the fraction, so half a dot is added to round to the nearest: 8.268 * 600
    // = 4960.8 becomes 4961.
    static int Dots(double inches) { return int(inches * 600 + 0.5); }
};

class PagePrintingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // This page equals the fake sheet and its margins clear the quarter-inch edges, so nothing
        // is asked until a test changes a value.
        score.PageLayout = TPageRecord{};
        score.PageLayout.width = 8.5;
        score.PageLayout.height = 11;
        score.PageLayout.leftMargin = score.PageLayout.rightMargin = 0.5;
        score.PageLayout.topMargin = score.PageLayout.bottomMargin = 0.5;
    }
    Score score;
    FakePrinter printer_;
    // Inches unless a test says otherwise.
    FrameSettings settings;
    // Members are built in the order declared, so the printer and the settings must stay above
    // this one. Tests change printer_ later and rely on the check seeing the new values.
    Tpagedata metrics_{printer_, settings};
    RecordingMessageBoxes boxes_;
};

TEST_F(PagePrintingTest, ComparisonsRoundToThePrecisionShown)
{
    settings.MeasureUnits = 1;
    EXPECT_DOUBLE_EQ(ToDisplayUnits(1, settings.MeasureUnits), 25.4);
    // Both values are already in the unit shown, the printer's first. Millimetres keep one
    // decimal, so 6.34 and 6.3449 both count as 6.3; inches keep three, so 0.2504 below counts as
    // 0.250 and meets the minimum.
    EXPECT_FALSE(BelowPrinterMinimum(6.34, 6.3449, settings.MeasureUnits));
    settings.MeasureUnits = 0;
    EXPECT_DOUBLE_EQ(ToDisplayUnits(1, settings.MeasureUnits), 1);
    EXPECT_TRUE(BelowPrinterMinimum(0.25, 0.2, settings.MeasureUnits));
    EXPECT_FALSE(BelowPrinterMinimum(0.25, 0.2504, settings.MeasureUnits));
}

TEST_F(PagePrintingTest, APageUpToHalfAMillimetreLargerThanTheSheetFits)
{
    struct Case {
        int units;   // MeasureUnits
        double printer, page;
        bool exceeds;
    };
    // Half a millimetre is 0.5 / 25.4, about 0.0197 inch. On the 8.268 sheet a page of 8.287 is
    // 0.019 over and fits, while 8.289 is 0.021 over and does not.
    const Case cases[] = {
        {1, 209.98, 210.0, false},   // equal at the precision shown
        {1, 209.9, 210.0, false},
        {1, 209.5, 210.0, false},    // half a millimetre over
        {1, 209.4, 210.0, true},
        {0, 8.268, 8.27, false},     // A4 named in inches on an A4 sheet
        {0, 8.268, 8.287, false},
        {0, 8.268, 8.289, true},
        {0, 8.5, 11.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.printer << " " << c.page);
        settings.MeasureUnits = std::uint8_t(c.units);
        EXPECT_EQ(ExceedsPrinterMaximum(c.printer, c.page, settings.MeasureUnits), c.exceeds);
    }

    // The whole check: an A4 score on the printer's A4 sheet asks nothing.
    settings.MeasureUnits = 0;
    // The sheet comes back as 4961 dots, or 8.2683 inches, so the page is slightly wider and it is
    // the tolerance that keeps the check silent.
    score.PageLayout.width = 8.27;
    score.PageLayout.height = 11.69;
    printer_.width = 8.268;
    printer_.height = 11.693;
    EXPECT_TRUE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(PagePrintingTest, APageThatFitsIsPrintedWithoutAQuestion)
{
    // A 210 mm page on a sheet the printer reports as 209.98 mm.
    settings.MeasureUnits = 1;
    score.PageLayout.width = 210 / 25.4;
    printer_.width = 209.98 / 25.4;
    EXPECT_TRUE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(PagePrintingTest, NarrowMarginsAskWithTheSideAndBothValues)
{
    score.PageLayout.leftMargin = 0.2;
    for (int answer : {mrNo, mrYes}) {
        // Drops the text of the pass before, so each answer is matched with exactly one question.
        boxes_.clear();
        boxes_.Answer(answer);
        EXPECT_EQ(CheckPrinterPage(score, metrics_, settings.MeasureUnits), answer == mrYes);
        EXPECT_EQ(boxes_.texts(),
                  (std::vector<std::string>{"Your left margin is 0.200\", printer min is 0.250\".\n\n"
                                            "Do you wish to print anyway?"}));
        // A question the user answers, captioned as one.
        EXPECT_EQ(boxes_.messages().front().caption, "Confirm");
    }
    // In millimetres with one decimal.
    settings.MeasureUnits = 1;
    boxes_.clear();
    // The left margin is put back so that the bottom one alone is too small: 0.1 inch is 2.54 mm,
    // shown as 2.5, and the printer's 0.3 inch is 7.62 mm, shown as 7.6.
    score.PageLayout.leftMargin = 0.5;
    score.PageLayout.bottomMargin = 0.1;
    printer_.bottom = 0.3;
    EXPECT_TRUE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Your bottom margin is 2.5mm, printer min is 7.6mm.\n\n"
                                                        "Do you wish to print anyway?"}));
}

TEST_F(PagePrintingTest, NoToTheSizeQuestionEndsBeforeTheMargins)
{
    score.PageLayout.width = 9;
    score.PageLayout.height = 12;
    score.PageLayout.leftMargin = 0.1;   // would ask again
    boxes_.Answer(mrNo);
    EXPECT_FALSE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    // Width and length share one box, so a single No settles both.
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Your page width is 9.000\", printer maximum is 8.500\".\n"
                                                        "Your page length is 12.000\", printer maximum is 11.000\".\n"
                                                        "\nDo you wish to print anyway?"}));

    // Yes goes on to the margins.
    boxes_.clear();
    // The first answer goes to the size question, the second to the left margin.
    boxes_.Answer(mrYes).Answer(mrYes);
    EXPECT_TRUE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    EXPECT_EQ(boxes_.texts().size(), 2u);
}

TEST_F(PagePrintingTest, LandscapeComparesThePageTurned)
{
    // The page record's height meets the printer's landscape width; its
    // bottom margin becomes the left one.
    score.PageLayout.landscape = 1;
    score.PageLayout.bottomMargin = 0.1;
    // Page and printer are turned together, so 11 inches meets 11 and 8.5 meets 8.5, and only the
    // margin raises a question.
    metrics_.SetLandscape(1);
    boxes_.Answer(mrNo);
    EXPECT_FALSE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Your left margin is 0.100\", printer min is 0.250\".\n\n"
                                                        "Do you wish to print anyway?"}));
}

TEST_F(PagePrintingTest, ADriverWithoutThePageSizeRefuses)
{
    printer_.readable = false;
    // With no measures to compare, the refusal comes as an error and not as a question.
    EXPECT_FALSE(CheckPrinterPage(score, metrics_, settings.MeasureUnits));
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              (std::vector<std::string>{"Problem addressing the printer driver for this printer."}));
}

} // namespace
