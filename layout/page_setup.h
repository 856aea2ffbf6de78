#pragma once

// Page set-up: the standard paper sizes and how a page is recognised as
// one, the checks a page record must pass before layout may use it, turning
// a page between portrait and landscape, the page values as the dialogs show
// and read them, the largest stave size at which the music still fits, and
// the check of a page against what the current printer can print.
//
// Paper sizes are named in millimetres and measured in inches, or the other
// way round, so every comparison of lengths allows for the rounding of the
// other unit: a page matches a paper size within 0.03 inch, and a page fits
// a printer's sheet when it is no more than half a millimetre larger.

#include "model/score.h"

#include <array>
#include <string>

class Tpagedata;

struct TPaperSize {
    const char* name = "";
    double width = 0;    // inches, portrait
    double height = 0;
};

// The eleven standard sizes; the lists that show them add "Custom" as
// item 11.
inline constexpr int PaperSizeCount = 11;
inline constexpr int CustomPaper = PaperSizeCount;
using PaperSizeTable = std::array<TPaperSize, PaperSizeCount>;

// The millimetre sizes divided by 25.4 (A4 8.2677 x 11.6929).
const PaperSizeTable& StandardPaperSizes();
// The same cut (not rounded) to 0.001 inch (A4 8.267 x 11.692): the page
// setup dialog's own table.
const PaperSizeTable& CutPaperSizes();

// Two lengths in inches name the same paper edge: in hundredths of an inch,
// each rounded, they differ by at most 3.
bool LengthsMatch(double a, double b);
// The first size whose width and height match the page's, or, with
// turnedToo, its height and width (a page turned to landscape);
// CustomPaper when none does.
int MatchPaperSize(const PaperSizeTable& sizes, double width, double height, bool turnedToo);

// The printing area, in inches.
double PrintingWidth(const TPageRecord& page);
double PrintingHeight(const TPageRecord& page);

// A page layout can use: a printing area left across and down, no negative
// margin, gutter, header or footer, and 0 < stave size < 1 inch.
bool PageRecordValid(const TPageRecord& page, double staveSize);

// Turns the page: width and height exchanged, the margins rotated with it
// (from portrait top takes left, left bottom, bottom right and right top;
// from landscape back again) and the landscape flag inverted.
void SwapPageOrientation(TPageRecord& page);
// A portrait page read from the printer, turned for a landscape choice:
// width and height exchanged, top takes left, left bottom, bottom right and
// right top. The landscape flag is left as it is.
void TurnPrinterPage(TPageRecord& page);

// The nine lengths differ once each is taken in thousandths of an inch, or
// the landscape flag differs; the facing flag is not compared.
bool PageRecordChanged(const TPageRecord& now, const TPageRecord& before);

// Page values in the dialogs' units: 0 inches with three decimals, 1
// millimetres with one.
std::string PageValueText(double inches, int units);
// Reads a typed value in the unit as inches; false for a text that is not
// a number (inches is then left alone).
bool ReadPageValue(const std::string& text, int units, double& inches);

// The largest stave size at which the widest object of the score still ends
// inside the page's printing width (its right edge plus 5 page-image units
// spanning the width), at most 1 inch. Continuation pieces of texts are
// left out. Measuring a note lays out its chord when it is not laid out.
double LargestStaveSize(Score& score, const TPageRecord& page);

// The page against the printer's sheet and unprintable margins, compared in
// the unit (0 inches, 1 millimetres) at the precision it is shown in. The
// page is taken as it lies: the caller turns it or the printer to match.
// Each text holds one line per problem, empty when there is none.
std::string PageSizeProblems(const TPageRecord& page, const Tpagedata& metrics, int units);
std::string MarginProblems(const TPageRecord& page, const Tpagedata& metrics, int units);
// A page length larger than the sheet's by more than half a millimetre, or
// a margin narrower than the printer's edge, at the precision shown.
bool ExceedsSheet(double sheet, double page, int units);
bool NarrowerThanEdge(double edge, double margin, int units);

// What the page setup dialog reports when the printer driver cannot be
// read.
extern const char* const PrinterDriverProblemText;

// The whole check of the page setup dialog: the printer takes the page's
// orientation and is read afresh; false with one line per problem in text
// when the page does not suit it, or with PrinterDriverProblemText when the
// printer cannot be read.
bool CheckPageOnPrinter(const TPageRecord& page, Tpagedata& metrics, int units, std::string& text);
