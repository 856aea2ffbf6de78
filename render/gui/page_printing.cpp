#include "render/gui/page_printing.h"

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

const char* const PrinterDriverProblemText = "Problem addressing the printer driver for this printer.";

namespace {
namespace page_printing_detail {

// 985 .. 995
const char* const PrintAnywayText = "\nDo you wish to print anyway?";
const char* const PageWidthText = "Your page width is %*.*f%s, ";
const char* const PrinterWidthText = "printer maximum is %*.*f%s.\n";
const char* const PageLengthText = "Your page length is %*.*f%s, ";
const char* const PrinterLengthText = "printer maximum is %*.*f%s.\n";
const char* const MarginText = "Your %s margin is %*.*f%s, ";
const char* const PrinterMarginText = "printer min is %*.*f%s.\n";
const char* const SideNames[] = {"left", "top", "right", "bottom"};

std::int64_t g_conversionLimit = 0;

bool Millimetres() { return MeasureUnits == 1; }
int Precision() { return Millimetres() ? 1 : 3; }
double Factor() { return Millimetres() ? 10 : 1000; }
// Paper sizes are named in millimetres and measured in inches, or the other
// way round: an A4 page of 8.27" is the printer's A4 sheet of 8.268". A page
// no more than half a millimetre larger than the sheet fits it.
double SheetTolerance() { return Millimetres() ? 0.5 : 0.5 / 25.4; }
const char* Suffix() { return Millimetres() ? "mm" : "\""; }
// The unit Tpagedata measures in: 0 millimetres, 1 inches.
int MetricsUnit() { return Millimetres() ? 0 : 1; }

std::string Value(const char* format, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, 1, Precision(), value, Suffix());
    return buffer;
}

std::string Margin(const char* side, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, MarginText, side, 1, Precision(), value, Suffix());
    return buffer;
}

bool AskToPrintAnyway(const std::string& text)
{
    return AskQuestion("Error", text + PrintAnywayText, QuestionButtons::YesNo, mrYes) == mrYes;
}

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

double ToDisplayUnits(double inches)
{
    return page_printing_detail::Millimetres() ? inches * 25.4 : inches;
}

bool ExceedsPrinterMaximum(double printerValue, double pageValue)
{
    const double p = page_printing_detail::Factor();
    return RoundHalfEven(pageValue * p) > RoundHalfEven((printerValue + page_printing_detail::SheetTolerance()) * p);
}

bool BelowPrinterMinimum(double printerValue, double pageMargin)
{
    const double p = page_printing_detail::Factor();
    return RoundHalfEven(pageMargin * p) < RoundHalfEven(printerValue * p);
}

bool CheckPrinterPage(Tpagedata& metrics)
{
    using namespace page_printing_detail;
    TPageRecord page = PageLayout;
    if (page.landscape == 1) {
        std::swap(page.width, page.height);
        const double top = page.topMargin;
        page.topMargin = page.leftMargin;
        page.leftMargin = page.bottomMargin;
        page.bottomMargin = page.rightMargin;
        page.rightMargin = top;
    }
    if (!metrics.Refresh()) {
        ErrorBox(PrinterDriverProblemText);
        return false;
    }
    const int unit = MetricsUnit();

    std::string text;
    const double width = ToDisplayUnits(page.width);
    const double printerWidth = metrics.Measure(0, unit);
    if (ExceedsPrinterMaximum(printerWidth, width))
        text += Value(PageWidthText, width) + Value(PrinterWidthText, printerWidth);
    const double height = ToDisplayUnits(page.height);
    const double printerHeight = metrics.Measure(1, unit);
    if (ExceedsPrinterMaximum(printerHeight, height))
        text += Value(PageLengthText, height) + Value(PrinterLengthText, printerHeight);
    if (!text.empty() && !AskToPrintAnyway(text))
        return false;

    text.clear();
    const std::pair<double, int> margins[] = {
        {page.leftMargin, 3}, {page.topMargin, 2}, {page.rightMargin, 4}, {page.bottomMargin, 5}};
    for (int side = 0; side < 4; ++side) {
        const double margin = ToDisplayUnits(margins[side].first);
        const double minimum = metrics.Measure(margins[side].second, unit);
        if (BelowPrinterMinimum(minimum, margin))
            text += Margin(SideNames[side], margin) + Value(PrinterMarginText, minimum);
    }
    if (!text.empty())
        return AskToPrintAnyway(text);
    return true;
}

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

PagePrintResult SendPagePicture(const TPrinterCanvas& printer, const TPagePicture& picture, int x, int y, int width,
                                int height)
{
    using namespace page_printing_detail;
    if (!printer.painter)
        return PagePrintResult::NotConverted;
    if (printer.pdfSheet) {
        // The sheet places the picture whole; it fails only when the
        // picture cannot be coded.
        if (picture.oneBit.isNull())
            return PagePrintResult::NotConverted;
        printer.painter->setPen(Qt::black);
        printer.painter->drawImage(QRect(x, y, width, height), picture.oneBit);
        return printer.pdfSheet->Failed() ? PagePrintResult::NotConverted : PagePrintResult::Printed;
    }
    if (picture.bits.empty())
        return PagePrintResult::NotConverted;
    PagePrintResult result = PagePrintResult::Printed;
    if (PrintAlgo2 || PrintToBitmap) {
        result = Banded(printer, picture.header, picture.bits, x, y, width, height);
    } else {
        // The whole picture in one piece; the printer stretches it.
        const QImage whole = DIBToImage(picture.header, picture.bits);
        if (whole.isNull())
            return PagePrintResult::NotConverted;
        printer.painter->setPen(Qt::black);
        printer.painter->drawImage(QRect(x, y, width, height), whole);
    }
    if (!PrintAlgo2 && DebugOption('P'))
        ShowPlainMessage("Done sending to printer");
    return result;
}

PagePrintResult PrintScorePages(const TPrinterCanvas& printer, const QImage& bitmap, int x, int y, int width,
                                int height)
{
    TPagePicture picture;
    if (!printer.painter || !PreparePagePicture(bitmap, picture, printer))
        return PagePrintResult::NotConverted;
    return SendPagePicture(printer, picture, x, y, width, height);
}

PagePrintResult PrintPage(const TPrinterCanvas& printer, const QImage& bitmap, int x, int y, int width, int height)
{
    using namespace page_printing_detail;
    TPagePicture picture;
    TPrinterCanvas banded = printer;
    banded.pdfSheet = nullptr;
    if (!printer.painter || !PreparePagePicture(bitmap, picture, banded))
        return PagePrintResult::NotConverted;
    return Banded(printer, picture.header, picture.bits, x, y, width, height);
}
