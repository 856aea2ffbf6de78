#pragma once

// A page as it prints: drawn again at three times the page image's scale,
// in print mode, into the print image that covers the paper's usable area
// (inside the margins, the header and footer bands included). The print
// run sends it to the printer; the print preview shows it, so that the
// preview is the printed page.

#include <QImage>
#include <QSize>

class DrawSurface;
class TPageImage;
struct Score;
struct TPageRecord;

// The printed height in inches: between the top and bottom margins, the
// header and footer bands included.
double PrintedHeightInches(const TPageRecord& page);
// The print image's size: the page's usable width (margins and gutter
// taken off) by the height between the top and bottom margins, at three
// times the page image's scale.
QSize PrintImageSize(const Score& score);
// The surface a print run draws on: the page image's print target (the print
// bitmap under setting "DIB", else the one-bit print image) with its glyph
// record, the music moved down by the header margin.
DrawSurface PrintSurface(const Score& score, TPageImage& pages);
// Draws one page onto the page image's print surface as a print run does: print
// mode, slanted lines in the image only when the page needs them there (they
// are drawn on the printer otherwise; PageLinesInImage says which), white
// shapes and marked objects drawn again on top. The target must already have
// the print image's size.
void DrawPrintPage(const Score& score, TPageImage& pages, int page);
// The page as it prints with everything in the picture, the lines a print
// run draws straight onto the printer too: the page image's one-bit
// print image, sized for the page and drawn afresh. Null when the image cannot
// be made.
const QImage* DrawPrintedPagePicture(TPageImage& pages, int page);
