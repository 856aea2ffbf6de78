/*
 * Works TPaperdialog from the filling of its boxes to the closing with OK. Open() hands it the
 * printer and a page record and activates it, Leave() puts text in a box and commits it, and the
 * getters give the page back in inches whichever unit is shown. OK takes in text still being
 * typed, turns down margins larger than the page and checks the page against the printer, where
 * queued answers decide whether the dialog closes. A4Printer supplies the measures and notes the
 * orientation it is given.
 */
#include "dialogs/page_setup_dialog.h"

#include "layout/page_setup.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/services.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

namespace {

// Size numbers, used both to pick a button with sizeButton() and to read the match from
// SizeShown().
constexpr int A4 = 1;
constexpr int Letter = 8;

// A4 paper (8.268 x 11.693 inches) with a quarter inch it cannot print on
// every side, in dots of 1000 per inch.
class A4Printer : public PrinterDriver {
public:
    bool Read(bool landscape, PrinterPageMeasures& out) override
    {
        out.dpiX = out.dpiY = 1000;
        if (!readable)
            return false;
        // The order is the two resolutions, paper width and height, then the four edges. The edges
        // are all equal, so landscape needs only the paper sides swapped.
        out = {1000, 1000, 8268, 11693, 250, 250, 250, 250};
        if (landscape)
            std::swap(out.paperWidth, out.paperHeight);
        return true;
    }
    // Keeps the last orientation set, so a test can see that the dialog turned the printer too.
    void SetOrientation(bool landscape) override { orientation = landscape; }

    bool readable = true;
    bool orientation = false;
};

// The program's units the dialog opens in.
constexpr int Inches = 0;
constexpr int Millimetres = 1;

TPageRecord A4Page()
{
    // These sides differ slightly from the sheet's 8.268 x 11.693 and from the standard size's
    // 8.267 x 11.692, so both comparisons need their tolerance.
    TPageRecord page;
    page.width = 8.27;
    page.height = 11.69;
    page.topMargin = page.bottomMargin = page.leftMargin = page.rightMargin = 0.5;
    return page;
}

class PageSetupDialog : public testing::Test {
protected:
    // metrics_ is built from the other two members, so it must stay declared after them.
    PageSetupDialog() : metrics_(printer_, settings_) {}

    void Open(TPaperdialog& dialog, const TPageRecord& page)
    {
        // The dialog gets a pointer; metrics_ belongs to the fixture and so outlives the dialogs,
        // which are locals of the tests.
        dialog.SetPrinterMetrics(&metrics_);
        dialog.SetPageRecord(page);
        dialog.Activate();
    }
    static void Leave(TPaperdialog& dialog, int number, const QString& text)
    {
        // Setting the text does not make a QLineEdit report that editing has finished, so
        // LeaveBox() is called by hand to commit it.
        dialog.box(number)->setText(text);
        dialog.LeaveBox(number);
    }

    RecordingMessageBoxes boxes_;
    A4Printer printer_;
    const FrameSettings settings_;
    Tpagedata metrics_;
};

TEST_F(PageSetupDialog, ShowsThePageThePrintingAreaAndTheStandardSize)
{
    TPaperdialog dialog(Millimetres);
    TPageRecord page = A4Page();
    page.gutter = 0.3;
    page.headerMargin = 0.3;
    Open(dialog, page);
    EXPECT_EQ(dialog.windowTitle(), "Page setup");
    // 8.27 * 25.4 = 210.058, shown with one decimal; the gutter's 0.3 inch is 7.62 mm and shows as
    // 7.6.
    EXPECT_EQ(dialog.box(TPaperdialog::BoxWidth)->text(), "210.1");
    EXPECT_EQ(dialog.box(TPaperdialog::BoxGutter)->text(), "7.6");
    EXPECT_FALSE(dialog.getinches());
    EXPECT_EQ(dialog.SizeShown(), A4);
    // The width loses both side margins and the gutter, 0.5 + 0.5 + 0.3 = 1.3 inches; the height
    // loses the top, bottom and header margins, also 1.3.
    EXPECT_EQ(dialog.widthLabel()->text(), "Width " + QString::fromStdString(PageValueText(8.27 - 1.3, 1)));
    EXPECT_EQ(dialog.heightLabel()->text(), "Height " + QString::fromStdString(PageValueText(11.69 - 1.3, 1)));

    dialog.unitButton(true)->click();
    EXPECT_EQ(dialog.box(TPaperdialog::BoxWidth)->text(), "8.270");
    EXPECT_TRUE(dialog.getinches());
}

TEST_F(PageSetupDialog, StandardSizesKeepTheOrientationAndTypedWidthsAreMatchedAgain)
{
    TPaperdialog dialog(Inches);
    TPageRecord page = A4Page();
    page.width = 8.5;
    page.height = 11;
    Open(dialog, page);
    EXPECT_EQ(dialog.SizeShown(), Letter);

    dialog.orientationButton(true)->click();
    EXPECT_TRUE(dialog.getO());
    EXPECT_TRUE(printer_.orientation) << "the printer turns with the page";
    EXPECT_DOUBLE_EQ(dialog.getW(), 11);
    dialog.sizeButton(A4)->click();
    // The standard size is 8.267 x 11.692 upright, and a size button pressed in landscape loads it
    // with the sides swapped.
    EXPECT_DOUBLE_EQ(dialog.getW(), 11.692);
    EXPECT_DOUBLE_EQ(dialog.getH(), 8.267);
    EXPECT_EQ(dialog.SizeShown(), A4);

    dialog.orientationButton(false)->click();
    EXPECT_FALSE(printer_.orientation);
    Leave(dialog, TPaperdialog::BoxWidth, "8.3");
    EXPECT_DOUBLE_EQ(dialog.getW(), 8.3);
    EXPECT_EQ(dialog.SizeShown(), A4) << "8.3 is within 0.03 inch of 8.267";

    // Millimetres typed are kept in inches; what is not a number changes
    // nothing.
    dialog.unitButton(false)->click();
    Leave(dialog, TPaperdialog::BoxTop, "25.4");
    EXPECT_DOUBLE_EQ(dialog.getTmargin(), 1);
    Leave(dialog, TPaperdialog::BoxTop, "one");
    EXPECT_DOUBLE_EQ(dialog.getTmargin(), 1);
    // A single entry also shows that the clicks and the valid values before it raised no message.
    EXPECT_EQ(boxes_.texts(),
              std::vector<std::string>{"Box contains invalid numeric format or value out of acceptable range"});
}

TEST_F(PageSetupDialog, MarginsLargerThanThePageWarnAndKeepTheDialogOpen)
{
    TPaperdialog dialog(Inches);
    TPageRecord page = A4Page();
    page.height = 11;
    Open(dialog, page);
    // Together the two margins make 12 inches on a page 11 long.
    Leave(dialog, TPaperdialog::BoxTop, "6");
    Leave(dialog, TPaperdialog::BoxBottom, "6");
    // Drops anything reported while the boxes were left, so that only what OK says is compared.
    boxes_.clear();
    dialog.okButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{
                                  "Bottom and Top Margins are bigger than the page length!\rPlease fix!"});
}

TEST_F(PageSetupDialog, OkTakesTheValueInTheBoxBeingTyped)
{
    TPaperdialog dialog(Inches);
    Open(dialog, A4Page());
    // LeaveBox() is not called here, so the text is still uncommitted and OK itself has to take it
    // in.
    dialog.box(TPaperdialog::BoxBottom)->setText("0.75");
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.getBmargin(), 0.75);
}

TEST_F(PageSetupDialog, OkChecksThePageAgainstThePrinter)
{
    struct Case {
        const char* what;
        double width;
        double leftMargin;
        std::vector<int> answers;
        bool accepted;
        double widthAfter;
        std::size_t questions;
    };
    // Yes loads the printer's page and closes the dialog. No leads to a second question, where OK
    // keeps the page as it is and Cancel goes back to the dialog. The 8.3 page is 0.032 inch,
    // about 0.8 mm, wider than the sheet and so past the half millimetre allowed; 8.27 is only
    // about 0.05 mm over.
    const Case cases[] = {
        {"A4 of 8.27 fits the 8.268 sheet", 8.27, 0.5, {}, true, 8.27, 0},
        {"0.03 inch too wide, printer's page loaded", 8.3, 0.5, {mrYes}, true, 8.268, 1},
        {"too wide, kept anyway", 8.3, 0.5, {mrNo, mrOK}, true, 8.3, 2},
        {"narrow margin, back to the dialog", 8.27, 0.1, {mrNo, mrCancel}, false, 8.27, 2},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        for (int answer : c.answers)
            boxes_.Answer(answer);
        TPaperdialog dialog(Inches);
        TPageRecord page = A4Page();
        page.width = c.width;
        page.leftMargin = c.leftMargin;
        Open(dialog, page);
        dialog.okButton()->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.what;
        EXPECT_DOUBLE_EQ(dialog.getW(), c.widthAfter) << c.what;
        EXPECT_EQ(boxes_.messages().size(), c.questions) << c.what;
    }
    // The question names each problem.
    boxes_.clear();
    boxes_.Answer(mrNo).Answer(mrCancel);
    TPaperdialog dialog(Inches);
    TPageRecord page = A4Page();
    page.leftMargin = 0.1;
    Open(dialog, page);
    dialog.okButton()->click();
    EXPECT_EQ(boxes_.texts().front(), "Your left margin is 0.100\", printer min is 0.250\".\n\n\nShall I load the "
                                      "largest page size your printer will hold for ALL these details?");
    EXPECT_EQ(boxes_.messages().front().caption, "Confirm");

    // A printer that cannot be read is reported the same way.
    printer_.readable = false;
    std::string text;
    // This printer was read without trouble a moment ago, so the failure shows only because the
    // check reads it again. The text comes back through the argument.
    EXPECT_FALSE(dialog.CheckPrinter(text));
    EXPECT_EQ(text, PrinterDriverProblemText);
}

TEST_F(PageSetupDialog, LargestPossibleLoadsThePrintersPageTurnedForLandscape)
{
    boxes_.Answer(mrYes);
    TPaperdialog dialog(Inches);
    TPageRecord page = A4Page();
    page.headerMargin = 0.4;
    Open(dialog, page);
    dialog.orientationButton(true)->click();
    dialog.largestButton()->click();
    EXPECT_TRUE(dialog.getO());
    // These are the printer's own sides, not the standard 11.692 x 8.267; the gap of 0.001 inch is
    // small enough for SizeShown() to answer A4 still.
    EXPECT_DOUBLE_EQ(dialog.getW(), 11.693);
    EXPECT_DOUBLE_EQ(dialog.getH(), 8.268);
    // The 0.5 margins shrink to the printer's minimum, and the header margin of 0.4 is reset to
    // nothing.
    EXPECT_DOUBLE_EQ(dialog.getTmargin(), 0.25);
    EXPECT_DOUBLE_EQ(dialog.PageRecord().headerMargin, 0);
    EXPECT_EQ(dialog.SizeShown(), A4);
}

} // namespace
