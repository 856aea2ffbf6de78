/*
 * Prints small scores to PDF files and previews them, then checks page plans, sheets, messages and
 * widget states against what the score and the choices call for. A print passes from a
 * TPrintChoices through PlanPrintRun to a TPrintPlan, which PrintScore carries out page by page;
 * an observer called during the run lets a test look at the print image, record the order of pages
 * or cause a failure midway. Finished PDFs are read back with pdfinfo and pdftoppm, so both tools
 * must be installed. One fixture drives PrintScore directly, the other goes through the score
 * window's commands with a scripted print dialog. Hooks, message boxes and variables such as
 * PrintToBitmap are shared by the whole process, so what a test sets there has to be put back for
 * the tests after it.
 */
#include "gui/score_window_fixture.h"
#include "gui/small_score.h"

#include "widgets/qt_message_boxes.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/utilities.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/draw_lines.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/feedback.h"
#include "render/gui/page_printing.h"
#include "render/gui/primitives.h"
#include "render/gui/printer_metrics.h"
#include "render/gui/text_metrics.h"
#include "window/gui/score_window.h"
#include "render/gui/page_image.h"
#include "window/gui/page_render.h"
#include "window/gui/print_commands.h"
#include "window/gui/print_preview.h"
#include "window/gui/score_commands.h"
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Pages and copies

TEST(PrintPlanTest, RangesAndCopiesFollowTheDialogsChoices)
{
    using R = TPrintChoices::Range;
    // Each row gives the dialog's choices first and the expected plan after them. The score has 5
    // pages and page 3 is shown, so Selection gives 3 to 3, and a range of 4 to 9 is cut to 4 to
    // 5.
    const struct {
        const char* what;
        R range;
        int from, to, copies;
        bool collate, driverCopies, debugS;
        int first, last;
        bool collated;
        // The copies asked for end up in just one of these three numbers, while the other two stay
        // 1. Three copies of pages 2 to 4 collated give 3, 1, 1; three copies of page 2 alone give
        // 1, 1, 3 with a driver that copies, and three of page 3 give 1, 3, 1 with one that does
        // not.
        int collatedCopies, repeats, driver;
    } cases[] = {
        {"all, one copy", R::All, 0, 0, 1, true, true, false, 1, 5, false, 1, 1, 1},
        {"the page shown", R::Selection, 0, 0, 1, true, true, false, 3, 3, false, 1, 1, 1},
        {"a range, collated", R::Pages, 2, 4, 3, true, true, false, 2, 4, true, 3, 1, 1},
        {"a range beyond the score", R::Pages, 4, 9, 1, true, true, false, 4, 5, false, 1, 1, 1},
        {"one page is never collated: the driver copies", R::Pages, 2, 2, 3, true, true, false, 2, 2, false, 1, 1, 3},
        {"one page, no driver copies", R::Selection, 0, 0, 3, true, false, false, 3, 3, false, 1, 3, 1},
        {"uncollated by the driver", R::All, 0, 0, 2, false, true, false, 1, 5, false, 1, 1, 2},
        {"uncollated, debug S", R::All, 0, 0, 2, false, true, true, 1, 5, false, 1, 2, 1},
    };
    for (const auto& c : cases) {
        ProgramOptions options;
        // Option S takes the copies away from the driver even where it could make them: the last
        // two rows differ in nothing else, and their 2 copies move from driverCopies to
        // pageRepeats.
        if (c.debugS)
            options.DebugOptions.set('S');
        TPrintChoices choices;
        choices.range = c.range;
        choices.from = c.from;
        choices.to = c.to;
        choices.copies = c.copies;
        choices.collate = c.collate;
        const TPrintPlan plan = PlanPrintRun(choices, 5, 3, c.driverCopies, options);
        EXPECT_EQ(plan.first, c.first) << c.what;
        EXPECT_EQ(plan.last, c.last) << c.what;
        EXPECT_EQ(plan.collated, c.collated) << c.what;
        EXPECT_EQ(plan.collatedCopies, c.collatedCopies) << c.what;
        EXPECT_EQ(plan.pageRepeats, c.repeats) << c.what;
        EXPECT_EQ(plan.driverCopies, c.driver) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Print runs to PDF

// The height of the PDF's pages in inches.
double PdfPageHeight(const std::string& pdf)
{
    std::istringstream lines(CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Page size:", 0) == 0) {
            // The search at position 0 accepts only a line that begins with the label, and 10 is
            // the label's length. pdfinfo gives the size in points, 72 to the inch, so a height of
            // 842 comes back as about 11.69.
            double w = 0, h = 0;
            std::sscanf(line.c_str() + 10, "%lf x %lf", &w, &h);
            return h / 72;
        }
    // Zero means that no size line was found, as when the file is missing or is no PDF; error text
    // was sent to /dev/null and cannot be mistaken for a size.
    return 0;
}

// Counts the pages by letting pdfinfo read the finished file. The result is -1 when there is no
// page line, which differs from any real count, so a missing PDF fails a comparison instead of
// passing as an empty one.
int PdfPageCount(const std::string& pdf)
{
    std::istringstream lines(CommandOutput("pdfinfo '" + pdf + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("Pages:", 0) == 0)
            return std::atoi(line.c_str() + 6);
    return -1;
}

// A grey picture stored row after row, one byte a pixel, 0 black to 255 white. A width of 0 marks
// a page that could not be drawn, so callers check the width before they read pixels.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    // There is no range check: x must lie below width and y below height. In a picture 100 wide,
    // the pixel (5, 2) is byte 205. The sizes are widened before multiplying, so a large page
    // cannot overflow int.
    int at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// One page of a PDF drawn back by pdftoppm, in grey at dpi.
GreyPicture RenderPdfPage(const std::string& pdf, int page, int dpi)
{
    // With -singlefile, pdftoppm writes exactly this prefix plus ".pgm", with no page number
    // added. A second call for the same PDF therefore replaces the picture of the first, which by
    // then has been read into memory.
    const std::string prefix = pdf + ".page";
    const std::string command = "pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " +
                                std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" +
                                prefix + "' 2>&1";
    // The command's output is dropped. If the tool fails, that shows below, where the picture's
    // header cannot be read.
    CommandOutput(command);
    GreyPicture picture;
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels in a binary PGM. Skipping
    // whitespace in general would also swallow leading pixels whose grey value happens to be that
    // of a blank or a line break.
    in.get();
    if (magic != "P5" || picture.width <= 0 || picture.height <= 0)
        return {};
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    in.read(reinterpret_cast<char*>(picture.pixels.data()), std::streamsize(picture.pixels.size()));
    return picture;
}

// Gives each test a three-page score, a page window and a PDF printer writing into a temporary
// folder, and calls PrintScore without the print command or its dialog. Tests that change
// settings_ after SetUp reach the next run, since the window and the metrics were handed the same
// object.
class PrintRunTest : public testing::Test {
protected:
    static constexpr int kPages = 3;

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The stave and note drawers are installed before a page can be drawn, and the score is
        // built before the window that is handed it.
        InstallStaveDrawers();
        InstallNoteDrawers();
        BuildScore();
        window_ = std::make_unique<TPageImageWindow>(score, session, settings_);
        ASSERT_TRUE(window_->AllocatePageImage());
        window_->UpdatePageExtent();
        printers_ = std::make_unique<QtPrinterDriver>();
        ASSERT_TRUE(printers_->SelectPrinter(QtPrinterDriver::PdfPrinterName()));
        printers_->SetPageSize(QPageSize(QPageSize::A4));
        // The metrics are made from the driver after the PDF printer and the A4 size have been
        // chosen, so those choices come first.
        metrics_ = std::make_unique<Tpagedata>(*printers_, settings_);
        metrics_->SetLandscape(0);
        pdf_ = folder_.filePath("score.pdf").toStdString();
        printers_->Printer()->setOutputFileName(QString::fromStdString(pdf_));
        // Starts in music mode, so that tests can tell whether a run, however it ended, put the
        // mode back.
        session.EditMode = emMusic;
    }
    void TearDown() override
    {
        // The observer and the conversion limit outlive the fixture, and the observer usually
        // holds references to a test's local variables, so both are cleared before anything else
        // goes.
        SetPrintPageObserver({});
        SetPageConversionLimit(0);
        // The order is explicit because settings_ is declared last and would otherwise be
        // destroyed before the window and the metrics that were given it. The driver goes after
        // the metrics made from it.
        window_.reset();
        metrics_.reset();
        printers_.reset();
    }

    // kPages pages of two systems of two staves at stave size 0.27; page 2
    // has a slanted line (drawn on the sheet, not in the image).
    void BuildScore()
    {
        small_score::Build(score, session, 2 * kPages);
        // Staves are numbered from 1 and taken in pairs. Stave 5 has system 2, which puts it on
        // page 2 at y 90; stave 8 has system 3, also page 2, at 90 + 260 + 110 = 460.
        for (int s = 1; s <= score.NStaves; ++s) {
            TStave& st = score.Stave(s);
            const int system = (s - 1) / 2;
            st.pagen = std::uint16_t(system / 2 + 1);
            st.sy = 90 + 260 * (system % 2) + 110 * ((s - 1) % 2);
            // Moving a stave does not move its objects, so each is placed anew: a note 4 units
            // higher for each step of p, anything else on the stave's own y. The extents are
            // worked out only afterwards, from the new positions.
            for (int i = 1; i <= st.nobj; ++i)
                st.objects[i].y = st.objects[i].typ == otNote ? st.sy - st.objects[i].note.p * 4 : st.sy;
            RecalcStaveExtents(score, st);
        }
        // The line is appended last to stave 5, and a test finds it again as that stave's last
        // object. It runs 200 across and 30 up from y 50, so its middle is at y 35.
        TScoreObject& line = small_score::Append(score, 5, otLine, 100);
        line.y = score.Stave(5).sy - 40;
        line.line.relx = 200;
        line.line.rely = -30;
        line.line.ldep = 2;
        RecalcStaveExtents(score, score.Stave(5));
        // The staves were given their pages by hand above, so the page count is set to match them.
        score.PageCount = kPages;
    }

    PrintOutcome PrintPlan(const TPrintPlan& plan)
    {
        return PrintScore(score, window_->PageImage(), *printers_->Printer(), *metrics_, plan, "score.scv");
    }
    PrintOutcome PrintAll()
    {
        // Default choices take the whole score once. Driver copies are off and page 1 counts as
        // the page shown, neither of which matters for a single copy of all pages.
        return PrintPlan(PlanPrintRun(TPrintChoices{}, score.PageCount, 1, false, settings_));
    }
    // Picks the image the run draws on, following PrintToBitmap at the moment of the call. It is
    // meant to be asked from inside an observer, when the run has already chosen its target.
    QImage& Target() { return PrintToBitmap ? window_->PageImage().PrintBitmapImage() : window_->PageImage().PrintImage(); }

    Score score;
    EditSession session;
    QTemporaryDir folder_;
    RecordingMessageBoxes boxes_;
    std::unique_ptr<TPageImageWindow> window_;
    std::unique_ptr<QtPrinterDriver> printers_;
    std::unique_ptr<Tpagedata> metrics_;
    std::string pdf_;
    // The settings the page window and the print runs are handed.
    FrameSettings settings_;
};

// Compares the sheet with the drawing pixel by pixel: the observer keeps a copy of each page's
// print image, and the PDF is then drawn back and measured against it. Page 2 is used to show that
// slanted lines take another way to the sheet than the image.
TEST_F(PrintRunTest, ThePdfShowsThePrintImageOnTheSheet)
{
    std::map<int, QImage> images;
    int targetDepth = 0;
    SetPrintPageObserver([&](int page) {
        // The depth is taken before the conversion, since the copy has 32 bits a pixel whatever
        // the target had. The copy is needed because the run goes on to draw the next page.
        targetDepth = Target().depth();
        images[page] = Target().convertToFormat(QImage::Format_RGB32);
    });
    ASSERT_EQ(PrintAll(), PrintOutcome::Printed);
    // The page is drawn one bit a pixel, as it goes to the printer.
    EXPECT_EQ(targetDepth, 1);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(window_->PageImage().Printing());
    ASSERT_EQ(images.size(), 3u);
    ASSERT_EQ(PdfPageCount(pdf_), 3);
    // One-bit pages keep the file small.
    EXPECT_LT(fs::file_size(pdf_), 3u * 200 * 1024);

    // Page 1 drawn back at 400 dpi, a third of the printer's 1200, where a
    // pixel of the drawing is about a pixel of the print image: each is
    // compared with the image's pixel under its centre. The image stands on
    // the usable area inside the margins. The PDF's page is a whole number
    // of points high, a little more than the paper; the sheet is drawn from
    // the page's top edge, so the extra stands below the paper.
    constexpr int dpi = 400;
    int printerDpiX = 0, printerDpiY = 0;
    metrics_->GetResolution(printerDpiX, printerDpiY);
    // The paper height in printer dots divided by the dots per inch gives inches, like the PDF's
    // height. The difference may be anything from 0 to just under one point, which is what
    // rounding up to a whole point can add.
    const double lower = PdfPageHeight(pdf_) - double(metrics_->Metrics().paperHeight) / printerDpiY;
    EXPECT_GE(lower, 0);
    EXPECT_LT(lower, 1.0 / 72);
    const GreyPicture sheet = RenderPdfPage(pdf_, 1, dpi);
    ASSERT_GT(sheet.width, 0) << "pdftoppm (poppler-utils) is needed";
    const QImage& image = images[1];
    const TPageRecord& page = score.PageLayout;
    const double usableWidth = page.width - page.leftMargin - page.rightMargin;
    const double usableHeight = page.height - page.topMargin - page.bottomMargin;
    // Pixels per inch are derived from the image's size and the area inside the margins, not from
    // a fixed resolution, so a wrongly sized image would shift the comparison and show up as bad
    // pixels.
    const double perInchX = image.width() / usableWidth;
    const double perInchY = image.height() / usableHeight;
    int badPixels = 0;
    int inkPixels = 0;
    int outsideInk = 0;
    for (int v = 0; v < sheet.height; ++v) {
        // Half a pixel is added to measure from the pixel's centre. The first row of the sheet is
        // thus 0.5 / 400 inch down, less the top margin, and is negative until the printed area
        // begins.
        const double inchY = (v + 0.5) / dpi - page.topMargin;
        const int y = int(inchY * perInchY);
        // The test for a negative inchY is needed beside the row number, because int() cuts toward
        // zero and would turn a spot just above the image into row 0. Reading the row as QRgb
        // relies on the copy's 32-bit format.
        const auto* row = inchY >= 0 && y < image.height() ? reinterpret_cast<const QRgb*>(image.constScanLine(y))
                                                          : nullptr;
        for (int u = 0; u < sheet.width; ++u) {
            const double inchX = (u + 0.5) / dpi - page.leftMargin;
            const int x = int(inchX * perInchX);
            const bool inside = row && inchX >= 0 && x < image.width();
            const bool ink = inside && qGray(row[x]) < 128;
            const int actual = sheet.at(u, v);
            inkPixels += actual < 128;
            // The conditional covers both comparisons: ink must not come out lighter than 192, nor
            // paper darker than 64. Greys from 64 to 192 count as neither fault, as they arise
            // where a sheet pixel straddles an edge.
            badPixels += ink ? actual > 192 : actual < 64;
            // Outside the image the bound is far stricter: anything below 250 counts, so even a
            // faint grey in the margins is noticed.
            outsideInk += !inside && actual < 250;
        }
    }
    const double pixels = double(sheet.width) * sheet.height;
    // Without this, an empty sheet would agree with an empty image and pass.
    EXPECT_GT(inkPixels, 20000);
    // Only where a pixel of the drawing meets the edge of a mark.
    EXPECT_LT(badPixels / pixels, 0.001);
    EXPECT_EQ(outsideInk, 0);

    // Page 2's slanted line is on the sheet but not in the image.
    const TScoreObject& line = score.Stave(5).objects[score.Stave(5).nobj];
    // The ends of the line are its position and that position plus relx and rely, so half of each
    // gives the middle. It lies on ink if the line is drawn at all, well away from both ends.
    const int midX = line.x + line.line.relx / 2;
    const int midY = line.y + line.line.rely / 2;
    const QImage& image2 = images[2];
    // The print image has three pixels to each page unit, and the music starts below the header
    // band, whose height in inches is turned into rows here. The rows from 3 above to 3 below must
    // all be white.
    const int printY = 3 * midY + int(RoundHalfEven(page.headerMargin * perInchY));
    for (int dy = -3; dy <= 3; ++dy)
        EXPECT_EQ(qGray(image2.pixel(3 * midX, printY + dy)), 255);
    const GreyPicture sheet2 = RenderPdfPage(pdf_, 2, 150);
    ASSERT_GT(sheet2.width, 0);
    // Repeats the run's placement at 150 dots per inch, the resolution of the picture just made,
    // so that PrintAreaOffsets gives the line's middle directly in that picture's pixels.
    TPrintPlacement placement;
    placement.dpiX = placement.dpiY = 150;
    placement.page = page;
    placement.imageWidth = window_->PageImage().PageBitmap().width();
    placement.imageHeight = window_->PageImage().PageBitmap().height();
    const QPoint mid = PrintAreaOffsets(placement, midX, midY, false);
    // A thin line may fall a pixel or two away after rounding, so the darkest of five rows is
    // judged. One dark pixel among them is enough.
    int darkest = 255;
    for (int dy = -2; dy <= 2; ++dy)
        darkest = std::min(darkest, sheet2.at(mid.x(), mid.y() + dy));
    EXPECT_LT(darkest, 100);
}

TEST_F(PrintRunTest, EachGlyphsPictureGoesIntoThePdfOnce)
{
    // The glyphs the print drawing copies onto each page, and how many
    // different pictures they are.
    std::size_t copies = 0;
    // Cells are told apart by address: two copies made from the same cell count as one picture,
    // and the set's size is the number of different pictures.
    std::set<const glyphs::GlyphCell*> pictures;
    SetPrintPageObserver([&](int) {
        for (const TPlacedGlyphs::Copy& copy : window_->PageImage().PlacedPrintGlyphs().copies) {
            ++copies;
            pictures.insert(copy.cell);
        }
    });
    ASSERT_EQ(PrintAll(), PrintOutcome::Printed);
    // The check on the file means something only if glyphs recur. With each one used once or
    // twice, a PDF holding a picture for every copy would look nearly the same.
    ASSERT_GT(copies, 2 * pictures.size()) << "the pages repeat their glyphs";

    std::ifstream in(pdf_, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto count = [&](const std::string& what) {
        int n = 0;
        // Counts plain text in the raw file, which works for the dictionaries looked for here
        // because they stand uncompressed. The search resumes one byte after each hit.
        for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
            ++n;
        return n;
    };
    // An image of its own for each glyph picture of the three pages, beside
    // one for the rest of each page; it is placed through a form for each
    // size it takes on the sheet's dots (a glyph's edges fall on whole dots,
    // so it is one of two widths and one of two heights).
    const int images = count("/Subtype /Image") - 3;
    // Three images are the rest of the three pages and have been taken off; what remains are glyph
    // pictures. There may be fewer than the cells seen, but never more, or some glyph was stored
    // twice.
    EXPECT_GT(images, 0);
    EXPECT_LE(std::size_t(images), pictures.size());
    const int forms = count("/Subtype /Form");
    EXPECT_GE(forms, images);
    // Two widths times two heights make at most four forms for a picture, and each picture needs
    // at least one. Ten pictures may thus have 10 to 40 forms.
    EXPECT_LE(forms, 4 * images);
}

TEST_F(PrintRunTest, SheetsGoOutRangeByRangeOrPageByPage)
{
    std::vector<int> pages;
    SetPrintPageObserver([&](int page) { pages.push_back(page); });
    // Collated copies: the whole range, then the whole range again.
    TPrintPlan collated;
    // Two pages in two collated copies are drawn twice over, so the observer sees 1, 2, 1, 2 and
    // the PDF has four pages.
    collated.first = 1;
    collated.last = 2;
    collated.collatedCopies = 2;
    ASSERT_EQ(PrintPlan(collated), PrintOutcome::Printed);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(PdfPageCount(pdf_), 4);

    // Copies the program sends itself: each page's sheets one after another.
    pages.clear();
    TPrintPlan repeated;
    // Here the observer is called once for each page although two sheets of it go out: the page is
    // drawn once and its sheet repeated. Hence two entries in the list but four pages in the PDF.
    repeated.first = 2;
    repeated.last = 3;
    repeated.pageRepeats = 2;
    ASSERT_EQ(PrintPlan(repeated), PrintOutcome::Printed);
    EXPECT_EQ(pages, (std::vector<int>{2, 3}));
    EXPECT_EQ(PdfPageCount(pdf_), 4);

    // An empty range sends nothing.
    pages.clear();
    TPrintPlan empty;
    // The last page lies before the first, so there is nothing to go through. Only the absence of
    // pages is checked, not the outcome such a run reports.
    empty.first = 1;
    empty.last = 0;
    PrintPlan(empty);
    EXPECT_TRUE(pages.empty());
}

TEST_F(PrintRunTest, APageThatCannotBePrintedStopsTheRunAndIsNamed)
{
    // Both settings of PrintAlgo2 must fail in the same way, so the whole check runs once for
    // each.
    for (bool banded : {true, false}) {
        settings_.PrintAlgo2 = banded;
        boxes_.clear();
        std::vector<int> sent;
        // The previous pass left the limit at 1, and with that page 1 would fail too. The limit is
        // lifted here and set again only once page 1 has been seen.
        SetPageConversionLimit(0);
        // Page 1 goes out; then memory runs out for the pictures.
        SetPrintPageObserver([&](int page) {
            sent.push_back(page);
            SetPageConversionLimit(1);
        });
        EXPECT_EQ(PrintAll(), PrintOutcome::Failed);
        EXPECT_EQ(sent, std::vector<int>{1});
        const std::vector<std::string> errors = boxes_.texts(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], PageFailureText(2));
        EXPECT_NE(errors[0].find("Page 2 "), std::string::npos);
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_FALSE(window_->PageImage().Printing());
        // This variable is shared with the drawing code, and lines on the screen would go missing
        // if a failed run left it changed.
        EXPECT_EQ(SlantedLinesInImage, 1);
        // The document was closed with the page that went out.
        EXPECT_EQ(PdfPageCount(pdf_), 1);
    }
}

// Printing to a file that cannot start is told with the folder and the
// system's reason, not only as a printer that could not start.
TEST_F(PrintRunTest, APrinterThatCannotStartTheDocumentIsReported)
{
    // A regular file standing where a folder is expected makes the system give another reason than
    // a folder that is missing, and the message must carry whichever applies.
    const std::string aFile = folder_.filePath("a file").toStdString();
    std::ofstream(aFile) << "not a folder";
    struct Case {
        const char* what;
        std::string folder;
        std::string cause;
    };
    const Case cases[] = {
        {"a folder not there", folder_.filePath("missing/folder").toStdString(), "No such file or directory"},
        {"a file in place of the folder", aFile, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        const std::string pdf = c.folder + "/score.pdf";
        printers_->Printer()->setOutputFileName(QString::fromStdString(pdf));
        EXPECT_EQ(PrintAll(), PrintOutcome::Failed);
        EXPECT_EQ(boxes_.texts(MessageKind::Error),
                  std::vector<std::string>{"The PDF file \"" + pdf + "\" cannot be written in the folder " + c.folder
                                           + ": " + c.cause + ".\n\nNothing was printed."});
        EXPECT_EQ(session.EditMode, emMusic);
    }
}

// A PDF file refused before anything is drawn (a file marked read-only; as
// the superuser, a link or a file that another user left in a folder open
// to everyone) is told with the reason, as Save, Save MIDI and ABC export
// tell theirs, not as a printer that could not start; the file is left as
// it is.
TEST_F(PrintRunTest, APdfFileRefusedAtTheStartIsToldWithItsReason)
{
    constexpr uid_t Other = 4343;
    // Giving a file to another user takes superuser rights, so the two cases that need it are left
    // out for an ordinary user. The read-only case runs for both.
    const bool superuser = ::geteuid() == 0;
    const fs::path shared = folder_.filePath("shared").toStdString();
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    // The link's target lies outside the shared folder and belongs to the user running the test,
    // so only the link itself is foreign.
    const fs::path victim = folder_.filePath("victim.pdf").toStdString();
    struct Case {
        const char* what;
        fs::path pdf;
        std::string cause;          // what the reason says
        // Run just before the print of its own case, so a case that is left out creates nothing.
        // An ASSERT inside it ends only this function, not the test.
        std::function<void()> make;
        bool needsSuperuser;
    };
    const Case cases[] = {
        {"a file marked read-only", folder_.filePath("locked.pdf").toStdString(), "is read-only",
         [&] {
             // The content goes in before the write permission is taken away. The superuser may
             // write to such a file regardless, so in that case the refusal has to come from the
             // file's mode and not from a failed open.
             std::ofstream(folder_.filePath("locked.pdf").toStdString()) << "kept";
             ::chmod(folder_.filePath("locked.pdf").toLocal8Bit().constData(), 0444);
         },
         false},
        {"another user's link", shared / "linked.pdf", "a link that another user left",
         [&] {
             std::ofstream(victim) << "kept";
             fs::create_symlink(victim, shared / "linked.pdf");
             // lchown changes the owner of the link and leaves its target alone; chown would
             // follow the link and give away the victim file instead.
             ASSERT_EQ(::lchown((shared / "linked.pdf").c_str(), Other, Other), 0);
         },
         true},
        {"another user's file", shared / "planted.pdf", "belongs to another user",
         [&] {
             std::ofstream(shared / "planted.pdf") << "kept";
             // The owner changes first, then the mode lets everyone write, so the file's
             // permissions give no reason to refuse it; its owner is what remains.
             ASSERT_EQ(::chown((shared / "planted.pdf").c_str(), Other, Other), 0);
             ::chmod((shared / "planted.pdf").c_str(), 0666);
         },
         true},
    };
    for (const Case& c : cases) {
        if (c.needsSuperuser && !superuser)
            continue;
        SCOPED_TRACE(c.what);
        c.make();
        boxes_.clear();
        printers_->Printer()->setOutputFileName(QString::fromStdString(c.pdf.string()));
        EXPECT_EQ(PrintAll(), PrintOutcome::Failed);
        const std::vector<std::string> errors = boxes_.texts(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Finding the text at position 0 means that the message begins with it. The reason is
        // looked for separately, since its full wording differs from case to case.
        EXPECT_EQ(errors[0].rfind("The PDF file \"" + c.pdf.string() + "\" could not be written.\n\n", 0), 0u)
            << errors[0];
        EXPECT_NE(errors[0].find(c.cause), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("could not start"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Nothing was printed."), std::string::npos) << errors[0];
        // For a link the target is read, as that is the file a careless write would have changed.
        // Had the link been replaced by a real file, that file would be read instead and would not
        // hold the word.
        std::ifstream in(fs::is_symlink(c.pdf) ? victim : c.pdf);
        std::string kept;
        in >> kept;
        EXPECT_EQ(kept, "kept");
        EXPECT_EQ(session.EditMode, emMusic);
    }
}

TEST_F(PrintRunTest, APdfFileThatCannotBeWrittenAtTheEndIsNoPrint)
{
    // The folder goes away while the pages are drawn.
    const std::string folder = folder_.filePath("gone").toStdString();
    // The folder has to exist when the run starts, or the failure would come at the start and not
    // at the end.
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string pdf = folder + "/score.pdf";
    printers_->Printer()->setOutputFileName(QString::fromStdString(pdf));
    // Called for each page, the observer removes the folder at the first one. Later calls find
    // nothing to remove, which remove_all accepts without an error.
    SetPrintPageObserver([&](int) { fs::remove_all(folder); });
    EXPECT_EQ(PrintAll(), PrintOutcome::Failed);
    const std::vector<std::string> errors = boxes_.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Only the beginning is compared, up to the colon, because the system's reason follows it.
    EXPECT_EQ(errors[0].rfind("The PDF file \"" + pdf + "\" could not be written.\n\nCannot write " + pdf + ": ", 0),
              0u)
        << errors[0];
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(window_->PageImage().Printing());
}

TEST_F(PrintRunTest, ThePrintTargetIsMadeFromTheSettingOfEachRun)
{
    TPrintChoices one;
    one.range = TPrintChoices::Range::Pages;
    one.from = one.to = 1;
    const TPrintPlan plan = PlanPrintRun(one, score.PageCount, 1, false, settings_);
    // The third pass goes back to the first setting, which shows that the target is chosen anew
    // for a run and not kept from the one before.
    for (bool dib : {false, true, false}) {
        settings_.DIBPrinting = dib;
        QSize printImage;
        QSize printBitmap;
        SetPrintPageObserver([&](int) {
            printImage = window_->PageImage().PrintImage().size();
            printBitmap = window_->PageImage().PrintBitmapImage().size();
        });
        ASSERT_EQ(PrintPlan(plan), PrintOutcome::Printed);
        EXPECT_EQ(PrintToBitmap, dib ? 1 : 0);
        // The target in use has the full size of the page, over 2000 pixels wide, while the other
        // one must be back at its small 100 by 100 size, so that two large images are not held at
        // once.
        const QSize used = dib ? printBitmap : printImage;
        const QSize other = dib ? printImage : printBitmap;
        EXPECT_GT(used.width(), 2000) << dib;
        EXPECT_EQ(other, QSize(100, 100)) << dib;
    }
}

TEST_F(PrintRunTest, CancelStopsTheRunWithPrintingAborted)
{
    std::vector<int> sent;
    SetPrintPageObserver([&](int page) { sent.push_back(page); });
    // The cancel comes with the first progress step, while page 1 is still being drawn, so the
    // observer is never called.
    boxes_.CancelProgressAfter(1);
    EXPECT_EQ(PrintAll(), PrintOutcome::Cancelled);
    EXPECT_TRUE(sent.empty());   // the half-drawn page is not sent
    EXPECT_EQ(boxes_.texts(MessageKind::Warning), std::vector<std::string>{"Printing aborted."});
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(window_->PageImage().Printing());

    // Collated copies each open the box with their number; a cancel in the
    // first skips the second.
    boxes_.clear();
    sent.clear();
    // The untouched choices cover all pages and collate, so two copies of three pages give a
    // collated plan: six sheets in the order 1, 2, 3, 1, 2, 3.
    TPrintChoices copies;
    copies.copies = 2;
    const TPrintPlan plan = PlanPrintRun(copies, score.PageCount, 1, false, settings_);
    ASSERT_TRUE(plan.collated);
    // The count is set beyond the steps this run takes, so the run ends by itself and the captions
    // of both copies can be collected.
    boxes_.CancelProgressAfter(1000);
    ASSERT_EQ(PrintPlan(plan), PrintOutcome::Printed);
    EXPECT_EQ(sent, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    std::vector<std::string> captions;
    // A progress message without text is the one that opens a box. Those sent while pages are
    // drawn carry text and are passed over.
    for (const RecordedMessage& m : boxes_.messages())
        if (m.kind == MessageKind::Progress && m.text.empty())
            captions.push_back(m.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Printing copy 1 of 2", "Printing copy 2 of 2"}));
    EXPECT_EQ(PdfPageCount(pdf_), 6);
}

TEST_F(PrintRunTest, TheProgressBoxIsApplicationModalWhilePagesPrint)
{
    // The real boxes replace the recording ones for this run only. They are a local object, so the
    // previous ones are put back right after the run, before anything is checked.
    MessageBoxes* previous = GetMessageBoxes();
    QtMessageBoxes qtBoxes(nullptr);
    SetMessageBoxes(&qtBoxes);
    std::vector<bool> modal;
    SetPrintPageObserver([&](int) {
        // Asked from inside the run, since the box is gone once the run is over. One entry for
        // each page shows that it stayed open and modal throughout.
        QWidget* box = QApplication::activeModalWidget();
        modal.push_back(box && box->windowModality() == Qt::ApplicationModal && box->isVisible());
    });
    const PrintOutcome outcome = PrintAll();
    SetMessageBoxes(previous);
    EXPECT_EQ(outcome, PrintOutcome::Printed);
    EXPECT_EQ(modal, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------------------
// The command in the score window

class PrintCommandTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

    // Writes a score to disk and opens it in a real score window, as a user would, with the PDF
    // printer registered for the print command. The registered pointers are borrowed: the fixture
    // goes on owning the driver and the metrics.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        InstallStaveDrawers();
        InstallNoteDrawers();
        SetScoreWindowHooks({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        file_ = folder_.filePath("two.scv").toStdString();
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, 2);
            ASSERT_TRUE(small_score::Write(score, session, file_));
        }
        printers_ = std::make_unique<QtPrinterDriver>();
        ASSERT_TRUE(printers_->SelectPrinter(QtPrinterDriver::PdfPrinterName()));
        printers_->SetPageSize(QPageSize(QPageSize::A4));
        metrics_ = std::make_unique<Tpagedata>(*printers_, settings_);
        pdf_ = folder_.filePath("two.pdf").toStdString();
        printers_->Printer()->setOutputFileName(QString::fromStdString(pdf_));
        SetPrintingPrinters(printers_.get(), metrics_.get());
        window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
        // The wait also ends when the window disappears, and the test of window_ after it tells
        // that case from a finished load. Messages from loading are then dropped, so tests see
        // just their own.
        ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }) && window_);
        boxes_.clear();
    }
    // The hooks and the registered printers are cleared before the window goes, and the driver and
    // metrics they pointed to are destroyed later with the fixture.
    void TearDown() override
    {
        SetPrintDialogRunner({});
        SetPrintPageObserver({});
        SetPrintingPrinters(nullptr, nullptr);
        if (window_)
            delete window_.data();
    }

    QTemporaryDir folder_;
    RecordingMessageBoxes boxes_;
    std::string file_;
    std::string pdf_;
    std::unique_ptr<QtPrinterDriver> printers_;
    std::unique_ptr<Tpagedata> metrics_;
    // A QPointer turns null when its window is deleted. Tests can therefore delete the window
    // themselves, and TearDown will not delete it a second time.
    QPointer<TMDIChild> window_;
};

TEST_F(PrintCommandTest, CtrlPPrintsThroughTheDialogAndNothingElseActsMeanwhile)
{
    EditSession& session = window_->Session();
    int dialogs = 0;
    // Stands in for the print dialog: it checks what the dialog is offered for a score of one page
    // and then accepts it unchanged.
    SetPrintDialogRunner([&](QPrinter& printer, int pageCount, TPrintChoices& choices) {
        ++dialogs;
        EXPECT_EQ(&printer, printers_->Printer());
        EXPECT_EQ(pageCount, 1);
        EXPECT_EQ(choices.from, 1);
        EXPECT_EQ(choices.to, 1);
        EXPECT_EQ(choices.copies, 1);
        EXPECT_TRUE(choices.collate);
        return true;
    });
    std::vector<std::uint8_t> modes;
    SetPrintPageObserver([&](int) {
        // The mode is noted before and after the three commands are tried from inside the print.
        // Had the preview got through, the second value would differ; had the print got through,
        // the dialog count would be 2.
        modes.push_back(session.EditMode);
        // The commands refuse while a page prints.
        window_->Commands().Run("acPrint");
        window_->Commands().Run("acPreview");
        window_->Commands().Run("PrintOptions");
        modes.push_back(session.EditMode);
    });
    ASSERT_NE(window_->Commands().Action("acPrint"), nullptr);
    EXPECT_EQ(window_->Commands().Find("acPrint")->shortcut, "Ctrl+P");
    EXPECT_EQ(window_->Commands().Find("acPreview")->shortcut, "Alt+F5");
    EXPECT_TRUE(window_->Commands().Run("acPrint"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(modes, (std::vector<std::uint8_t>{emPrinting, emPrinting}));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(PdfPageCount(pdf_), 1);
    EXPECT_TRUE(boxes_.texts(MessageKind::Error).empty());

    // Music mode is back with its commands: Print and Preview act at once.
    for (const char* name : {"acPrint", "acPreview", "PrintOptions"})
        EXPECT_TRUE(window_->Commands().IsEnabled(name)) << name;
    // The observer is removed first, as it would try the commands again during the next print and
    // add to the list of modes.
    SetPrintPageObserver({});
    EXPECT_TRUE(window_->Commands().Run("acPrint"));
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(window_->Commands().Run("acPreview"));
    EXPECT_EQ(session.EditMode, emPreview);
    EXPECT_TRUE(window_->Commands().Run("acPreview"));
    EXPECT_EQ(session.EditMode, emMusic);
}

TEST_F(PrintCommandTest, ThePrintSurfaceIsTheTargetOfTheGraphicsSetting)
{
    // PrintToBitmap is changed directly, without a print run to set it, so the old value is kept
    // and put back at the end.
    const std::uint8_t saved = PrintToBitmap;
    for (const bool bitmap : {false, true}) {
        PrintToBitmap = bitmap ? 1 : 0;
        const DrawSurface surface = PrintSurface(window_->EditedScore(), window_->PageImage());
        EXPECT_EQ(surface.Image(), bitmap ? &window_->PageImage().PrintBitmapImage() : &window_->PageImage().PrintImage());
        EXPECT_EQ(surface.OneBitRules(), !bitmap);
        EXPECT_EQ(surface.Glyphs(), &window_->PageImage().PlacedPrintGlyphs());
        EXPECT_TRUE(surface.IsPrint());
        // Three times the page, the music below the header band.
        EXPECT_EQ(surface.X(10), 30);
        // The difference leaves out the header band's offset and shows the scale alone: 10 page
        // units are 30 print pixels. The offset is then checked by itself, as a positive position
        // for y 0.
        EXPECT_EQ(surface.Y(10) - surface.Y(0), 30);
        EXPECT_GT(surface.Y(0), 0);
    }
    PrintToBitmap = saved;
}

TEST_F(PrintCommandTest, RenderForPrintDrawsThePrintRunsImage)
{
    // What scvtool render --print writes is the image the print run sends:
    // the area inside the margins (7.27" by 10.49" of this A4 page, header
    // and footer bands included) at three times the page image's scale.
    SetPrintDialogRunner([](QPrinter&, int, TPrintChoices&) { return true; });
    QImage printed;
    SetPrintPageObserver([&](int) {
        // copy() takes pixels of its own, which remain when the window and its page image are
        // deleted below.
        printed = (PrintToBitmap ? window_->PageImage().PrintBitmapImage() : window_->PageImage().PrintImage()).copy();
    });
    acPrintExecute(window_->Context(), window_->PageImage());
    ASSERT_FALSE(printed.isNull());
    delete window_.data();

    const RenderedPage rendered = RenderScorePage(settings_, file_, 1, true);
    ASSERT_TRUE(rendered.ok) << rendered.error;
    // One inch is 96 / 0.27, about 355.56 pixels, at this stave size. The area of 7.27 by 10.49
    // inches therefore has to be 2585 by 3730 pixels.
    const double scale = 12.0 * 8 / 0.27;
    EXPECT_EQ(rendered.image.size(), QSize(qRound(7.27 * scale), qRound(10.49 * scale)));
    ASSERT_EQ(rendered.image.size(), printed.size());
    // Both are brought to one format first, so that the comparison is of colours and not of how
    // each image stores them.
    EXPECT_TRUE(rendered.image.convertToFormat(QImage::Format_RGB32) == printed.convertToFormat(QImage::Format_RGB32));
}

// Printing to a PDF file, the dialog proposes the score's name with ".pdf"
// beside the score, whatever file the printer was last given; a score
// without a name, "print.pdf" in the documents folder (the home folder
// when there is none).
TEST_F(PrintCommandTest, PrintToPdfProposesTheScoresNameBesideIt)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be named by the system without existing, so it is used only when it
    // is there, and the home folder otherwise.
    const QString usual = !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    struct Case {
        const char* what;
        bool named;
        std::string before;   // the printer's file as the dialog opens
        std::string proposed;
    };
    const Case cases[] = {
        {"a named score, the printer's file elsewhere", true, folder_.filePath("other/print.pdf").toStdString(),
         folder_.filePath("two.pdf").toStdString()},
        {"a score without a name after a named one", false, folder_.filePath("two.pdf").toStdString(),
         (usual + "/print.pdf").toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case needs a score without a file, so the window is replaced by one with a
        // new score. The printer is still the same, and is given the first score's PDF as its
        // previous file.
        if (!c.named) {
            delete window_.data();
            window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
            ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }) && window_);
        }
        printers_->Printer()->setOutputFileName(QString::fromStdString(c.before));
        std::string proposed;
        SetPrintDialogRunner([&](QPrinter& printer, int, TPrintChoices&) {
            proposed = printer.outputFileName().toStdString();
            // The file name is noted as the dialog opens, and the dialog is then cancelled: what
            // matters is the proposal, and nothing is printed.
            return false;
        });
        acPrintExecute(window_->Context(), window_->PageImage());
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(printers_->Printer()->outputFormat(), QPrinter::PdfFormat);
    }
}

TEST_F(PrintCommandTest, TheDialogsChoicesSurviveAPrinterReset)
{
    // With printer resets on, the printer is selected afresh before the
    // dialog only: the file chosen there is where the pages go.
    const std::string chosen = folder_.filePath("chosen.pdf").toStdString();
    SetPrintDialogRunner([&](QPrinter& printer, int, TPrintChoices&) {
        printer.setOutputFileName(QString::fromStdString(chosen));
        return true;
    });
    FrameSettings& settings = window_->ChangeSettings();
    // Turns on the setting that selects the printer afresh. Had that happened after the dialog as
    // well, the chosen file name would be lost and chosen.pdf would have no page.
    settings.PrinterResets = 1;
    acPrintExecute(window_->Context(), window_->PageImage());
    EXPECT_EQ(settings.PrinterResets, 1);
    EXPECT_TRUE(boxes_.texts(MessageKind::Error).empty());
    EXPECT_EQ(printers_->Printer()->outputFileName().toStdString(), chosen);
    EXPECT_EQ(PdfPageCount(chosen), 1);
}

TEST_F(PrintCommandTest, NotesPastThePageTopAreToldBeforeTheyArePrintedCutOff)
{
    // A note of the first stave written so high that its head stands above
    // the page: the page would be printed without it. The print says so and
    // asks first; No prints nothing, Yes (Enter) prints the page.
    Score& score = window_->EditedScore();
    const TStave& stave = score.Stave(1);
    int note = 0;
    // Objects are numbered from 1, so 0 can stand for none found and also keeps the loop going.
    // Rests are passed over, as they are notes without a head to lose.
    for (int i = 1; i <= stave.nobj && !note; ++i)
        if (stave.objects[i].typ == otNote && !stave.objects[i].note.rest)
            note = i;
    ASSERT_NE(note, 0);
    score.Stave(1).objects[note].y = -30;
    SetPrintDialogRunner([](QPrinter&, int, TPrintChoices&) { return true; });
    // The question lists the count for each page concerned; here a single note was moved, to 30
    // above the page's top edge.
    const std::string question = "Notes stand above the top or below the bottom of the page, where they are neither "
                                 "shown nor printed (they still play):\npage 1: 1 note\n\nMove their staves down or "
                                 "up to make room for them.\n\nPrint anyway?";
    struct Case {
        int answer;
        bool printed;
    };
    // No comes first and must leave no file. The PDF is removed before each answer, and passing an
    // error code keeps a missing file from being an exception.
    for (const Case& c : {Case{mrNo, false}, Case{mrYes, true}}) {
        SCOPED_TRACE(c.printed);
        std::error_code ec;
        fs::remove(pdf_, ec);
        boxes_.clear();
        boxes_.Answer(c.answer);
        acPrintExecute(window_->Context(), window_->PageImage());
        EXPECT_EQ(boxes_.texts(MessageKind::Question), std::vector<std::string>{question});
        EXPECT_EQ(fs::exists(pdf_), c.printed);
    }
}

TEST_F(PrintCommandTest, CancelledDialogOrNoPrinterPrintsNothing)
{
    SetPrintDialogRunner([](QPrinter&, int, TPrintChoices&) { return false; });
    acPrintExecute(window_->Context(), window_->PageImage());
    EXPECT_FALSE(fs::exists(pdf_));
    EXPECT_TRUE(boxes_.messages().empty());

    // The dialog function still answers with a cancel, which gave no message above. The error must
    // therefore come from the missing printer and not from the dialog.
    SetPrintingPrinters(nullptr, nullptr);
    acPrintExecute(window_->Context(), window_->PageImage());
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              std::vector<std::string>{"There is no printer driver defined on this computer.\n\nUnable to print."});
}

TEST_F(PrintCommandTest, PreviewShowsThePageAloneAndGoesBackToTheScore)
{
    EditSession& session = window_->Session();
    // One page: page 1 alone, centred, both navigation buttons off.
    acPreviewExecute(window_->Context());
    EXPECT_EQ(session.EditMode, emPreview);
    QWidget* preview = PreviewPanel(*window_);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    const TPreviewPages shown = ShownPreviewPages(*window_);
    EXPECT_FALSE(shown.twoPages);
    EXPECT_EQ(shown.label, "Page 1");
    // Looks a widget up by its object name and gives null when there is none, so renaming one of
    // the preview's widgets breaks these tests.
    auto child = [&](const char* name) { return preview->findChild<QWidget*>(name); };
    ASSERT_NE(child("previewimageleft"), nullptr);
    EXPECT_TRUE(child("previewimageleft")->isVisible());
    EXPECT_FALSE(child("previewimageright")->isVisible());
    EXPECT_FALSE(child("sbprevious")->isEnabled());
    EXPECT_FALSE(child("sbNext")->isEnabled());
    const QRect left = child("previewimageleft")->geometry();
    EXPECT_NEAR(left.center().x(), preview->width() / 2, 2);

    acPreviewExecute(window_->Context());
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(preview->isVisible());
    // A widget inside a hidden window reports itself as not visible, so the main image is required
    // only when the window itself is shown.
    EXPECT_TRUE(window_->Pointer()->MainImage()->isVisible() || !window_->isVisible());
}

// The preview shows the page as it prints. With the page numbers at the
// foot on the right and a footer text, the number stands where the print
// puts it: at the foot of the printed area, below the footer's words.
TEST_F(PrintCommandTest, PreviewShowsThePageAsItPrints)
{
    delete window_.data();
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 1);
        score.PageLayout.footerMargin = 0.6;
        score.ScoreSettings.withpn = true;
        score.ScoreSettings.pnpos = 5;     // bottom right
        score.ScoreSettings.pnstyle = 5;   // "Page 1 of 1"
        score.ScoreSettings.pnpg1 = true;
        score.FontTable[1] = TFont{"Arial", 12, 0, 1};
        TScoreObject& footer = small_score::Append(score, 0, otFootertext, 20);
        footer.y = 6;
        footer.piece.text = "Footnote";
        footer.piece.font = 1;
        footer.piece.tatt = 1;
        ASSERT_TRUE(small_score::Write(score, session, file_));
    }
    window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }) && window_);
    QtTextMetrics metrics;
    SetTextMetrics(&metrics);
    Score& score = window_->EditedScore();
    const TPageRecord& pl = score.PageLayout;

    // Where the ink of the footer's words (the left half of the printed
    // area) and of the page number (its right quarter) starts and ends,
    // as parts of the printed area's height, below its top. The picture
    // covers the area between the rows top and bottom, the columns left
    // and right.
    struct Ink {
        // The starting values lie outside the possible 0 to 1, so the first dark pixel replaces
        // them. A bottom still at -1 means that no ink was found, which the checks on wordsBottom
        // and numberBottom use.
        double wordsTop = 2, wordsBottom = -1, numberTop = 2, numberBottom = -1;
    };
    // Scans the given area and sorts dark pixels by column into words and number. In an area 1000
    // wide, columns below 500 belong to the words and those above 750 to the number; ink between
    // is ignored. Heights are fractions, so pictures of different scale can be compared.
    const auto inkOf = [](const QImage& picture, int left, int top, int right, int bottom) {
        Ink ink;
        const double h = bottom - top;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const QRgb pixel = picture.pixel(x, y);
                // A pixel is ink only if all three channels are dark. Pure red has 255 in one of
                // them and is passed over like paper, which keeps the preview's margin lines out
                // of the measurement.
                if (std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 128)
                    continue;   // paper, or the red margin lines
                const double at = (y - top) / h;
                if (at < 0.8)
                    continue;   // the music
                if (x < left + (right - left) / 2) {
                    ink.wordsTop = std::min(ink.wordsTop, at);
                    ink.wordsBottom = std::max(ink.wordsBottom, at);
                } else if (x > right - (right - left) / 4) {
                    ink.numberTop = std::min(ink.numberTop, at);
                    ink.numberBottom = std::max(ink.numberBottom, at);
                }
            }
        return ink;
    };

    // No print run takes place here to set up the target, so the test picks the print image and
    // gives it the page's size as a one-bit picture before drawing on it.
    PrintToBitmap = 0;
    window_->PageImage().PrintImage() = QImage(PrintImageSize(score), QImage::Format_Mono);
    DrawPrintPage(score, window_->PageImage(), 1);
    const QImage printed = window_->PageImage().PrintImage().convertToFormat(QImage::Format_RGB32);
    const Ink print = inkOf(printed, 0, 0, printed.width(), printed.height());
    ASSERT_GE(print.wordsBottom, 0.0) << "the footer is printed";
    ASSERT_GE(print.numberBottom, 0.0) << "the page number is printed";
    EXPECT_GT(print.numberTop, print.wordsBottom) << "printed, the number stands below the words";

    acPreviewExecute(window_->Context());
    ASSERT_EQ(window_->Session().EditMode, emPreview);
    // The preview's miniature of the page, drawn large enough to measure.
    const double previewScale = PreviewPixelsPerInch;
    // The preview's scale is a shared variable, raised for this drawing and put back below. At 60
    // pixels an inch, the footer margin of 0.6 inch is 36 pixels high.
    PreviewPixelsPerInch = 60;
    QImage shown(int(pl.width * PreviewPixelsPerInch), int(pl.height * PreviewPixelsPerInch), QImage::Format_RGB32);
    DrawPagePreview(score, settings_, 1, shown, false, true);
    const auto at = [](double inches) { return int(RoundHalfEven(inches * PreviewPixelsPerInch)); };
    // The miniature shows the whole sheet, while the print image covers only the area inside the
    // margins. Cutting the margins off here makes the two sets of fractions refer to the same
    // area.
    const Ink preview = inkOf(shown, at(pl.leftMargin), at(pl.topMargin), shown.width() - at(pl.rightMargin),
                              shown.height() - at(pl.bottomMargin));
    PreviewPixelsPerInch = previewScale;
    ASSERT_GE(preview.wordsBottom, 0.0) << "the footer is shown";
    ASSERT_GE(preview.numberBottom, 0.0) << "the page number is shown";
    EXPECT_GT(preview.numberTop, preview.wordsBottom) << "in the preview, the number stands below the words too";
    // The ink must begin at the same height in both, within one hundredth of the printed area.
    for (auto [a, b, what] : {std::tuple{print.wordsTop, preview.wordsTop, "words"},
                              std::tuple{print.numberTop, preview.numberTop, "number"}})
        EXPECT_NEAR(a, b, 0.01) << what;
    acPreviewExecute(window_->Context());
    SetTextMetrics(nullptr);
}

TEST_F(PrintCommandTest, PreviewPairsMoveByTwoPages)
{
    delete window_.data();
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 12);
        ASSERT_TRUE(small_score::Write(score, session, file_));
    }
    window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }) && window_);
    const EditSession& session = window_->Session();
    // The pairs need at least three pages, so that there is a pair 2 and 3 to move to. The longer
    // score is built for that and opened in place of the fixture's.
    ASSERT_GE(window_->EditedScore().PageCount, 3);
    window_->Session().SetCurrentPage(1);
    FrameSettings& settings = window_->ChangeSettings();

    acPreviewExecute(window_->Context());
    ASSERT_EQ(session.EditMode, emPreview);
    QWidget* preview = PreviewPanel(*window_);
    ASSERT_NE(preview, nullptr);
    auto child = [&](const char* name) { return preview->findChild<QWidget*>(name); };
    auto label = [&](const char* name) { return preview->findChild<QLabel*>(name)->text().toStdString(); };
    // Page 1 stands alone on the right.
    EXPECT_FALSE(child("previewimageleft")->isVisible());
    EXPECT_TRUE(child("previewimageright")->isVisible());
    EXPECT_EQ(label("labPageNums"), "Page 1");
    EXPECT_FALSE(child("sbprevious")->isEnabled());

    QTest::mouseClick(child("sbNext"), Qt::LeftButton);
    EXPECT_EQ(ShownPreviewPages(*window_).first, 2);
    EXPECT_EQ(label("labPageNums"), "Pages 2 - 3");
    EXPECT_TRUE(child("previewimageleft")->isVisible());
    EXPECT_TRUE(child("sbprevious")->isEnabled());
    QTest::mouseClick(child("sbprevious"), Qt::LeftButton);
    // A first page of 0 stands for the empty place to the left of page 1, so moving back from the
    // pair 2 and 3 arrives there.
    EXPECT_EQ(ShownPreviewPages(*window_).first, 0);

    // Bare outline: the setting follows, and the hint says how to go back.
    static_cast<QCheckBox*>(child("cbbareoutline"))->setChecked(false);
    // The box was cleared just before, so the first click ticks it and turns the details off; the
    // second brings them back and empties the hint.
    QTest::mouseClick(child("cbbareoutline"), Qt::LeftButton);
    EXPECT_FALSE(settings.PreviewDetails);
    EXPECT_EQ(label("labHint"), "Press details to see all the objects");
    QTest::mouseClick(child("cbbareoutline"), Qt::LeftButton);
    EXPECT_TRUE(settings.PreviewDetails);
    EXPECT_EQ(label("labHint"), "");

    QTest::mouseClick(child("bbCancel"), Qt::LeftButton);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(preview->isVisible());
}

// ---------------------------------------------------------------------------
// Printing a score loaded without its first page painted

fs::path TestData(const std::string& name)
{
    // The test data is found from the resource folder: its parent folder is taken as the root that
    // also holds tests/data.
    return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / name;
}

// The PDF of every page of a score file, loaded in a score window that
// paints its first page or leaves the page image unpainted, as a print
// from the command line loads it.
std::string PrintedFromWindow(FrameSettings& settings, const fs::path& file, TMDIChild::FirstPage firstPage,
                              const std::string& pdf)
{
    // Gives back the bytes of the PDF, or a few plain words naming the step that failed. Callers
    // tell the two apart by the length or by the beginning of the result, and can show the words
    // in their message.
    RecordingMessageBoxes boxes;
    auto window = std::make_unique<TMDIChild>(settings);
    window->SetFileName(file.string());
    if (!window->LoadScore(firstPage))
        return "not loaded";
    QtPrinterDriver printers;
    if (!printers.SelectPrinter(QtPrinterDriver::PdfPrinterName()))
        return "no printer";
    printers.Printer()->setOutputFileName(QString::fromStdString(pdf));
    const Score& loaded = window->EditedScore();
    // The printer takes the score's own page size in inches. ExactMatch keeps Qt from replacing it
    // with a standard size that is merely close.
    printers.SetPageSize(QPageSize(QSizeF(loaded.PageLayout.width, loaded.PageLayout.height), QPageSize::Inch, QString(),
                                   QPageSize::ExactMatch));
    Tpagedata metrics(printers, settings);
    // The metrics are local to this function, so the shared pointer is given them just for the run
    // and is set back before they are destroyed.
    Tpagedata* previous = PrinterMetrics;
    PrinterMetrics = &metrics;
    metrics.SetLandscape(loaded.PageLayout.landscape ? 1 : 0);
    const PrintOutcome outcome = PrintScore(window->EditedScore(), window->PageImage(), *printers.Printer(), metrics,
                                            PlanPrintRun(TPrintChoices{}, loaded.PageCount, 1, false, settings),
                                            file.filename().string());
    PrinterMetrics = previous;
    window.reset();
    if (outcome != PrintOutcome::Printed)
        return "not printed";
    std::ifstream in(pdf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The print run draws every page itself: the screen's first page, painted
// or not, leaves no trace in the PDF.
TEST(PrintUnpaintedTest, AScoreLoadedWithoutItsFirstPagePaintedPrintsTheSameBytes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InstallStaveDrawers();
    InstallNoteDrawers();
    FrameSettings settings;
    for (const char* score : {"notation.scv", "engraving.scv", "texts.scv", "two_pages.scv", "regression/curves.scv",
                              "regression/score_texts.scv", "regression/lines_hairpins.scv"}) {
        const std::string painted = PrintedFromWindow(settings, TestData(score), TMDIChild::FirstPage::Painted,
                                                      folder.filePath("painted.pdf").toStdString());
        const std::string unpainted = PrintedFromWindow(settings, TestData(score), TMDIChild::FirstPage::Unpainted,
                                                        folder.filePath("unpainted.pdf").toStdString());
        // The failure words are far shorter than 1000 bytes. Without this check, two loads that
        // failed alike would compare equal and pass.
        ASSERT_GT(painted.size(), 1000u) << score << ": " << painted.substr(0, 40);
        EXPECT_TRUE(painted == unpainted) << score;
    }
}

// A score whose file gives no page size, and each template the program
// ships, print: the page is the default page, which stands in too where
// no settings were read.
TEST(PrintUnpaintedTest, AScoreWithoutItsPageSizeAndEveryShippedTemplatePrint)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InstallStaveDrawers();
    InstallNoteDrawers();
    FrameSettings settings;
    std::ifstream in(TestData("notation.scv"));
    std::string text(std::istreambuf_iterator<char>(in), {});
    const std::size_t page = text.find("width 8270;");
    ASSERT_NE(page, std::string::npos);
    // Removes the text from the page width to the end of its line and leaves the line break, so
    // the rest of the file still reads as before.
    text.erase(page, text.find('\n', page) - page);
    const fs::path withoutPage = folder.filePath("without page.scv").toStdString();
    std::ofstream(withoutPage) << text;

    std::vector<fs::path> files = {withoutPage};
    for (const auto& entry : fs::directory_iterator(fs::path(platform::ResourceFolder()) / "TEMPLATE"))
        files.push_back(entry.path());
    // One score without its page size and six templates. Adding a template to the folder, or
    // removing one, means changing this number.
    ASSERT_EQ(files.size(), 7u);
    for (const fs::path& file : files) {
        const std::string pdf =
            PrintedFromWindow(settings, file, TMDIChild::FirstPage::Unpainted, folder.filePath("printed.pdf").toStdString());
        // A PDF begins with this mark, so a failure word in its place is noticed and shown in the
        // message.
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u) << file << ": " << pdf.substr(0, 40);
    }
}

// ---------------------------------------------------------------------------
// Preview pages

TEST(PrintPreviewTest, PairsAreEvenOnTheLeftAndMoveByTwo)
{
    // Page 3 is odd and stands on the right, so its pair starts at 2. The number kept as first is
    // that of the left page, and moving by pairs changes it by 2.
    TPreviewPages p = PreviewPagesFor(3, 5);
    EXPECT_TRUE(p.twoPages);
    EXPECT_EQ(p.first, 2);
    EXPECT_TRUE(p.leftShown && p.rightShown);
    EXPECT_TRUE(p.previousEnabled && p.nextEnabled);
    EXPECT_EQ(p.label, "Pages 2 - 3");

    p = MovePreviewPages(p, 2, 5);
    EXPECT_EQ(p.first, 4);
    EXPECT_EQ(p.label, "Pages 4 - 5");
    EXPECT_FALSE(p.nextEnabled);
    EXPECT_EQ(MovePreviewPages(p, 2, 5).first, 4);   // no further

    // Two steps back lead from 4 over 2 to 0. There the left side is empty and page 1 stands on
    // the right, and a further step back changes nothing.
    p = MovePreviewPages(MovePreviewPages(p, -2, 5), -2, 5);
    EXPECT_EQ(p.first, 0);
    EXPECT_FALSE(p.leftShown);
    EXPECT_TRUE(p.rightShown);
    EXPECT_EQ(p.label, "Page 1");
    EXPECT_FALSE(p.previousEnabled);
    EXPECT_TRUE(p.nextEnabled);
    EXPECT_EQ(MovePreviewPages(p, -2, 5).first, 0);

    // An even page count ends with its last page alone on the left.
    p = PreviewPagesFor(4, 4);
    EXPECT_EQ(p.first, 4);
    EXPECT_TRUE(p.leftShown);
    EXPECT_FALSE(p.rightShown);
    EXPECT_FALSE(p.nextEnabled);
    EXPECT_EQ(p.label, "Page 4");

    // One page: alone, going nowhere.
    p = PreviewPagesFor(1, 1);
    // With a single page there are no pairs: first is 1 and not 0, the page takes the left place,
    // and a move leaves it where it is.
    EXPECT_FALSE(p.twoPages);
    EXPECT_TRUE(p.leftShown);
    EXPECT_FALSE(p.rightShown);
    EXPECT_FALSE(p.previousEnabled || p.nextEnabled);
    EXPECT_EQ(p.label, "Page 1");
    EXPECT_EQ(MovePreviewPages(p, 2, 1).first, 1);
}

TEST(PrintPreviewTest, ScaleFitsTheAreaAndMarginsAreRed)
{
    // The smaller of two scales wins. Two pages side by side are 17 inches wide, and 880 / 17 =
    // 51.8 is less than 720 / 11 = 65.5, so the width decides; for one page, 880 / 8.5 = 103.5
    // leaves the height to decide.
    EXPECT_NEAR(PreviewScaleFor(1000, 800, 8.5, 11, true), 880.0 / 17, 1e-9);
    EXPECT_NEAR(PreviewScaleFor(1000, 800, 8.5, 11, false), 720.0 / 11, 1e-9);

    Score score;
    score.PageLayout.width = 10;
    score.PageLayout.height = 12;
    score.PageLayout.leftMargin = 1;
    score.PageLayout.rightMargin = 0.5;
    score.PageLayout.topMargin = score.PageLayout.bottomMargin = 1;
    score.PageLayout.gutter = 0.5;
    score.PageLayout.headerMargin = 0.5;
    QImage image(100, 120, QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0);
    // At 10 pixels an inch the page is 100 by 120 pixels. The gutter of 0.5 inch adds to the
    // margin on its side: on the right, the lines stand at 10 and 100 - 5 - 5 = 90; on the left,
    // at 10 + 5 = 15 and 95.
    for (bool gutterRight : {true, false}) {
        image.fill(Qt::white);
        DrawPreviewMargins(score, image, 10, gutterRight, false);
        const int leftX = gutterRight ? 10 : 15;
        const int rightX = gutterRight ? 90 : 95;
        EXPECT_EQ(image.pixel(leftX, 50), red) << gutterRight;
        EXPECT_EQ(image.pixel(rightX, 50), red) << gutterRight;
        EXPECT_EQ(image.pixel(50, 10), red);
        EXPECT_EQ(image.pixel(50, 110), red);
        EXPECT_EQ(image.pixel(50, 15), red);   // the header line
        // The header line stands 0.5 inch below the top margin, at row 15, and ends at the margin
        // line: two pixels further left the paper is still white.
        EXPECT_EQ(image.pixel(leftX - 2, 15), qRgb(255, 255, 255));
        // The image is not cleared in between, so white at these places shows that the second call
        // painted over the red lines of the first.
        DrawPreviewMargins(score, image, 10, gutterRight, true);
        EXPECT_EQ(image.pixel(leftX, 50), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(50, 15), qRgb(255, 255, 255));
    }
}

} // namespace
