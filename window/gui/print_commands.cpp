/*
 * Prints a score page by page, either to a printer or to a PDF file the program writes itself.
 * acPrintExecute settles the printer and the user's choices, PlanPrintRun turns those choices into
 * a page range and a way of making copies, and PrintScore draws each page into an off-screen image
 * and places it on a sheet. The run shares its state through the images and progress pointer in
 * pages, a few drawing globals and the mode emPrinting, which RunEnd undoes on every way out.
 * Runners, printers and metrics handed in through the Set functions take the place of the Qt
 * dialogs and the window's own printer.
 */
#include "window/gui/print_commands.h"

#include "files/gui/qt_file_chooser.h"
#include "layout/stave_geometry.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/selection_building.h"
#include "model/services.h"
#include "model/tidy.h"
#include "model/utilities.h"
#include "platform/files.h"
#include "platform/gui_hooks.h"
#include "render/gui/banded_print.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_lines.h"
#include "render/gui/file_name_text.h"
#include "render/gui/page_printing.h"
#include "render/gui/page_image.h"
#include "render/gui/pdf_sheet.h"
#include "render/gui/primitives.h"
#include "render/gui/printer_metrics.h"
#include "window/file_commands.h"
#include "window/gui/command_context.h"
#include "window/gui/print_preview.h"
#include "window/gui/score_commands.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

namespace {
namespace print_detail {

// 1014
const char* const NoPrinterText = "There is no printer driver defined on this computer.\n\nUnable to print.";
// 938
const char* const NoMemoryText =
    "Insufficient memory or resources for this page to be shown - cannot complete operation.\n\n"
    "I suggest you close down other running programs and try again. Failing that you could reboot the "
    "computer. If that fails then reduce your screen resolution.";
// 1009
const char* const AbortedText = "Printing aborted.";
// 204, 2041, 200, 201
const char* const PrintingText = "Printing";
const char* const PrintingCopyText = "Printing copy %d of %d";
const char* const PreparingPageText = "Preparing page %d of %d.";
const char* const PrintingPageText = "Printing page %d of %d.";
const char* const StartFailedText = "The printer \"%s\" could not start the document.\n\nNothing was printed.";
// Takes the file, its folder and the system's error text, in that order.
const char* const FileStartFailedText =
    "The PDF file \"%s\" cannot be written in the folder %s: %s.\n\nNothing was printed.";
const char* const WriteFailedText = "The PDF file \"%s\" could not be written.\n\n%s";
const char* const FileRefusedText = "The PDF file \"%s\" could not be written.\n\n%s.\n\nNothing was printed.";

// While a runner is empty the commands open the Qt dialogs instead.
PrintDialogRunner g_dialogRunner;
PrintSetupRunner g_setupRunner;
QtPrinterDriver* g_printers = nullptr;
Tpagedata* g_metrics = nullptr;
std::function<void(int)> g_pageObserver;

// Fills in a text with two page or copy numbers. A result longer than the buffer is cut off, not
// overrun.
std::string Format(const char* format, int a, int b)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Replaces image only once the new one exists: for a size of zero or less, a null image or a
// failed allocation it answers false and leaves image as it was.
bool MakeImage(QImage& image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    try {
        // One bit a pixel: black and white is all a printed page holds.
        QImage fresh = OneBitPrintImage(width, height);
        if (fresh.isNull())
            return false;
        image = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::string ImageSizeText(const char* what, const QImage& image)
{
    return std::string(what) + " " + std::to_string(image.width()) + " x " + std::to_string(image.height());
}

// Whatever way a run ends: lines in the image again, the
// document closed, the cursor back and music mode.
class RunEnd {
public:
    // Holds references only, so pages and painter must outlive it.
    RunEnd(TPageImage& pages, QPainter& painter) : pages_(pages), painter_(painter) {}
    ~RunEnd()
    {
        SlantedLinesInImage = 1;
        PageLinesInImage = 0;
        // The progress box belongs to PrintScore's copy loop and is gone by the time this runs, so
        // no pointer to it may stay behind in pages.
        pages_.printProgress = nullptr;
        // The painter is inactive here when nothing was sent, when it could not begin, or when
        // PrintScore closed it itself to learn whether the PDF was written.
        if (painter_.isActive())
            painter_.end();
        if (cursorSet_)
            QApplication::restoreOverrideCursor();
        // Runs for early failures too, so after PrintScore the mode is music whatever it was
        // before.
        pages_.Window().SetMode(emMusic);
    }
    void WaitCursor()
    {
        // Override cursors are stacked, so one is pushed at most once and popped once. Without a
        // QApplication there is no cursor to set.
        if (!cursorSet_ && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            cursorSet_ = true;
        }
    }
    void NormalCursor()
    {
        if (cursorSet_)
            QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }

private:
    TPageImage& pages_;
    QPainter& painter_;
    bool cursorSet_ = false;
};

// Refreshes of the page metrics leave the printer object alone while it
// lives (PrinterResets would replace it).
class KeepPrinter {
public:
    // Remembers the setting and clears it; the destructor puts the remembered value back, so the
    // object must live as long as the printer has to be kept.
    explicit KeepPrinter(FrameSettings& settings) : settings_(settings), saved_(settings.PrinterResets)
    {
        settings_.PrinterResets = 0;
    }
    ~KeepPrinter() { settings_.PrinterResets = saved_; }
    KeepPrinter(const KeepPrinter&) = delete;
    KeepPrinter& operator=(const KeepPrinter&) = delete;

private:
    FrameSettings& settings_;
    std::uint8_t saved_;
};

// A printer driver set through SetPrintingPrinters comes first, then the one of the top-level
// window if that is a PrintingHost. Null means there is none, and callers must test for it.
QtPrinterDriver* PrintersFor(QWidget& window)
{
    if (g_printers)
        return g_printers;
    if (auto* host = dynamic_cast<PrintingHost*>(window.window()))
        return &host->Printers();
    return nullptr;
}

// Looked up separately from the printers, so setting only one of the two leaves the other to the
// window. The last resort is the global PrinterMetrics.
Tpagedata* MetricsFor(QWidget& window)
{
    if (g_metrics)
        return g_metrics;
    if (auto* host = dynamic_cast<PrintingHost*>(window.window()))
        return &host->PageMetrics();
    return PrinterMetrics;
}

// The file a print to PDF proposes: the score's name with ".pdf" beside
// the score; for an unnamed score "print.pdf" where file dialogs usually
// open. The printer keeps the last file it was given, which may be
// another score's.
void ProposePdfFile(QPrinter& printer, const std::string& scoreFileName)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return;
    const std::string folder = NamedScoreFolder(scoreFileName);
    if (folder.empty()) {
        printer.setOutputFileName(UsualFileFolder() + "/print.pdf");
        return;
    }
    // Only the last extension is dropped: "a.b.c" proposes "a.b.pdf".
    const std::filesystem::path stem = std::filesystem::path(scoreFileName).stem();
    printer.setOutputFileName(FileNameText((std::filesystem::path(folder) / stem).string() + ".pdf"));
}

// Shows the dialog and reads the answer back from the printer, where Qt stores it. On cancel it
// returns false with choices untouched, though the printer's copy settings have been reset.
bool RunQtPrintDialog(QWidget& window, QPrinter& printer, int pageCount, TPrintChoices& choices)
{
    QPrintDialog dialog(&printer, &window);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize);
    // A score without pages still gets the valid range 1 to 1.
    dialog.setMinMax(1, std::max(pageCount, 1));
    dialog.setFromTo(1, std::max(pageCount, 1));
    // PrintScore leaves its own copy count and collation on the printer, so both are set again
    // before the dialog shows them.
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        choices.range = TPrintChoices::Range::Pages;
        choices.from = printer.fromPage();
        choices.to = printer.toPage();
        break;
    case QPrinter::Selection:
    // Both answers mean the current page alone; PlanPrintRun takes its number from currentPage.
    case QPrinter::CurrentPage:
        choices.range = TPrintChoices::Range::Selection;
        break;
    default:
        choices.range = TPrintChoices::Range::All;
        break;
    }
    choices.copies = std::max(1, printer.copyCount());
    choices.collate = printer.collateCopies();
    return true;
}

} // namespace print_detail
} // namespace

// ---------------------------------------------------------------------------
// The plan

TPrintPlan PlanPrintRun(const TPrintChoices& choices, int pageCount, int currentPage, bool driverMakesCopies,
                        const ProgramOptions& options)
{
    // The copies are made in one of three ways. For 3 copies of pages 2 to 5: collated, the whole
    // range is drawn three times (collatedCopies); uncollated, the driver is asked for three
    // (driverCopies), or else each page is drawn once and sent three times (pageRepeats). Only one
    // of these receives the count, as they would multiply each other.
    TPrintPlan plan;
    switch (choices.range) {
    case TPrintChoices::Range::All:
        plan.first = 1;
        plan.last = pageCount;
        break;
    case TPrintChoices::Range::Selection:
        // The inner max keeps the upper bound from falling below 1, which std::clamp requires.
        plan.first = plan.last = std::clamp(currentPage, 1, std::max(pageCount, 1));
        break;
    case TPrintChoices::Range::Pages:
        // The ends may come in either order and are cut to the score: 7 to 3 in a score of 5 pages
        // gives 3 to 5. A range wholly past the end, such as 8 to 9 of 5, gives first 8 and last
        // 5, which holds no page.
        plan.first = std::max(1, std::min(choices.from, choices.to));
        plan.last = std::min(pageCount, std::max(choices.from, choices.to));
        break;
    }
    // The current-page case yields 1 to 1 even for an empty score; this empties it.
    if (pageCount < 1)
        plan.last = 0;
    const int copies = std::max(1, choices.copies);
    // Needs the final page range, so it follows the switch. With one page or one copy the order of
    // sheets is the same either way, and the cheaper uncollated ways serve.
    plan.collated = choices.collate && plan.PageCount() > 1 && copies > 1;
    // Collated copies never go to the driver, because PrintScore switches the printer's own
    // collation off. Debug option S keeps uncollated copies from the driver as well.
    if (plan.collated)
        plan.collatedCopies = copies;
    else if (driverMakesCopies && !options.DebugOption('S'))
        plan.driverCopies = copies;
    else
        plan.pageRepeats = copies;
    return plan;
}

std::string PageFailureText(int page)
{
    return "Printing error 1\n\nPage " + std::to_string(page) +
           " could not be sent to the printer, so printing has stopped. The pages before it were printed.";
}

// ---------------------------------------------------------------------------
// A print run

namespace {
namespace print_detail {

// Why the printer could not start the document: for a file printer, why
// its folder cannot be written to, where the system says so, else why the
// PDF file itself was refused (a link or a file another user left, a file
// marked read-only).
std::string StartFailureText(const QPrinter& printer, const TPdfSheet* sheet)
{
    char text[2048];
    // An empty printer name is taken as printing to a file.
    if (printer.printerName().isEmpty()) {
        const std::string file = FileNameBytes(printer.outputFileName());
        const std::string folder = std::filesystem::path(file).parent_path().string();
        const int error = platform::FolderWriteError(folder);
        if (error != 0) {
            std::snprintf(text, sizeof text, FileStartFailedText, file.c_str(), folder.c_str(),
                          std::strerror(error));
            return text;
        }
        if (sheet && sheet->Failed()) {
            std::snprintf(text, sizeof text, FileRefusedText, file.c_str(), sheet->Error().c_str());
            return text;
        }
        // Neither the folder nor the sheet gave a reason, so the general text is used with the
        // file in the printer's place.
        std::snprintf(text, sizeof text, StartFailedText, file.c_str());
        return text;
    }
    std::snprintf(text, sizeof text, StartFailedText, printer.printerName().toStdString().c_str());
    return text;
}

} // namespace print_detail
} // namespace

// Draws and sends the pages of plan, which should hold at least one. Failures and cancelling are
// reported to the user here, so callers need not show the outcome. Failed and Cancelled can come
// after some sheets have already gone out.
PrintOutcome PrintScore(Score& score, TPageImage& pages, QPrinter& printer,
                        Tpagedata& metrics, const TPrintPlan& plan, const std::string& title)
{
    using namespace print_detail;
    // Debug option X draws every page but starts no document and sends nothing; the run can still
    // end as Printed.
    const bool send = !pages.Settings().DebugOption('X');
    int rx = 0;
    int ry = 0;
    metrics.GetResolution(rx, ry);
    const PrinterPageMeasures& sheet = metrics.Metrics();
    // Only the driver's share of the copies is passed on; collated copies and repeats are made by
    // the loops below.
    printer.setCopyCount(plan.driverCopies);
    printer.setCollateCopies(false);

    // Printing to a PDF file, the program writes the file itself; the
    // sheets outlive the painter, which the run's end closes.
    std::unique_ptr<TPdfSheet> pdfSheet;
    QPainter painter;
    // Declared after the painter so that it is destroyed first, while the painter and the PDF
    // sheet still exist to be closed.
    RunEnd end(pages, painter);
    if (send) {
        printer.setDocName(QString::fromStdString("VU6:" + title));
        // The painter's origin is put at the printable area's corner, as a
        // printer's device context has it.
        printer.setFullPage(true);
        pdfSheet = PdfSheetFor(printer, QSize(sheet.paperWidth, sheet.paperHeight));
        QPaintDevice* device = pdfSheet ? static_cast<QPaintDevice*>(pdfSheet.get()) : &printer;
        // A PDF file that cannot be written is found before a painter is
        // begun on it: the message is the program's own.
        if ((pdfSheet && !pdfSheet->Start()) || !painter.begin(device)) {
            ErrorBox(StartFailureText(printer, pdfSheet.get()));
            return PrintOutcome::Failed;
        }
        painter.translate(sheet.offsetX, sheet.offsetY);
    }

    // The print target, made afresh from the setting for every run; the
    // other one is not needed.
    PrintToBitmap = pages.Settings().DIBPrinting ? 1 : 0;
    // Both are references into pages, so the assignments below replace the images that pages
    // holds.
    QImage& target = PrintToBitmap ? pages.PrintBitmapImage() : pages.PrintImage();
    QImage& unused = PrintToBitmap ? pages.PrintImage() : pages.PrintBitmapImage();
    const TPageRecord& page = score.PageLayout;
    const double usableWidth = UsableWidthInches(page);
    const double usableHeight = PrintedHeightInches(page);
    if (pages.Settings().DebugOption('P'))
        ShowPlainMessage(ImageSizeText("Print image was", target));
    // Lets go of the images of an earlier run before the new one is allocated, so that memory need
    // not hold two full pages at once.
    target = QImage(100, 100, QImage::Format_RGB32);
    unused = QImage(100, 100, QImage::Format_RGB32);
    const QSize size = PrintImageSize(score);
    // The document has already been started here, so this return, like those after it, relies on
    // end to close it.
    if (size.isEmpty()) {
        ErrorBox(PageWithoutRoomText);
        return PrintOutcome::Failed;
    }
    if (!MakeImage(target, size.width(), size.height())) {
        if (pages.Settings().DebugOption('P'))
            ShowPlainMessage("The print image could not be made");
        ErrorBox(NoMemoryText);
        return PrintOutcome::NoMemory;
    }
    if (pages.Settings().DebugOption('P'))
        ShowPlainMessage(ImageSizeText("Print image is", target));

    TPrinterCanvas canvas;
    canvas.painter = &painter;
    // What is left of the paper inside its unprintable edges: a width of 2480 with an offset of 50
    // and a right margin of 60 leaves 2370.
    canvas.printableArea = QSize(sheet.paperWidth - sheet.offsetX - sheet.rightMargin,
                                 sheet.paperHeight - sheet.offsetY - sheet.bottomMargin);
    canvas.tileSize = ScreenTileSize();
    // Null when the run goes to a real printer.
    canvas.pdfSheet = pdfSheet.get();
    TPrintPlacement placement;
    placement.dpiX = rx;
    placement.dpiY = ry;
    placement.offsetX = sheet.offsetX;
    placement.offsetY = sheet.offsetY;
    placement.page = page;
    // The size of the page bitmap, not of the print target made above.
    placement.imageWidth = pages.PageBitmap().width();
    placement.imageHeight = pages.PageBitmap().height();
    // The size on paper in printer dots: 7.5 inches at 600 dpi make 4500. The page is fitted to
    // this rectangle whatever the pixel size of the print image.
    const int targetWidth = int(RoundHalfEven(usableWidth * rx));
    const int targetHeight = int(RoundHalfEven(usableHeight * ry));

    const int rangeLength = plan.PageCount();
    // Lives outside the copy loop, so that the first page of a second collated copy also starts a
    // new sheet.
    bool sheetSent = false;
    // The target holds one page at a time, so each collated copy has to draw the whole range
    // again.
    for (int copy = 1; copy <= plan.collatedCopies; ++copy) {
        // Staves are numbered through the score, so the difference plus one counts those in the
        // range: 5 to 12 are 8. Total and count are set for each copy because each has its own
        // progress box.
        pages.printStavesTotal =
            laststaveonpage(score, std::uint16_t(plan.last)) - firststaveonpage(score, std::uint16_t(plan.first)) + 1;
        pages.printStavesDrawn = 0;
        end.WaitCursor();
        MessageBoxes* boxes = GetMessageBoxes();
        const std::string caption =
            plan.collatedCopies == 1 ? PrintingText : Format(PrintingCopyText, copy, plan.collatedCopies);
        // Without message boxes box stays null and the run goes on with no progress display and no
        // way to cancel; hence the tests of box below.
        std::unique_ptr<ProgressBox> box = boxes ? boxes->OpenProgress(ProgressKind::Printing, caption) : nullptr;
        if (box)
            box->EnableCancel(true);
        pages.printProgress = box.get();
        // While this mode lasts, acPrintExecute and PrintOptionsClick return at once, so a second
        // run cannot start inside this one.
        pages.Window().SetMode(emPrinting);

        bool cancelled = false;
        for (int p = plan.first; p <= plan.last && !cancelled; ++p) {
            // Counts within the range, not the score: in a run of pages 4 to 6, page 5 is shown as
            // 2 of 3.
            const int place = p - plan.first + 1;
            if (box)
                box->SetText(Format(PreparingPageText, place, rangeLength));
            DrawPrintPage(score, pages, p);
            // A page whose drawing was cancelled is not sent half drawn.
            if (box && box->Cancelled()) {
                cancelled = true;
                break;
            }
            if (box)
                box->SetText(Format(PrintingPageText, place, rangeLength));

            // The gutter is added only on pages that are not left pages. With a left margin of 0.5
            // and a gutter of 0.25 inches at 600 dpi, x starts at 300 on a left page and at 450 on
            // the others.
            int x = int(RoundHalfEven((IsLeftPage(page, p) ? page.leftMargin : page.gutter + page.leftMargin) * rx));
            int y = int(RoundHalfEven(page.topMargin * ry));
            x -= int(metrics.Measure(3, 2));
            y -= int(metrics.Measure(2, 2));
            if (send) {
                // The picture is made once for all repeats, and before a new
                // sheet is started, so that a page that cannot be made
                // leaves no blank sheet behind.
                TPagePicture picture;
                // Debug option Q sends the page as a single one-bit image and bypasses
                // PrintScorePages.
                const bool plain = pages.Settings().DebugOption('Q');
                const QImage plainImage = plain ? OneBitImage(target) : QImage();
                const bool ready = plain ? !plainImage.isNull() : PreparePagePicture(target, picture, canvas);
                picture.glyphs = &pages.PlacedPrintGlyphs();
                for (int repeat = 1; repeat <= plan.pageRepeats; ++repeat) {
                    PagePrintResult result = ready ? PagePrintResult::Printed : PagePrintResult::NotConverted;
                    if (ready) {
                        // The first page goes onto the sheet that opened with the document; asking
                        // for a new one there would leave a blank sheet in front.
                        if (sheetSent && pdfSheet)
                            pdfSheet->NewPage();
                        else if (sheetSent)
                            printer.newPage();
                        sheetSent = true;
                        if (plain) {
                            painter.setPen(Qt::black);
                            painter.drawImage(QRect(x, y, targetWidth, targetHeight), plainImage);
                        } else {
                            result = PrintScorePages(canvas, picture, x, y, targetWidth, targetHeight, pages.Settings().PrintAlgo2,
                                                         pages.Settings());
                        }
                    }
                    // A failed page ends the whole run, remaining repeats and copies included. A
                    // page that could not be prepared arrives here before any sheet was started
                    // for it.
                    if (result != PagePrintResult::Printed) {
                        box.reset();
                        end.NormalCursor();
                        ErrorBox(PageFailureText(p));
                        return PrintOutcome::Failed;
                    }
                    // Lines and shapes are drawn by the painter and are not part of the prepared
                    // picture, so each repeat draws them again on its own sheet.
                    PrintPageLines(pages.EditedScore(), painter, placement, p);
                    PrintPageShapes(pages.EditedScore(), painter, placement, p);
                }
            }
            // The page's print layouts are not needed again: memory keeps one
            // page's whatever the page count.
            for (int s = 1; s <= score.NStaves; ++s)
                if (StaveAt(score, s) && score.Stave(s).pagen == p)
                    StaveGeometries().Forget(s, LayoutTarget::Print);
            // Called once per page drawn in each copy, not per repeat, and also when nothing is
            // sent.
            if (g_pageObserver)
                g_pageObserver(p);
            // Cancelling while a page was being sent takes effect after it: that page has gone out
            // with all its repeats.
            if (box && box->Cancelled())
                cancelled = true;
        }
        // Cleared before the box is destroyed, as pages holds only a plain pointer to it.
        pages.printProgress = nullptr;
        box.reset();
        end.NormalCursor();
        if (cancelled) {
            if (MessageBoxes* b = GetMessageBoxes())
                b->Show(MessageKind::Warning, "Warning", AbortedText);
            else
                std::fprintf(stderr, "%s\n", AbortedText);
            return PrintOutcome::Cancelled;
        }
    }
    // The PDF file is written as the document closes: a file that cannot
    // be written is no print.
    if (pdfSheet) {
        // The painter has to end before Failed is asked, since the file is written only then.
        // RunEnd then finds it inactive and does not end it again.
        painter.end();
        if (pdfSheet->Failed()) {
            char text[2048];
            std::snprintf(text, sizeof text, WriteFailedText, pdfSheet->Path().c_str(), pdfSheet->Error().c_str());
            ErrorBox(text);
            return PrintOutcome::Failed;
        }
    }
    return PrintOutcome::Printed;
}

// ---------------------------------------------------------------------------
// The commands

void SetPrintDialogRunner(PrintDialogRunner runner) { print_detail::g_dialogRunner = std::move(runner); }
void SetPrintSetupRunner(PrintSetupRunner runner) { print_detail::g_setupRunner = std::move(runner); }
QtPrinterDriver* WindowPrinters(QWidget& window) { return print_detail::PrintersFor(window); }

// The pointers are kept, not owned, so the objects must live until they are replaced. Null hands
// the choice back to the window.
void SetPrintingPrinters(QtPrinterDriver* printers, Tpagedata* metrics)
{
    print_detail::g_printers = printers;
    print_detail::g_metrics = metrics;
}
void SetPrintPageObserver(std::function<void(int page)> observer)
{
    print_detail::g_pageObserver = std::move(observer);
}

void acPrintExecute(const CommandContext& context, TPageImage& pages)
{
    Score& score = context.score;
    const EditSession& session = context.session;
    ScoreView& view = context.view;
    QWidget& window = *view.DialogParent();
    using namespace print_detail;
    // The progress box can let events through during a run, so the command may be called again in
    // the middle of one.
    if (session.EditMode == emPrinting)
        return;
    QtPrinterDriver* printers = PrintersFor(window);
    Tpagedata* metrics = MetricsFor(window);
    if (!printers || !printers->PrinterInstalled() || !metrics) {
        ErrorBox(NoPrinterText);
        return;
    }
    // Reset comes before selection, because a reset makes a new printer object and would lose the
    // selected one. With debug option X the printer is left as it is.
    if (!context.settings.DebugOption('X')) {
        if (context.settings.PrinterResets)
            printers->ResetPrinter();
        if (!context.settings.ChosenPrinter.empty())
            printers->SelectPrinter(QString::fromStdString(context.settings.ChosenPrinter));
    }
    metrics->SetLandscape(score.PageLayout.landscape ? 1 : 0);
    // Fetched only after the reset and the selection; a pointer taken earlier could refer to a
    // printer that has been replaced.
    QPrinter* printer = printers->Printer();
    if (!printer) {
        ErrorBox(NoPrinterText);
        return;
    }

    TPrintChoices choices;
    choices.from = 1;
    choices.to = score.PageCount;
    ProposePdfFile(*printer, score.ScoreFileName);
    const bool chosen = g_dialogRunner ? g_dialogRunner(*printer, score.PageCount, choices)
                                       : RunQtPrintDialog(window, *printer, score.PageCount, choices);
    if (!chosen)
        return;
    // Planned after the dialog, since the user may have changed to a printer that handles copies
    // differently.
    const TPrintPlan plan =
        PlanPrintRun(choices, score.PageCount, context.session.CurrentPage(), printer->supportsMultipleCopies(), context.settings);
    if (plan.PageCount() == 0)
        return;
    // The printer was selected afresh before the dialog; a reset now would
    // make a new printer object and lose what the user chose there.
    KeepPrinter keep(view.ChangeSettings());
    if (!CheckPrinterPage(score, *metrics, context.settings.MeasureUnits))
        return;
    // Notes past the page's top or bottom edge would be cut off unseen.
    const std::string cutOff =
        NotesPastPageEdgesText(NotesPastPageEdges(score, plan.first, plan.last, view.PageImageHeight()));
    // With nothing cut off no question is asked; any answer but Yes gives up the print.
    if (!cutOff.empty() && AskQuestion("Warning", cutOff + "\n\nPrint anyway?", QuestionButtons::YesNo, mrYes) != mrYes)
        return;

    // The window's caption as it shows (the modified mark too), else the
    // file's name.
    std::string title = std::filesystem::path(window.windowTitle().toStdString()).filename().string();
    // Reached when the window has no caption, or one that ends in a slash and so yields no file
    // name.
    if (title.empty())
        title = std::filesystem::path(view.Files()->FileName()).filename().string();
    // The outcome is dropped because PrintScore has already told the user of a failure or a
    // cancelled run.
    PrintScore(score, pages, *printer, *metrics, plan, title);
}

void PrintOptionsClick(const CommandContext& context)
{
    const Score& score = context.score;
    const EditSession& session = context.session;
    ScoreView& view = context.view;
    QWidget& window = *view.DialogParent();
    using namespace print_detail;
    if (session.EditMode == emPrinting)
        return;
    QtPrinterDriver* printers = PrintersFor(window);
    Tpagedata* metrics = MetricsFor(window);
    // Only the printer is essential here; without metrics the dialog still works and the refresh
    // is skipped.
    if (!printers || !printers->Printer()) {
        ErrorBox(NoPrinterText);
        return;
    }
    // Set before the dialog opens, so that it starts from the score's orientation.
    printers->SetOrientation(score.PageLayout.landscape != 0);
    if (g_setupRunner) {
        g_setupRunner(*printers->Printer());
    } else {
        QPageSetupDialog dialog(printers->Printer(), &window);
        dialog.exec();
    }
    KeepPrinter keep(view.ChangeSettings());
    // The paper or printer may have changed, so the page measures are read again, whether or not
    // the dialog was accepted.
    if (metrics)
        metrics->Refresh();
}

// The entries go through the view's Files object and do not call the functions above directly.
void InstallPrintCommands(ScoreCommands& commands)
{
    // Print and Preview follow the mode (music, and preview for Preview),
    // which SetMode decides before the mode changes: a test of the mode
    // that is still current would keep them shut after a print run.
    // Print Setup has no mode of its own and is shut while a page prints.
    auto notPrinting = [](const CommandContext& context) { return context.session.EditMode != emPrinting; };
    commands.Add({"acPrint", "&Print", "Ctrl+P", "&File", [](CommandContext& context) { context.view.Files()->Print(); }, HasFiles, false,
                  "Print the score"});
    // The test is captured by value, because the local lambda is gone by the time the command list
    // calls it.
    commands.Add({"PrintOptions", "Print S&etup...", "", "&File", [](CommandContext& context) { context.view.Files()->PrintSetup(); },
                  [notPrinting](const CommandContext& context) { return HasFiles(context) && notPrinting(context); }, false, "Choose and set up the printer"});
    commands.Add({"acPreview", "Pre&view", "Alt+F5", "&File", [](CommandContext& context) { context.view.Files()->Preview(); }, HasFiles, true,
                  "Preview this page pair"});
}
