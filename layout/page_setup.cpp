/*
 * Keeps a page record and a printer in agreement: it names the paper a page is on, checks, turns
 * and compares page records, and converts their values to and from dialog text. Page records hold
 * inches throughout, and conversion to the unit shown happens only at the edges, in the text
 * functions and the printer checks. The paper tables are built once and then searched in order.
 * The printer check first sets the printer's orientation, then compares the sheet and the four
 * margins in the chosen unit and joins the complaints into one text.
 */
#include "layout/page_setup.h"

#include "model/horizontal_measures.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* const PrinterDriverProblemText = "Problem addressing the printer driver for this printer.";

namespace {
namespace page_setup_detail {

constexpr double MillimetresPerInch = 25.4;

// The order is part of the meaning: MatchPaperSize returns an index into this table, and an
// earlier entry wins.
PaperSizeTable MakeStandardSizes()
{
    const auto mm = [](const char* name, double width, double height) {
        return TPaperSize{name, width / MillimetresPerInch, height / MillimetresPerInch};
    };
    return {{mm("A3", 297, 420), mm("A4", 210, 297), mm("A5", 148, 210), mm("A6", 105, 148),
             mm("B4", 250, 353), mm("B5", 176, 250), mm("B4 (JIS)", 257, 364), mm("B5 (JIS)", 182, 257),
             TPaperSize{"US Letter", 8.5, 11}, TPaperSize{"US Legal", 8.5, 14},
             TPaperSize{"Executive", 7.25, 10.5}}};
}

// A4's width, 210 / 25.4 = 8.26771, becomes 8267.71, is floored to 8267 and gives 8.267.
double CutToThousandths(double inches)
{
    // A hair's allowance so that 8.5 stays 8.5 and not 8.499.
    return std::floor(inches * 1000 + 1e-6) / 1000;
}

PaperSizeTable MakeCutSizes()
{
    PaperSizeTable sizes = MakeStandardSizes();
    for (TPaperSize& size : sizes) {
        size.width = CutToThousandths(size.width);
        size.height = CutToThousandths(size.height);
    }
    return sizes;
}

// Any value other than 1 counts as inches. MetricsUnit turns the numbering round for Tpagedata, so
// the two must not be mixed.
bool Millimetres(int units) { return units == 1; }
double InUnits(double inches, int units) { return Millimetres(units) ? inches * MillimetresPerInch : inches; }
int Decimals(int units) { return Millimetres(units) ? 1 : 3; }
// Values are compared at the precision shown: tenths of a millimetre or
// thousandths of an inch.
double Precision(int units) { return Millimetres(units) ? 10 : 1000; }
// Half a millimetre in the unit compared, about 0.0197 when that is inches.
double SheetAllowance(int units) { return Millimetres(units) ? 0.5 : 0.5 / MillimetresPerInch; }
const char* Suffix(int units) { return Millimetres(units) ? "mm" : "\""; }
// The unit Tpagedata measures in: 0 millimetres, 1 inches.
int MetricsUnit(int units) { return Millimetres(units) ? 0 : 1; }

// Each "%*.*f" takes two ints, the least width and the decimals, ahead of the double. Value and
// Margin pass their arguments in exactly this order, so a changed format needs both checked.
const char* const PageWidthText = "Your page width is %*.*f%s, ";
const char* const PageLengthText = "Your page length is %*.*f%s, ";
const char* const PrinterMaximumText = "printer maximum is %*.*f%s.\n";
const char* const MarginText = "Your %s margin is %*.*f%s, ";
const char* const PrinterMinimumText = "printer min is %*.*f%s.\n";

std::string Value(const char* format, double value, int units)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, 1, Decimals(units), value, Suffix(units));
    return buffer;
}

std::string Margin(const char* side, double value, int units)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, MarginText, side, 1, Decimals(units), value, Suffix(units));
    return buffer;
}

} // namespace page_setup_detail
} // namespace

const PaperSizeTable& StandardPaperSizes()
{
    static const PaperSizeTable sizes = page_setup_detail::MakeStandardSizes();
    return sizes;
}

const PaperSizeTable& CutPaperSizes()
{
    static const PaperSizeTable sizes = page_setup_detail::MakeCutSizes();
    return sizes;
}

bool LengthsMatch(double a, double b)
{
    return std::llabs(RoundHalfEven(a * 100) - RoundHalfEven(b * 100)) <= 3;
}

// Each size is tried upright and then turned before the next is looked at. With turnedToo, 11.69 x
// 8.27 gives 1, the index of A4; without it, CustomPaper.
int MatchPaperSize(const PaperSizeTable& sizes, double width, double height, bool turnedToo)
{
    for (int i = 0; i < PaperSizeCount; ++i) {
        const TPaperSize& size = sizes[std::size_t(i)];
        if (LengthsMatch(width, size.width) && LengthsMatch(height, size.height))
            return i;
        if (turnedToo && LengthsMatch(width, size.height) && LengthsMatch(height, size.width))
            return i;
    }
    return CustomPaper;
}

// May come out zero or negative when the margins and gutter use up the page; PageRecordValid
// rejects such a page.
double PrintingWidth(const TPageRecord& page)
{
    return page.width - page.leftMargin - page.rightMargin - page.gutter;
}

double PrintingHeight(const TPageRecord& page)
{
    return page.height - page.topMargin - page.bottomMargin - page.headerMargin - page.footerMargin;
}

// A NaN among the lengths or as the stave size is rejected too, because every comparison with it
// is false.
bool PageRecordValid(const TPageRecord& page, double staveSize)
{
    const double lengths[] = {page.topMargin, page.bottomMargin, page.rightMargin, page.leftMargin,
                              page.gutter,    page.headerMargin, page.footerMargin};
    return PrintingWidth(page) > 0 && PrintingHeight(page) > 0 && page.width > 0 && page.height > 0 &&
           std::all_of(std::begin(lengths), std::end(lengths), [](double v) { return v >= 0; }) &&
           staveSize > 0 && staveSize < 1;
}

// Margins top 1, left 2, bottom 3, right 4 turn from portrait into 2, 3, 4, 1, and the landscape
// branch brings them back. Gutter, header and footer keep their values. The old top is held aside
// because it is the first margin overwritten.
void SwapPageOrientation(TPageRecord& page)
{
    std::swap(page.width, page.height);
    const double top = page.topMargin;
    if (page.landscape == 0) {
        page.topMargin = page.leftMargin;
        page.leftMargin = page.bottomMargin;
        page.bottomMargin = page.rightMargin;
        page.rightMargin = top;
    } else {
        page.topMargin = page.rightMargin;
        page.rightMargin = page.bottomMargin;
        page.bottomMargin = page.leftMargin;
        page.leftMargin = top;
    }
    page.landscape = page.landscape ? 0 : 1;
}

// The same rotation as the portrait branch above, whatever the flag says. A second call therefore
// does not undo the first: the page size returns, but the margins end up half a turn round.
void TurnPrinterPage(TPageRecord& page)
{
    std::swap(page.width, page.height);
    const double top = page.topMargin;
    page.topMargin = page.leftMargin;
    page.leftMargin = page.bottomMargin;
    page.bottomMargin = page.rightMargin;
    page.rightMargin = top;
}

// Noise below the rounding is ignored, but A4 from the two tables differs: 8.26772 rounds to 8268
// thousandths and 8.267 to 8267.
bool PageRecordChanged(const TPageRecord& now, const TPageRecord& before)
{
    const auto lengths = [](const TPageRecord& p) {
        return std::array<double, 9>{p.width,      p.height, p.topMargin,    p.bottomMargin, p.rightMargin,
                                     p.leftMargin, p.gutter, p.headerMargin, p.footerMargin};
    };
    const auto a = lengths(now);
    const auto b = lengths(before);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (RoundHalfEven(a[i] * 1000) != RoundHalfEven(b[i] * 1000))
            return true;
    return (now.landscape != 0) != (before.landscape != 0);
}

std::string PageValueText(double inches, int units)
{
    using namespace page_setup_detail;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", Decimals(units), InUnits(inches, units));
    return text;
}

// strtod skips leading blanks, and the loop below allows trailing spaces, so " 210 " is read but
// "210 mm" is refused. Infinity, NaN and overflowing numbers fail the finite test. Negative values
// pass; PageRecordValid is what rejects them.
bool ReadPageValue(const std::string& text, int units, double& inches)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;
    inches = page_setup_detail::Millimetres(units) ? value / page_setup_detail::MillimetresPerInch : value;
    return true;
}

// With 8 inches of printing width and a widest right edge of 507, the result is 8 * 32 / 512 =
// 0.5. A score without objects leaves widest at 0, so the divisor is still 5. Only the upper end
// is capped: no printing width gives zero or less.
double LargestStaveSize(Score& score, const TPageRecord& page)
{
    int widest = 0;
    for (int n = 1; n <= score.NStaves; ++n) {
        if (!score.Staves[n])
            continue;
        for (int i = 1; i <= ObjectCount(score.Stave(n)); ++i)
            if (score.Stave(n).objects[i].typ != otNothing && !TextHasTopFlag(score, n, i))
                widest = std::max(widest, ObjectRightEdge(score, n, i, false));
    }
    // Four line gaps of a normal stave are 32 page-image units.
    return std::min(1.0, PrintingWidth(page) * 32 / (widest + 5));
}

// Both lengths are already in the unit. On a 210 mm sheet the limit is 2105 tenths, so 210.5 fits
// and 210.6 does not.
bool ExceedsSheet(double sheet, double page, int units)
{
    using namespace page_setup_detail;
    const double p = Precision(units);
    return RoundHalfEven(page * p) > RoundHalfEven((sheet + SheetAllowance(units)) * p);
}

// Equality at the shown precision passes: a margin of 5.96 mm against an edge of 6.04 mm compares
// 60 with 60. This avoids a complaint that prints the same number twice.
bool NarrowerThanEdge(double edge, double margin, int units)
{
    const double p = page_setup_detail::Precision(units);
    return RoundHalfEven(margin * p) < RoundHalfEven(edge * p);
}

std::string PageSizeProblems(const TPageRecord& page, const Tpagedata& metrics, int units)
{
    using namespace page_setup_detail;
    std::string text;
    const double width = InUnits(page.width, units);
    const double sheetWidth = metrics.Measure(0, MetricsUnit(units));
    if (ExceedsSheet(sheetWidth, width, units))
        text += Value(PageWidthText, width, units) + Value(PrinterMaximumText, sheetWidth, units);
    const double height = InUnits(page.height, units);
    const double sheetHeight = metrics.Measure(1, MetricsUnit(units));
    if (ExceedsSheet(sheetHeight, height, units))
        text += Value(PageLengthText, height, units) + Value(PrinterMaximumText, sheetHeight, units);
    return text;
}

std::string MarginProblems(const TPageRecord& page, const Tpagedata& metrics, int units)
{
    using namespace page_setup_detail;
    struct Side {
        const char* name;
        double margin;
        int measure;   // Tpagedata's index of the unprintable edge
    };
    // The order here is the order of the lines in the message.
    const Side sides[] = {{"left", page.leftMargin, 3},
                          {"top", page.topMargin, 2},
                          {"right", page.rightMargin, 4},
                          {"bottom", page.bottomMargin, 5}};
    std::string text;
    for (const Side& side : sides) {
        const double margin = InUnits(side.margin, units);
        const double edge = metrics.Measure(side.measure, MetricsUnit(units));
        if (NarrowerThanEdge(edge, margin, units))
            text += Margin(side.name, margin, units) + Value(PrinterMinimumText, edge, units);
    }
    return text;
}

bool CheckPageOnPrinter(const TPageRecord& page, Tpagedata& metrics, int units, std::string& text)
{
    // This must precede the measuring, since the sheet and edges are compared with the page as it
    // lies. The metrics stay in this orientation afterwards.
    if (!metrics.SetLandscape(page.landscape ? 1 : 0)) {
        text = PrinterDriverProblemText;
        return false;
    }
    // Replaces whatever the caller had in text, so a page that suits the printer leaves it empty.
    text = PageSizeProblems(page, metrics, units) + MarginProblems(page, metrics, units);
    return text.empty();
}
