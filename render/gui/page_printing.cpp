/*
 * Takes a drawn page bitmap to paper or to a PDF sheet in separate steps. CheckPrinterPage
 * compares the score's page layout with the printer and lets the user decide about mismatches;
 * PreparePagePicture reduces the bitmap to one bit per pixel; PrintScorePages places the result in
 * a target rectangle. The printer canvas selects the form of the picture, a one-bit image for a
 * PDF sheet and a DIB otherwise, so preparing and printing must agree on whether there is a sheet.
 * The conversion limit is shared state that both forms obey.
 */
#include "render/gui/page_printing.h"

#include "layout/page_setup.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/services.h"
#include "model/utilities.h"
#include "render/gui/banded_print.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/pdf_sheet.h"

#include <QPainter>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {
namespace page_printing_detail {

// 985
const char* const PrintAnywayText = "\nDo you wish to print anyway?";

// Counted in pixels, not bytes; zero or less means no limit.
std::int64_t g_conversionLimit = 0;

bool AskToPrintAnyway(const std::string& text)
{
    return AskQuestion("Confirm", text + PrintAnywayText, QuestionButtons::YesNo, mrYes) == mrYes;
}

// The product is taken in 64 bits so that large bitmaps cannot overflow it. A bitmap exactly at
// the limit passes: with a limit of 1000000, 1000 x 1000 is converted and 1001 x 1000 refused.
bool WithinConversionLimit(const QImage& bitmap)
{
    return g_conversionLimit <= 0 || std::int64_t(bitmap.width()) * bitmap.height() <= g_conversionLimit;
}

// The page image as a DIB of one-bit pixels.
bool PageDIB(const QImage& bitmap, DIBBlock& header, DIBBlock& bits)
{
    int width = 0;
    int height = 0;
    if (!WithinConversionLimit(bitmap))
        return false;
    // The limit is tested first, so a refused bitmap costs no conversion.
    const QImage oneBit = OneBitImage(bitmap);
    return !oneBit.isNull() && BitmapToDIB(oneBit, header, bits, width, height);
}

PagePrintResult Banded(const TPrinterCanvas& printer, const DIBBlock& header, const DIBBlock& bits, int x, int y,
                       int width, int height)
{
    TPainterDIBDevice device(*printer.painter, printer.printableArea, printer.tileSize);
    // Nothing on the printable area is no failure: the page lies off the
    // sheet.
    return PrintDIB(device, x, y, width, height, header, bits) >= 0 ? PagePrintResult::Printed
                                                                    : PagePrintResult::TileFailed;
}

} // namespace page_printing_detail
} // namespace

void SetPageConversionLimit(std::int64_t pixels) { page_printing_detail::g_conversionLimit = pixels; }

double ToDisplayUnits(double inches, std::uint8_t measureUnits)
{
    // Only the value 1 converts, to millimetres: 8.5 inches become 215.9. Other values leave
    // inches.
    return measureUnits == 1 ? inches * 25.4 : inches;
}

bool ExceedsPrinterMaximum(double printerValue, double pageValue, std::uint8_t measureUnits)
{
    return ExceedsSheet(printerValue, pageValue, measureUnits);
}

bool BelowPrinterMinimum(double printerValue, double pageMargin, std::uint8_t measureUnits)
{
    return NarrowerThanEdge(printerValue, pageMargin, measureUnits);
}

bool CheckPrinterPage(const Score& score, Tpagedata& metrics, std::uint8_t measureUnits)
{
    using namespace page_printing_detail;
    // A copy, so that turning it for landscape leaves the score's own layout alone.
    TPageRecord page = score.PageLayout;
    if (page.landscape == 1)
        TurnPrinterPage(page);
    // Both comparisons below read these metrics, so they must be refreshed first.
    if (!metrics.Refresh()) {
        ErrorBox(PrinterDriverProblemText);
        return false;
    }
    const std::string size = PageSizeProblems(page, metrics, measureUnits);
    // A yes here only moves on to the margins, so a page with both problems asks twice, and a no
    // to either cancels.
    if (!size.empty() && !AskToPrintAnyway(size))
        return false;
    const std::string margins = MarginProblems(page, metrics, measureUnits);
    if (!margins.empty())
        return AskToPrintAnyway(margins);
    return true;
}

// Fills header and bits, or oneBit for a PDF sheet, never both; on false the picture must not be
// printed.
bool PreparePagePicture(const QImage& bitmap, TPagePicture& picture, const TPrinterCanvas& printer)
{
    using namespace page_printing_detail;
    if (!printer.pdfSheet)
        return PageDIB(bitmap, picture.header, picture.bits);
    // A one-bit print target is the picture already: nothing is copied.
    if (!WithinConversionLimit(bitmap))
        return false;
    picture.oneBit = OneBitImage(bitmap);
    return !picture.oneBit.isNull();
}

PagePrintResult PrintScorePages(const TPrinterCanvas& printer, const TPagePicture& picture, int x, int y, int width,
                                int height, bool printAlgo2, const ProgramOptions& options)
{
    using namespace page_printing_detail;
    if (!printer.painter)
        return PagePrintResult::NotConverted;
    if (printer.pdfSheet) {
        // The sheet places the picture whole; it fails here only when the
        // picture cannot be taken. One that cannot be coded (the sheet codes
        // it beside the run) fails the document as the painter ends.
        if (picture.oneBit.isNull())
            return PagePrintResult::NotConverted;
        printer.painter->setPen(Qt::black);
        // The glyph record is handed over just before the drawing and withdrawn right after, so
        // that it goes with this picture alone.
        printer.pdfSheet->StampWithNextPicture(picture.glyphs);
        printer.painter->drawImage(QRect(x, y, width, height), picture.oneBit);
        printer.pdfSheet->StampWithNextPicture(nullptr);
        return printer.pdfSheet->Failed() ? PagePrintResult::NotConverted : PagePrintResult::Printed;
    }
    if (picture.bits.empty())
        return PagePrintResult::NotConverted;
    PagePrintResult result = PagePrintResult::Printed;
    // Only this branch can give TileFailed; the other draws in a single call.
    if (printAlgo2 || PrintToBitmap) {
        result = PrintPage(printer, picture, x, y, width, height);
    } else {
        // The whole picture in one piece; the printer stretches it.
        const QImage whole = DIBToImage(picture.header, picture.bits);
        if (whole.isNull())
            return PagePrintResult::NotConverted;
        printer.painter->setPen(Qt::black);
        printer.painter->drawImage(QRect(x, y, width, height), whole);
    }
    if (!printAlgo2 && options.DebugOption('P'))
        ShowPlainMessage("Done sending to printer");
    return result;
}

// Needs a painter and a filled DIB, which it does not test itself; PrintScorePages has tested both
// before it calls.
PagePrintResult PrintPage(const TPrinterCanvas& printer, const TPagePicture& picture, int x, int y, int width,
                          int height)
{
    return page_printing_detail::Banded(printer, picture.header, picture.bits, x, y, width, height);
}
