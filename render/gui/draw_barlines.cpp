/*
 * Draws a barline through a whole system of staves, starting from the system's first stave.
 * DrawBarline picks the colours, draws the joins between connected staves, then each stave's own
 * segment, and last the bar numbers. Screen and print share the same gap tables but place their
 * rows differently: print works in thirds of a page unit and ignores the asked colour for the
 * lines. InstallBarlineDrawers must run before DrawObject can route barlines here.
 */
#include "render/gui/draw_barlines.h"

#include "layout/bar_numbers.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/score.h"
#include "model/services.h"
#include "model/symbols.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_brackets.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "render/gui/score_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Distances from the stave's sy in gaps, indexed by line count less one, negative upwards. Five
// lines with sy 100 and gap 8 reach from 84 to 116; four lines reach from 92 to 116, so the span
// is not always even around sy.
constexpr std::array<int, 5> BarTopGaps{-1, 0, -1, -1, -2};
constexpr std::array<int, 5> BarBottomGaps{1, 1, 1, 2, 2};

// A forced bar number on screen.
constexpr Colour ForcedBarNumberColour = 0x800000;

// Line counts outside 1..5 take the nearest end: 0 reads the entry for one line, 7 the entry for
// five.
int BarLineIndex(int lines) { return std::clamp(lines, 1, 5) - 1; }

// Page y of the stave's bar top and bottom (the stave lines' own y).
int BarTopY(const TStave& st, int gap) { return st.sy + BarTopGaps[BarLineIndex(st.lines)] * gap; }
int BarBottomY(const TStave& st, int gap) { return st.sy + BarBottomGaps[BarLineIndex(st.lines)] * gap; }

// The vertical lines a style draws between joined staves: screen x offset
// and width, then the print ones (thirds of a pixel matter there).
struct TBarJoinLine {
    double dx;
    double width;
    double printDx;
    double printWidth;
};
// count says how many of the three lines are used; the rest are zeroed and DrawBarJoin does not
// reach them.
struct TBarJoinStyle {
    int count;
    std::array<TBarJoinLine, 3> lines;
};
// Indexed by the barline style. The print values are thirds so that they become whole print pixels
// at three per unit: a width of 14/3 is 14 pixels, an offset of -4/3 is 4 to the left.
const std::array<TBarJoinStyle, 6> BarJoinStyles{{
    {1, {{{0, 2, -1.0 / 3, 1}}}},
    {2, {{{-5, 2, -5, 2}, {-1, 2, -1, 2}}}},
    {2, {{{-2, 14.0 / 3, -4.0 / 3, 14.0 / 3}, {4, 1, 14.0 / 3, 1}}}},
    {2, {{{-8, 1, -22.0 / 3, 1}, {-2, 5, -5.0 / 3, 16.0 / 3}}}},
    {3, {{{-6, 1, -16.0 / 3, 1}, {0, 5, 2.0 / 3, 14.0 / 3}, {6, 1, 20.0 / 3, 1}}}},
    {2, {{{-7, 2, -7, 2}, {-2, 5, -5.0 / 3, 16.0 / 3}}}},
}};

// The join from `upper` to the stave below it. full runs from the upper
// stave's bar top to the lower one's bar bottom, else only across the gap.
void DrawBarJoin(const Score& score, const DrawSurface& surface, std::uint16_t upper, std::uint8_t style, int x, Colour colour,
                 bool direct, bool full)
{
    // Styles beyond the table have no join, so the space between the staves stays empty for them.
    if (style >= BarJoinStyles.size())
        return;
    const TStave& up = score.Stave(upper);
    const TStave& low = score.Stave(upper + 1);
    const int upGap = StaveGap(score, upper);
    const int lowGap = StaveGap(score, upper + 1);
    // With two five-line staves at sy 100 and 200 and gap 8, a full join runs from 84 to 216, a
    // short one from 116 to 184.
    const int y1 = full ? BarTopY(up, upGap) : BarBottomY(up, upGap);
    const int y2 = full ? BarBottomY(low, lowGap) : BarTopY(low, lowGap);
    const TBarJoinStyle& join = BarJoinStyles[style];
    for (int i = 0; i < join.count; ++i) {
        const TBarJoinLine& line = join.lines[std::size_t(i)];
        if (surface.IsPrint()) {
            // Print rows 3y - 1 .. 3y, as the stave lines.
            DrawRealLine(surface, 0, false, true, line.printWidth, x + line.printDx, y1 - 1.0 / 3,
                         x + line.printDx, y2 + 1.0 / 3);
        } else {
            // Screen rows y - 1, as the stave lines; the line's end is left
            // out. A line too narrow for the square-ended thick form has
            // round ends of half its width: pull them in to keep to the rows.
            const double cap = line.width < 3 ? std::floor(line.width / 2) : 0;
            // A width of 2 gives a cap of 1, so the line runs from y1 to y2 - 1 and its round ends
            // fill the rest. Widths of 1, and of 3 or more, give 0.
            DrawRealLine(surface, colour, direct, true, line.width, x + line.dx, y1 - 1 + cap, x + line.dx,
                         y2 - cap);
        }
    }
}

std::uint8_t BarlineDrawer(const ObjectDrawCall& c)
{
    DrawBarline(c.score, c.surface, c.stave, c.object.barline, c.object.x, c.direct, c.colour);
    return 0;
}

} // namespace

int BarlineTop(int lines) { return BarTopGaps[BarLineIndex(lines)]; }
int BarlineBottom(int lines) { return BarBottomGaps[BarLineIndex(lines)]; }

// Fills the stave's bar height over the columns x..x+width-1. A width of zero or less draws
// nothing.
void DrawBarBand(const Score& score, const DrawSurface& surface, std::uint16_t stave, int x, int width, bool direct, Colour colour)
{
    if (width <= 0)
        return;
    const TStave& st = score.Stave(stave);
    const int gap = StaveGap(score, stave);
    const int top = BarTopY(st, gap);
    const int bottom = BarBottomY(st, gap);
    if (surface.IsPrint()) {
        // Three print pixels a unit: x 10 and width 2 give columns 30 to 36. The extra pixel at
        // each end matches the print rows of the stave lines.
        FillPrintBand(surface, 3 * x, 3 * top - 1, 3 * (x + width), 3 * bottom + 1);
        return;
    }
    // Rows top - 1 .. bottom - 1, where the stave lines lie on screen.
    const int r1 = top - 1;
    const int r2 = bottom - 1;
    // Takes the direction that needs fewer lines: a band 2 wide and 33 rows high is two upright
    // lines. The lines do not overlap, which matters when direct draws by XOR, as a pixel drawn
    // twice would vanish.
    if (width < r2 - r1 + 1) {
        for (int i = 0; i < width; ++i)
            DrawLine(surface, x + i, r1, x + i, r2 + 1, 1, colour, direct);
    } else {
        for (int r = r1; r <= r2; ++r)
            DrawLine(surface, x, r, x + width, r, 1, colour, direct);
    }
}

// x is in page units but width is in print pixels, unlike in DrawBarBand, so width is added after
// the scaling.
void PrintBarlineBand(const Score& score, const DrawSurface& surface, std::uint16_t stave, int x, int width)
{
    const TStave& st = score.Stave(stave);
    const int g3 = 3 * StaveGap(score, stave);
    // Print rows relative to 3 * sy; the end row is left out.
    int top = 0;
    int bottom = 0;
    // A single line's bar reaches one gap each way, cut back to the line itself at the top when
    // the stave joins the one below, and at the bottom when the one above joins it. With g3 24
    // that is -25 to 25, or -1 to 1 with both joins. Stave 1 is tested first so that page-level
    // stave 0 is not taken for a neighbour.
    if (st.lines == 1) {
        top = st.bthru ? -1 : -g3 - 1;
        bottom = (stave != 1 && score.Stave(stave - 1).bthru) ? 1 : g3 + 1;
    } else {
        top = BarlineTop(st.lines) * g3 - 1;
        bottom = BarlineBottom(st.lines) * g3 + 1;
    }
    if (top != bottom)
        FillPrintBand(surface, 3 * x, 3 * st.sy + top, 3 * x + width, 3 * st.sy + bottom);
}

void DrawBarlineSegment(const Score& score, const DrawSurface& surface, std::uint16_t stave, std::uint8_t style, int x, Colour colour,
                        bool direct)
{
    const TStave& st = score.Stave(stave);
    const int gap = StaveGap(score, stave);
    auto band = [&](int bx, int w) { DrawBarBand(score, surface, stave, bx, w, direct, colour); };
    // dx is the page x of the dots' centres, not an offset. With gap 8 they lie at sy - 5 and sy +
    // 4, on either side of the middle.
    auto dots = [&](int dx) {
        DrawCircle(surface, dx, st.sy - gap / 2 - 1, 2, 1, colour, direct, true);
        DrawCircle(surface, dx, st.sy + gap / 2, 2, 1, colour, direct, true);
    };
    // The symbol styles draw the same glyph on staves of any line count.
    const std::uint8_t glyph = SymbolCodeForStyle(style, 5, false);
    const bool small = st.size != 0;
    // Band offsets are taken from x, so blNormal covers x - 1 and x, while blRepeatBoth has its
    // heavy band centred on x. An unlisted style draws nothing.
    switch (style) {
    case blNormal: band(x - 1, 2); break;
    case blDouble:
        band(x - 6, 2);
        band(x - 2, 2);
        break;
    case blRepeatStart:
        band(x - 4, 5);
        band(x + 4, 1);
        dots(x + 9);
        break;
    case blRepeatEnd:
        band(x - 8, 1);
        band(x - 4, 5);
        dots(x - 13);
        break;
    case blRepeatBoth:
        band(x - 6, 1);
        band(x - 2, 5);
        band(x + 6, 1);
        dots(x + 11);
        dots(x - 10);
        break;
    case blFinal:
        band(x - 8, 2);
        band(x - 4, 5);
        break;
    case blDotted: DrawSymbol(surface, glyph, x + 4, st.sy, small, direct, colour); break;
    case blDoubleDotted:
        DrawSymbol(surface, glyph, x, st.sy, small, direct, colour);
        DrawSymbol(surface, glyph, x + 4, st.sy, small, direct, colour);
        break;
    case blHalf: DrawSymbol(surface, glyph, x - 1, st.sy, small, direct, colour); break;
    default: break;
    }
}

void DrawBarline(const Score& score, const DrawSurface& surface, std::uint16_t stave, const TBarlineData& bar, int x, bool direct,
                 Colour colour)
{
    const FrameSettings& settings = surface.Settings();
    // The first stave draws for the whole system; without this test a call for another stave would
    // draw everything again.
    if (stave < 1 || stave > score.NStaves || !IsFirstStaveOfSystem(score, stave))
        return;
    const StaveRange system = GetStaveGroup(score, stave);

    // By default the first stave is ink and the others have their own colour. Editing and
    // selecting colours mark the first stave alone; paper and putative cover the whole system, so
    // erasing leaves nothing behind.
    Colour first = settings.InkColour;
    Colour others = BarlineOtherStavesColour;
    if (surface.IsPrint()) {
        first = others = 0;
    } else if (colour == settings.EditColour || colour == settings.SelectingColour) {
        first = colour;
    } else if (colour == settings.PaperColour || colour == settings.PutativeColour) {
        first = others = colour;
    }

    // Joins come before the segments, so a stave's own colour lands on top. The loop stops before
    // the last stave because a join reaches to s + 1.
    const bool full = colour == settings.InkColour;
    for (int s = system.first; s < system.last; ++s)
        if (score.Stave(s).bthru)
            DrawBarJoin(score, surface, std::uint16_t(s), bar.btyp, x, others, direct, full);

    for (int s = system.first; s <= system.last; ++s) {
        const Colour c = s == system.first ? first : others;
        if (surface.IsPrint() && bar.btyp == blNormal)
            PrintBarlineBand(score, surface, std::uint16_t(s), x - 1);
        else
            DrawBarlineSegment(score, surface, std::uint16_t(s), bar.btyp, x, c, direct);
    }

    // Numbers get the asked colour, not the per-stave ones, so a request for paper reaches them as
    // well.
    const Colour numberColour = surface.IsPrint() ? Colour(0) : colour;
    for (int s = system.first; s <= system.last; ++s)
        DrawBarNumber(score, surface, std::uint16_t(s), x, bar, direct, numberColour);
}

void DrawBarNumber(const Score& score, const DrawSurface& surface, std::uint16_t stave, int x, const TBarlineData& bar, bool direct,
                   Colour colour)
{
    // A forced number overrides both the bar's show flag and the stave's showbn, but appears at
    // the system's first stave alone.
    const bool forced = bar.fbn != 0;
    if (!bar.show && !forced)
        return;
    const TStave& st = score.Stave(stave);
    if (!st.showbn && !forced)
        return;
    if (forced) {
        if (!IsFirstStaveOfSystem(score, stave))
            return;
        // Erasing stays in paper, or a forced number would never go away.
        if (colour != surface.Settings().PaperColour)
            colour = surface.IsPrint() ? surface.Settings().InkColour : ForcedBarNumberColour;
    }
    // Numbers below 2 are left out even when forced.
    if (bar.bn < 2 || score.ScoreSettings.barnumtype != bnpAboveBarline)
        return;
    if (!surface.Ready())
        return;

    const TFont& font = score.ScoreSettings.barNumberFont;
    const std::string text = std::to_string(bar.bn);
    const int width = ScoreTextWidth(font, text);
    const int height = TextHeightIn(font, "0");
    const bool boxed = score.ScoreSettings.boxedbarnums;
    const int left = x - width / 2;
    // Stands two gaps above sy, 3 pixels higher when boxed: sy 100, gap 8 and height 12 give 69
    // boxed and 72 plain. The height is that of "0", so numbers line up whatever their digits.
    const int top = st.sy - 2 * StaveGap(score, stave) - height - (boxed ? 3 : 0);
    DrawScoreText(surface, text, font, left, top, colour, direct, false);
    if (boxed) {
        const int blank = ScoreTextWidth(font, " ");
        DrawFrameLines(surface, left - blank, top, left + width + blank, top + height, 1, colour, direct);
    }
}

void InstallBarlineDrawers()
{
    SetObjectDrawer(TDrawerId::Barline, BarlineDrawer);
}
