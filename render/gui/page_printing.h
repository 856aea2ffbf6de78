#pragma once

// Page printing: before a print run the page record is checked against what
// the printer can print (the user decides whether to go on when the page is
// larger than the sheet or a margin narrower than the printer's unprintable
// edge); during the run each page's print image is handed to the printer,
// stretched onto the sheet by the banded printer or in one piece.
//
// Every page goes to the printer as a one-bit picture: whatever the print
// target was drawn in, black and white is all it holds, and a one-bit
// picture keeps a PDF page small. The program's own PDF sheets take the
// picture whole and sample it themselves; a printer gets it banded.

#include "model/score.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

#include <string>

class QPainter;
class TPdfSheet;
struct TPlacedGlyphs;
class Tpagedata;

// The check's units, the frame's MeasureUnits: 1 millimetres, else inches.
double ToDisplayUnits(double inches, std::uint8_t measureUnits);
// Compared in those units as layout/page_setup.h compares (ExceedsSheet,
// NarrowerThanEdge): a page may be up to half a millimetre larger than the
// sheet.
bool ExceedsPrinterMaximum(double printerValue, double pageValue, std::uint8_t measureUnits);
bool BelowPrinterMinimum(double printerValue, double pageMargin, std::uint8_t measureUnits);

// The page record (turned for landscape) against the printer's sheet and
// unprintable margins, told in measureUnits; true when printing may go
// ahead. Refreshes the metrics first.
bool CheckPrinterPage(const Score& score, Tpagedata& metrics, std::uint8_t measureUnits);

// The printer canvas of a print run: its painter (origin at the top-left of
// the printable area, one unit per printer dot) and the printable area.
struct TPrinterCanvas {
    QPainter* painter = nullptr;
    QSize printableArea;
    // The banded printer's largest tile (the screen's size).
    QSize tileSize;
    // The painter paints on the program's own PDF sheets (null: on a
    // printer).
    TPdfSheet* pdfSheet = nullptr;
};

// Why a page did not reach the printer.
enum class PagePrintResult {
    Printed,
    NotConverted,   // the page could not be turned into a printable picture
    TileFailed,     // the banded printer failed part way
};

// A page image made ready for the printer: a DIB of one-bit pixels, or for
// the PDF sheets the one-bit image itself.
struct TPagePicture {
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> bits;
    QImage oneBit;
    // The glyphs copied onto the one-bit picture, which a PDF sheet places
    // on their own (null: none recorded).
    const TPlacedGlyphs* glyphs = nullptr;
};
// False when the image cannot be turned into one (memory).
bool PreparePagePicture(const QImage& bitmap, TPagePicture& picture, const TPrinterCanvas& printer);

// Prints a prepared page stretched to (x, y, width, height) in printer dots:
// through the banded printer (PrintPage) when printAlgo2 (the frame's
// setting PrintAlgo2) or PrintToBitmap is on, else as one picture; a PDF sheet takes the one-bit picture whole
// (a copy of it: the print image may be drawn on again at once).
// Debug option P of the options reports "Done sending to printer".
PagePrintResult PrintScorePages(const TPrinterCanvas& printer, const TPagePicture& picture, int x, int y, int width,
                                int height, bool printAlgo2, const ProgramOptions& options);
// For tests: a page image of more than this many pixels cannot be turned
// into a printable picture, as if memory had run out (0, the default: no
// limit).
void SetPageConversionLimit(std::int64_t pixels);

// A prepared page through the banded printer.
PagePrintResult PrintPage(const TPrinterCanvas& printer, const TPagePicture& picture, int x, int y, int width,
                          int height);
