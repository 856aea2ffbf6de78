#pragma once

// What the print run draws straight onto the printer after a page's image
// has gone there: slanted solid lines, the lines of hairpins and the strokes
// of arrowheads at the printer's full resolution (they stay out of the
// print image of a page without white-filled shapes), and the white-filled
// shapes. Page-image pixels are placed on the sheet by PrintAreaOffsets.

#include "model/records.h"
#include "model/score.h"

#include <QPoint>

#include <cstdint>

class QPainter;

// Where a page's music lands on the printer's sheet.
struct TPrintPlacement {
    int dpiX = 0;              // printer dots per inch
    int dpiY = 0;
    int offsetX = 0;           // the printer's unprintable left and top edges, in dots
    int offsetY = 0;
    TPageRecord page;          // the page record (inches)
    int imageWidth = 0;        // the page image in pixels
    int imageHeight = 0;
};

// The page is the left page of a facing layout (even pages).
bool IsLeftPage(const TPageRecord& page, int pageNumber);

// A page-image point of the music area in printer dots, relative to the
// printable area's top-left corner.
QPoint PrintAreaOffsets(const TPrintPlacement& placement, double x, double y, bool leftPage);
// The same for the page-level objects, which stand on the page below the
// top margin rather than below the header.
QPoint PageLevelOffsets(const TPrintPlacement& placement, double x, double y, bool leftPage);
// Printer dots per page-image pixel across.
double DotsPerPixel(const TPrintPlacement& placement);

// The slanted solid lines and hairpin lines of the page and the arrowheads
// of its lines, on the printer canvas; nothing while PageLinesInImage is
// set.
void PrintPageLines(const Score& score, QPainter& printer, const TPrintPlacement& placement, int page);
// The arrowheads of one line object of a stave on the page.
void PrintLineArrows(const Score& score, QPainter& printer, const TPrintPlacement& placement, std::uint16_t stave,
                     const TScoreObject& line, int page, double dotsPerPixel);
// The white-filled shapes of the page in white; nothing while
// PageLinesInImage is set.
void PrintPageShapes(const Score& score, QPainter& printer, const TPrintPlacement& placement, int page);
