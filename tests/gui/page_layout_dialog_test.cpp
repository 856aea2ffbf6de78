/*
 * Drives TPageLayout2 with clicks and key strokes and compares its working page record, stave size
 * and box texts with expected numbers. Most tests go through Open, which hands over the unit, the
 * record and the stave size before Activate. A typed value stays in its box until the typing timer
 * runs out, or until ReadBoxes or OK reads it into the record. Message boxes are recorded, so the
 * warnings can be checked as strings. EditPageLayout gets a callback in place of the dialog's
 * modal run, and the printer measures come from a driver with fixed values.
 */
#include "dialogs/page_layout_dialog.h"

#include "layout/page_setup.h"
#include "model/frame.h"
#include "model/notes_fixture.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "widgets/tiled_scroll_box.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The unit numbers are also the indices of unitButton and the values kept in
// FrameSettings::MeasureUnits.
constexpr int Inches = 0;
constexpr int Millimetres = 1;
// Indexes both StandardPaperSizes() and paperButton, so the table and the buttons have to keep the
// same order.
constexpr int A4 = 1;

// An upright page in inches with half an inch on each side, which leaves 7.5 inches of width. The
// range cases rest on this: a side margin of 8 and the other of 0.5 use up the whole 8.5.
TPageRecord LetterPage()
{
    TPageRecord page;
    page.width = 8.5;
    page.height = 11;
    page.topMargin = page.bottomMargin = page.leftMargin = page.rightMargin = 0.5;
    return page;
}

class PageLayoutDialog : public testing::Test {
protected:
    // Set up as the frame does, then shown: the validity test is on.
    static void Open(TPageLayout2& dialog, const TPageRecord& page, double staveSize, int units)
    {
        dialog.SetScoreLoaded(true);
        dialog.SetUnits(units);
        dialog.SetPageRecord(page);
        dialog.SetStaveSize(staveSize);
        dialog.Activate();
    }
    // Selecting everything first makes the keys replace the shown number instead of being added to
    // it. The new text is not yet in the record when this returns; the caller lets the timer run
    // out, calls ReadBoxes or clicks OK.
    static void Type(TPageLayout2& dialog, int number, const QString& text)
    {
        dialog.box(number)->selectAll();
        QTest::keyClicks(dialog.box(number), text);
    }
    static QString Text(const TPageLayout2& dialog, int number) { return dialog.box(number)->text(); }

    Score score_;
    RecordingMessageBoxes boxes_;
};

// The boxes show one decimal in millimetres and three in inches. A stave size of 0.24 inch is
// 6.096 mm and shows as 6.1, and a width of 210 mm is 8.268 inches. Stave size button 5 has to be
// found from the value, as nothing clicks it.
TEST_F(PageLayoutDialog, ShowsThePageInTheUnitAndRecognisesItsPaperAndStaveSize)
{
    struct Case {
        int units;
        const char* width;
        const char* length;
        const char* stave;
        const char* unitLabel;
        const char* hint5;
    };
    const Case cases[] = {
        {Millimetres, "210.0", "297.0", "6.1", "mm", "6.1mm: Full scores"},
        {Inches, "8.268", "11.693", "0.240", "inch", "0.24\": Full scores"},
    };
    for (const Case& c : cases) {
        TPageLayout2 dialog(score_);
        TPageRecord page = LetterPage();
        page.width = StandardPaperSizes()[A4].width;
        page.height = StandardPaperSizes()[A4].height;
        Open(dialog, page, 0.24, c.units);
        EXPECT_EQ(Text(dialog, TPageLayout2::BoxWidth), c.width);
        EXPECT_EQ(Text(dialog, TPageLayout2::BoxLength), c.length);
        EXPECT_EQ(Text(dialog, TPageLayout2::BoxStaveSize), c.stave);
        EXPECT_EQ(dialog.unitLabel()->text(), c.unitLabel);
        EXPECT_EQ(dialog.staveSizeButton(5)->toolTip(), c.hint5);
        EXPECT_TRUE(dialog.paperButton(A4)->isChecked());
        EXPECT_TRUE(dialog.staveSizeButton(5)->isChecked());
        EXPECT_TRUE(dialog.orientationButton(false)->isChecked());
    }
}

// The startup page layout of the options sets the stave size first and the
// record after it: the boxes, the paper and OK show and give the record
// all the same, not the empty one the dialog starts from.
TEST_F(PageLayoutDialog, ShowsTheRecordWhicheverSetterComesFirst)
{
    TPageRecord page = LetterPage();
    page.width = StandardPaperSizes()[A4].width;
    page.height = StandardPaperSizes()[A4].height;
    TPageLayout2 dialog(score_);
    dialog.SetScoreLoaded(false);
    dialog.SetStaveSize(0.27);
    dialog.SetPageRecord(page);
    dialog.SetUnits(Inches);
    dialog.Activate();
    EXPECT_EQ(Text(dialog, TPageLayout2::BoxWidth), "8.268");
    EXPECT_EQ(Text(dialog, TPageLayout2::BoxTop), "0.500");
    EXPECT_EQ(Text(dialog, TPageLayout2::BoxStaveSize), "0.270");
    EXPECT_TRUE(dialog.paperButton(A4)->isChecked());
    // What the boxes show is what OK takes.
    EXPECT_TRUE(dialog.ReadBoxes());
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes_.messages().empty());
    // The box holds three decimals, so A4's 8.2677 comes back as 8.268; the tolerance covers that
    // rounding. The margins of 0.5 show as 0.500 and come back exactly.
    EXPECT_NEAR(dialog.PageRecord().width, page.width, 0.001);
    EXPECT_NEAR(dialog.PageRecord().height, page.height, 0.001);
    EXPECT_DOUBLE_EQ(dialog.PageRecord().leftMargin, 0.5);
    EXPECT_DOUBLE_EQ(dialog.PageRecord().bottomMargin, 0.5);
}

TEST_F(PageLayoutDialog, ButtonsAndListsChangeTheWorkingRecord)
{
    TPageLayout2 dialog(score_);
    TPageRecord page = LetterPage();
    // One margin differs from the others so that the turn below can be seen to move it from the
    // left to the top.
    page.leftMargin = 1;
    Open(dialog, page, 0.25, Inches);

    dialog.orientationButton(true)->click();
    EXPECT_DOUBLE_EQ(dialog.PageRecord().width, 11);
    EXPECT_DOUBLE_EQ(dialog.PageRecord().topMargin, 1) << "the left margin is at the top of a turned page";
    EXPECT_EQ(dialog.PageRecord().landscape, 1);
    EXPECT_TRUE(dialog.paperButton(8)->isChecked()) << "US Letter turned";

    // A paper size is taken upright, whatever the orientation shown.
    dialog.paperButton(A4)->click();
    EXPECT_NEAR(dialog.PageRecord().width, 8.2677, 1e-4);
    EXPECT_NEAR(dialog.PageRecord().height, 11.6929, 1e-4);
    EXPECT_TRUE(dialog.orientationButton(false)->isChecked());
    // Choosing a paper size also clears the landscape flag which the turn had set, so size, flag
    // and orientation button agree again.
    EXPECT_EQ(dialog.PageRecord().landscape, 0);

    dialog.staveSizeButton(2)->click();
    EXPECT_DOUBLE_EQ(dialog.StaveSize(), 0.28);
    EXPECT_EQ(Text(dialog, TPageLayout2::BoxStaveSize), "0.280");

    dialog.facingBox()->click();
    EXPECT_EQ(dialog.PageRecord().facing, 1);

    // Takes back the turn, the paper, the stave size and the facing flag in one go, to the values
    // the dialog was opened with.
    dialog.revertButton()->click();
    EXPECT_EQ(dialog.PageRecord(), page);
    EXPECT_DOUBLE_EQ(dialog.StaveSize(), 0.25);
    EXPECT_TRUE(boxes_.texts().empty());
}

// Each case types into one box of a fresh dialog and lets the timer do the reading. Unreadable
// text such as "1,x" leaves the margin at 0.5, while a readable number goes into the record even
// when it draws a warning: 8 and 5000 are both found there afterwards.
TEST_F(PageLayoutDialog, TypedValuesAreReadAfterThePause)
{
    struct Case {
        const char* what;
        int units;
        int number;
        const char* text;
        double staveSize;      // expected afterwards
        double leftMargin;
        // In the order shown. 5000 gives two: one for the box's own range, then one for the page
        // as a whole.
        std::vector<std::string> messages;
    };
    const std::string bad = "Box contains invalid numeric format or value out of acceptable range";
    const Case cases[] = {
        {"a fraction", Inches, TPageLayout2::BoxStaveSize, "1/4", 0.25, 0.5, {}},
        {"millimetres", Millimetres, TPageLayout2::BoxStaveSize, "7", 7 / 25.4, 0.5, {}},
        {"not a number", Inches, TPageLayout2::BoxLeft, "1,x", 0.3, 0.5, {bad}},
        {"too wide", Inches, TPageLayout2::BoxLeft, "8", 0.3, 8, {"Values given are outside acceptable range"}},
        {"larger than the dialog", Inches, TPageLayout2::BoxLeft, "5000", 0.3, 5000,
         {bad, "Values given are outside acceptable range"}},
        {"stave of an inch", Inches, TPageLayout2::BoxStaveSize, "1", 1, 0.5,
         {"Values given are outside acceptable range"}},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        TPageLayout2 dialog(score_);
        Open(dialog, LetterPage(), 0.3, c.units);
        Type(dialog, c.number, c.text);
        ASSERT_TRUE(dialog.userEntryTimer()->isActive()) << c.what;
        EXPECT_EQ(dialog.userEntryTimer()->interval(), 1000);
        // The real pause of one second has just been checked; shortening it on the running timer
        // saves the wait in each case. The 60 seconds below are only a ceiling for a slow machine.
        dialog.userEntryTimer()->setInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.userEntryTimer()->isActive(), 60000);
        EXPECT_NEAR(dialog.StaveSize(), c.staveSize, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(dialog.PageRecord().leftMargin, c.leftMargin) << c.what;
        EXPECT_EQ(boxes_.texts(), c.messages) << c.what;
    }
    // A valid value is shown again and checks its standard size.
    TPageLayout2 dialog(score_);
    Open(dialog, LetterPage(), 0.3, Inches);
    Type(dialog, TPageLayout2::BoxStaveSize, "1/4");
    // Reads the boxes directly, without the timer. The fraction is then rewritten as a decimal
    // number, so 1/4 becomes 0.250.
    EXPECT_TRUE(dialog.ReadBoxes());
    EXPECT_EQ(Text(dialog, TPageLayout2::BoxStaveSize), "0.250");
    EXPECT_TRUE(dialog.staveSizeButton(4)->isChecked());
}

// Switching the unit rewrites the boxes but not the record. The top margin of 0.3 inch is 7.62 mm
// and shows as 7.6; the record keeps 0.3 until the boxes are read, and then holds 7.6 / 25.4 =
// 0.29921.
TEST_F(PageLayoutDialog, AUnitChangeIsReadBackAsShown)
{
    TPageLayout2 dialog(score_);
    TPageRecord page = LetterPage();
    page.topMargin = 0.3;
    Open(dialog, page, 0.25, Inches);
    dialog.unitButton(Millimetres)->click();
    EXPECT_EQ(Text(dialog, TPageLayout2::BoxTop), "7.6");
    EXPECT_DOUBLE_EQ(dialog.PageRecord().topMargin, 0.3);
    // The unit change starts the same pause as typing, so the rounded values would be read even
    // without the explicit call below.
    ASSERT_TRUE(dialog.userEntryTimer()->isActive());
    EXPECT_TRUE(dialog.ReadBoxes());
    EXPECT_NEAR(dialog.PageRecord().topMargin, 0.29921, 1e-5);
    EXPECT_EQ(dialog.GetUnits(), Millimetres);
}

TEST_F(PageLayoutDialog, OkTakesAValueTypedJustBeforeIt)
{
    TPageLayout2 dialog(score_);
    Open(dialog, LetterPage(), 0.25, Inches);
    // Drawing stops the timer left running by the opening, so the typing below starts from a
    // settled dialog.
    dialog.DrawPreview();   // the pause after opening has passed
    Type(dialog, TPageLayout2::BoxRight, "0.75");
    // Clicked while the typed text is still waiting for the timer, so OK has to read the boxes
    // itself before it accepts.
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.PageRecord().rightMargin, 0.75);

    // What cannot be read keeps the dialog open, with the user's text.
    TPageLayout2 refused(score_);
    Open(refused, LetterPage(), 0.25, Inches);
    Type(refused, TPageLayout2::BoxRight, "8");
    refused.okButton()->click();
    EXPECT_NE(refused.result(), QDialog::Accepted);
    EXPECT_EQ(boxes_.texts().back(), "Values given are outside acceptable range");
    EXPECT_EQ(Text(refused, TPageLayout2::BoxRight), "8");
}

// The result tells whether the layout changed, which is not the same as whether anything was
// stored: a confirmed stave size is written to the score even when the difference is too small to
// count. From 0.25, both 0.251 and 6.3 mm (0.24803) count as unchanged, while 0.253 counts as a
// change.
TEST_F(PageLayoutDialog, EditPageLayoutAppliesWhatOkConfirms)
{
    struct Case {
        const char* what;
        std::function<void(TPageLayout2&)> edit;
        bool ok;
        // The unit case stays false because the page survives the conversion: 0.5 inch is exactly
        // 12.7 mm, and 8.5 by 11 is 215.9 by 279.4. Only the stave size loses a little to
        // rounding.
        bool changed;
        double staveSize;
        double rightMargin;
        int units;
    };
    const Case cases[] = {
        {"cancelled", [](TPageLayout2& d) { Type(d, TPageLayout2::BoxRight, "1"); }, false, false, 0.25, 0.5, Inches},
        {"nothing changed", [](TPageLayout2&) {}, true, false, 0.25, 0.5, Inches},
        {"stave size 0.001 larger", [](TPageLayout2& d) { Type(d, TPageLayout2::BoxStaveSize, "0.251"); }, true,
         false, 0.251, 0.5, Inches},
        {"stave size 0.003 larger", [](TPageLayout2& d) { Type(d, TPageLayout2::BoxStaveSize, "0.253"); }, true,
         true, 0.253, 0.5, Inches},
        {"typed just before OK", [](TPageLayout2& d) { Type(d, TPageLayout2::BoxRight, "1"); }, true, true, 0.25,
         1, Inches},
        // The values are taken as shown: 0.25 inch is 6.3 mm.
        {"unit changed", [](TPageLayout2& d) { d.unitButton(Millimetres)->click(); }, true, false, 6.3 / 25.4, 0.5,
         Millimetres},
    };
    for (const Case& c : cases) {
        // EditPageLayout writes the confirmed size into the score, which the cases share, so each
        // one has to start again from 0.25.
        score_.StaveSize = 0.25;
        FrameSettings settings;
        settings.MeasureUnits = Inches;
        TPageRecord page = LetterPage();
        std::string title;
        // The callback stands in for running the dialog, and its return value decides whether the
        // edits are applied. It has to call Activate itself before editing, as Open does in the
        // other tests.
        const bool changed = EditPageLayout(score_, settings, "Layout setup  for x.scv", page, QImage(), nullptr,
                                            [&](QDialog& shown) {
                                                auto& dialog = static_cast<TPageLayout2&>(shown);
                                                title = dialog.windowTitle().toStdString();
                                                dialog.Activate();
                                                c.edit(dialog);
                                                // Leaves with the typed margin of 1 still in the
                                                // box; page, stave size and unit must then all keep
                                                // their old values.
                                                if (!c.ok)
                                                    return int(QDialog::Rejected);
                                                dialog.okButton()->click();
                                                return dialog.result();
                                            });
        EXPECT_EQ(title, "Layout setup  for x.scv");
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_NEAR(score_.StaveSize, c.staveSize, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(page.rightMargin, c.rightMargin) << c.what;
        EXPECT_EQ(settings.MeasureUnits, c.units) << c.what;
    }
}

// A printer with a quarter-inch unprintable edge on US Letter.
class LetterPrinter : public PrinterDriver {
public:
    bool Read(bool landscape, PrinterPageMeasures& out) override
    {
        // At 100 units to the inch this is a paper of 8.5 by 11 with edges of 0.25. Turning swaps
        // only the paper sides, as the four edges are equal.
        out = {100, 100, 850, 1100, 25, 25, 25, 25};
        if (landscape)
            std::swap(out.paperWidth, out.paperHeight);
        return true;
    }
    void SetOrientation(bool) override {}
};

TEST_F(PageLayoutDialog, MostSpaceTakesThePrintersPageAfterTheWarning)
{
    LetterPrinter printer;
    const FrameSettings settings;
    Tpagedata metrics(printer, settings);
    for (const bool landscape : {false, true}) {
        // The answer has to be in place before the click, because the button asks its question
        // while the click is being handled.
        boxes_.Answer(mrYes);
        TPageLayout2 dialog(score_);
        dialog.SetPrinterMetrics(&metrics);
        TPageRecord page = LetterPage();
        // Starts above zero so that the 0 expected below can only come from the button.
        page.headerMargin = 0.5;
        Open(dialog, page, 0.25, Inches);
        if (landscape)
            dialog.orientationButton(true)->click();
        dialog.mostSpaceButton()->click();
        const TPageRecord& p = dialog.PageRecord();
        EXPECT_DOUBLE_EQ(p.width, landscape ? 11 : 8.5);
        EXPECT_DOUBLE_EQ(p.topMargin, 0.25);
        EXPECT_DOUBLE_EQ(p.headerMargin, 0);
        EXPECT_EQ(p.landscape, landscape ? 1 : 0);
    }
    EXPECT_TRUE(boxes_.texts().front().starts_with("This button sets the paper size to the smallest margins"));

    // No keeps the page.
    boxes_.Answer(mrNo);
    TPageLayout2 dialog(score_);
    dialog.SetPrinterMetrics(&metrics);
    Open(dialog, LetterPage(), 0.25, Inches);
    dialog.mostSpaceButton()->click();
    EXPECT_DOUBLE_EQ(dialog.PageRecord().topMargin, 0.5);
}

// Samples single pixels of the drawn preview at places given in inches. The plain grey sample
// makes paper, music, margin lines and the area beyond the page distinguishable by colour alone.
TEST_F(PageLayoutDialog, ThePreviewShowsThePageItsMarginsAndTheSampleAtTheNewSize)
{
    TPageLayout2 dialog(score_);
    dialog.resize(800, 600);
    QImage sample(75, 100, QImage::Format_RGB32);
    const QColor grey(200, 200, 200);
    sample.fill(grey);
    dialog.SetSampleImage(sample);
    TPageRecord page = LetterPage();
    page.leftMargin = 1;
    Open(dialog, page, 0.25, Inches);
    dialog.DrawPreview();
    const QImage& preview = dialog.PreviewImage();
    ASSERT_FALSE(preview.isNull());
    // The smaller of the two ratios, since the whole page has to fit into the panel. The same
    // scale serves after the stave size click, which leaves the page and the panel as they are.
    const double s = std::min(preview.width() / 8.5, preview.height() / 11.0);
    const auto at = [&](double x, double y) { return QColor(preview.pixel(int(x * s), int(y * s))); };
    EXPECT_EQ(at(0.25, 0.25), QColor(Qt::white));
    EXPECT_EQ(at(0.6, 5), QColor(Qt::white)) << "inside the left margin";
    EXPECT_EQ(at(3, 3), grey) << "the sample fills the printing area";
    // The margin line lies on the rounded pixel, so this rounds where the helper above would cut
    // off and could miss it by one.
    EXPECT_EQ(QColor(preview.pixel(int(std::lround(1 * s)), int(5 * s))), QColor(Qt::red));
    EXPECT_FALSE(dialog.userEntryTimer()->isActive()) << "drawing ends the typing pause";

    // Twice the stave size: the sample runs off the page and is darkened there.
    dialog.staveSizeButton(0)->click();
    dialog.DrawPreview();
    const QImage& bigger = dialog.PreviewImage();
    // Two pixels past the page's right edge, clear of the edge itself.
    const int beyond = int(8.5 * s) + 2;
    EXPECT_EQ(dialog.previewPicture()->toolTip(), "Margins show in red, current page is shown as a sample");

    // Without a score there is no page to show: the desk fills the panel.
    TPageLayout2 empty(score_);
    empty.resize(800, 600);
    empty.SetScoreLoaded(false);
    empty.SetPageRecord(page);
    empty.SetStaveSize(0.25);
    empty.Activate();
    EXPECT_EQ(empty.previewPicture()->toolTip(), "No score loaded");
    const QImage wood = WoodBitmap();
    EXPECT_EQ(empty.PreviewImage().pixel(3, 5), wood.pixel(3, 5));
    // One wood width further right the same pixel must return, which shows that the picture is
    // tiled and not stretched.
    EXPECT_EQ(empty.PreviewImage().pixel(wood.width() + 3, 5), wood.pixel(3, 5));

    // Checked only if the panel is wide enough to leave room beside the page. The darkening halves
    // the sample's grey, from 200 to 100.
    if (beyond < bigger.width() - 6) {
        EXPECT_EQ(QColor(bigger.pixel(beyond, int(5 * s))), QColor(100, 100, 100));
    }
    EXPECT_EQ(QColor(bigger.pixel(int(3 * s), int(3 * s))), grey);
}

class PageLayoutLargest : public NotesTest {
protected:
    RecordingMessageBoxes boxes_;
};

// "Largest" is offered only when the score holds something to fit, and then
// fits the widest object into the printing width.
TEST_F(PageLayoutLargest, IsOfferedForAScoreWithObjectsAndFitsTheMusic)
{
    MakeOneStave(200, 25, 700);
    {
        // The block ends this dialog before the bar is added; a second one is then opened on the
        // filled score, so each button state belongs to one known content.
        TPageLayout2 dialog(score);
        dialog.SetScoreLoaded(true);
        dialog.SetPageRecord(LetterPage());
        dialog.SetStaveSize(0.25);
        dialog.Activate();
        EXPECT_FALSE(dialog.largestButton()->isEnabled()) << "an empty stave";
    }
    // By the 32 pixels to a stave size used in the page layout command tests, the 7.5 inches
    // between the margins hold 7.5 * 32 / 0.25 = 960 pixels. A bar at 990 lies beyond that, so the
    // fitting size must come out below 0.25.
    AddBar(1, 990);
    TPageLayout2 dialog(score);
    dialog.SetScoreLoaded(true);
    dialog.SetPageRecord(LetterPage());
    dialog.SetStaveSize(0.25);
    dialog.Activate();
    ASSERT_TRUE(dialog.largestButton()->isEnabled());
    dialog.largestButton()->click();
    EXPECT_DOUBLE_EQ(dialog.StaveSize(), LargestStaveSize(score, LetterPage()));
    EXPECT_LT(dialog.StaveSize(), 0.25);
    EXPECT_TRUE(boxes_.texts().empty());
}

} // namespace
