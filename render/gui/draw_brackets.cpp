/*
 * Draws what ties staves together at their left ends: system lines, bracket hooks and thick lines,
 * and braces. Positions come from each stave's centre y, its gap and its line count, and the flags
 * on a stave and on its neighbour above decide which pieces appear. The system-start routine puts
 * the pieces together for one stave, while the page drawing calls them one by one through hooks.
 * Braces have separate screen and print forms that share one profile function. Nothing is stored
 * between calls.
 */
#include "render/gui/draw_brackets.h"

#include "model/frame.h"
#include "model/groups.h"
#include "model/score.h"
#include "model/utilities.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/primitives.h"
#include "render/gui/styled_lines.h"
#include "render/gui/surface.h"
#include "render/gui/page_image.h"

#include <algorithm>

// Indexed by line count and multiplied by the stave gap. Five lines run from -2 to 2 and four from
// -1 to 2. A one-line stave has -1 and 1, a space on either side of its line, which is why the
// joins treat it separately.
const std::array<std::int8_t, 7> StaveTopLines = {0, -1, 0, -1, -1, -2, -2};
const std::array<std::int8_t, 7> StaveBottomLines = {0, 1, 1, 1, 2, 2, 3};
const std::array<std::uint8_t, 3> BraceGapTable = {6, 4, 4};

namespace {
namespace brackets_detail {

constexpr std::uint8_t BracketTopGlyph = 42;
constexpr std::uint8_t BracketBottomGlyph = 43;

// Staves count from 1 to NStaves inclusive. The range is tested before the array is read, so
// callers may pass a neighbour's number unchecked.
bool Exists(const Score& score, int stave) { return stave >= 1 && stave <= score.NStaves && score.Staves[stave]; }

// A line count outside 1..6 is treated as five lines, which keeps the table lookups in range.
int LineIndex(const TStave& st) { return st.lines >= 1 && st.lines <= 6 ? st.lines : 5; }

// The hooks are drawn for a normal stave: a one-line stave has its line two
// spaces nearer the centre, a small stave its outer lines (8 - 5) x 2 nearer.
int HookShift(const Score& score, int stave)
{
    // With gaps of 8 and 5, a normal one-line stave shifts by 2 x 8 = 16, a small five-line stave
    // by 6, and a small one-line stave by 2 x 5 + 6 = 16. The top hook adds the shift to the
    // stave's y and the bottom hook subtracts it, so both move towards the centre.
    const TStave& st = score.Stave(stave);
    const int gap = StaveGap(score, stave);
    int shift = st.lines == 1 ? 2 * gap : 0;
    if (gap < StaveGapTable[0])
        shift += (StaveGapTable[0] - StaveGapTable[1]) * 2;
    return shift;
}

// Where the joins leave a stave and reach the next: the outer line, or the
// centre line of a one-line stave.
int JoinBottomY(const Score& score, int stave) { return score.Stave(stave).lines == 1 ? score.Stave(stave).sy : StaveBottomLineY(score, stave); }
int JoinTopY(const Score& score, int stave) { return score.Stave(stave).lines == 1 ? score.Stave(stave).sy : StaveTopLineY(score, stave); }

// The curly profile at row y of a brace from top to bottom, amplitude a:
// the left and right ends of the row, left of x.
void CurlyRow(int y, int top, int bottom, int amplitude, int& left, int& right)
{
    // t runs from 0 to 2 down the brace and is folded back at 1, so the lower half mirrors the
    // upper. The caller must make sure that bottom is greater than top, or this divides by zero.
    double t = 2.0 * (y - top) / (bottom - top);
    if (t > 1)
        t = 2 - t;
    // m bends the stroke to one side and back, o is half its thickness and r slants it out to the
    // point in the middle. With amplitude 40 the tip gives left 1 and right 0, a quarter of the
    // way down 7 and 2, and the middle 9 and 8. The added 1 keeps every row at least one pixel
    // wide.
    const double m = 2 * t * (t - 0.5) * (t - 1);
    const double o = 0.2 * t * (1 - t);
    const double r = 0.2 * t;
    left = int(RoundHalfEven(amplitude * (m + r + o))) + 1;
    right = int(RoundHalfEven(amplitude * (m + r - o)));
}

} // namespace brackets_detail
} // namespace

// A five-line stave with y 100 and gap 8 has its top line at 100 - 2 x 8 = 84 and its bottom line
// at 116.
int StaveTopLineY(const Score& score, int stave)
{
    const TStave& st = score.Stave(stave);
    return st.sy + StaveGap(score, stave) * StaveTopLines[brackets_detail::LineIndex(st)];
}

int StaveBottomLineY(const Score& score, int stave)
{
    const TStave& st = score.Stave(stave);
    return st.sy + StaveGap(score, stave) * StaveBottomLines[brackets_detail::LineIndex(st)];
}

void DrawBracketTop(const Score& score, const DrawSurface& surface, int stave, Colour colour)
{
    if (!brackets_detail::Exists(score, stave) || !score.Stave(stave).bracket)
        return;
    // When the stave above carries the bracket down, this stave is inside a bracket already begun,
    // so it gets no top hook.
    if (stave != 1 && score.Staves[stave - 1] && score.Stave(stave - 1).brackdown)
        return;
    const TStave& st = score.Stave(stave);
    DrawSymbol(surface, brackets_detail::BracketTopGlyph, st.minx, st.sy + brackets_detail::HookShift(score, stave), false,
               false, colour);
}

// A stave with brackdown passes its bracket on to the next stave, so the hook waits for the
// bracketed stave without that flag.
void DrawBracketBottom(const Score& score, const DrawSurface& surface, int stave, Colour colour)
{
    if (!brackets_detail::Exists(score, stave) || score.Stave(stave).brackdown || !score.Stave(stave).bracket)
        return;
    const TStave& st = score.Stave(stave);
    DrawSymbol(surface, brackets_detail::BracketBottomGlyph, st.minx, st.sy - brackets_detail::HookShift(score, stave), false,
               false, colour);
}

void DrawSystemBarline(const Score& score, const DrawSurface& surface, int stave, Colour colour)
{
    using namespace brackets_detail;
    if (!Exists(score, stave))
        return;
    const TStave& st = score.Stave(stave);
    const bool aboveJoins = stave > 1 && score.Staves[stave - 1] && score.Stave(stave - 1).join;
    // A stave gets its own left line only if something ties it to a neighbour or a bracket,
    // including a join that comes down from the stave above. A one-line stave has no height to
    // close.
    if (st.lines > 1 && (st.bracket || st.brackdown || st.join || aboveJoins))
        DrawLine(surface, st.minx, StaveTopLineY(score, stave), st.minx, StaveBottomLineY(score, stave), 1, colour, false);
    if (stave >= score.NStaves || !Exists(score, stave + 1))
        return;
    const int next = stave + 1;
    if (st.join)
        DrawLine(surface, st.minx, JoinBottomY(score, stave), st.minx, JoinTopY(score, next), 1, colour, false);
    // The thick line reaches two spaces into both staves. On five-line staves that is exactly the
    // centre line (116 - 16 = 100 for y 100 and gap 8), so the pieces above and below a middle
    // stave meet there.
    if (st.brackdown)
        DrawLine(surface, st.minx - 3, JoinBottomY(score, stave) - 2 * StaveGap(score, stave), st.minx - 3,
                 JoinTopY(score, next) + 2 * StaveGap(score, next), 4, colour, false);
}

void DrawStaveBrackets(const Score& score, const DrawSurface& surface, int first, int last, Colour colour)
{
    const int nearGap = BraceGapTable[0] - 4;   // clear of the stave's left line
    int c = nearGap;
    // A run opens at the first stave with the brace flag and closes at the next existing stave
    // without it, which is still covered. With the flag on staves 2 and 3 but not 4, one brace
    // goes from the top of 2 to the bottom of 4. Nothing is painted until the closing stave is
    // met.
    bool open = false;
    bool square = false;
    int top = 0;
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& st = score.Stave(s);
        // Staves outside a run are skipped before the bracket test, so their brackets cannot push
        // out a later brace.
        if (!open && !st.brace)
            continue;
        if (!open) {
            open = true;
            top = StaveTopLineY(score, s);
            // The first stave of the run settles the shape, and sqbrace on the later ones is not
            // looked at.
            square = st.sqbrace;
        }
        // A bracket in the run pushes the brace out past it.
        if (st.bracket)
            c = BraceGapTable[0];
        if (st.brace)
            continue;
        const int bottom = StaveBottomLineY(score, s);
        if (surface.IsPrint())
            PrintSquareOrCurlyBrace(surface, st.minx - c, top, bottom, square, colour);
        else
            DrawSquareOrCurlyBrace(surface, st.minx - c, top, bottom, square, colour);
        // Back to the near distance, so a bracket in this run does not move the next brace.
        c = nearGap;
        open = false;
    }
}

void DrawSystemStart(const Score& score, const DrawSurface& surface, int stave)
{
    const FrameSettings& settings = surface.Settings();
    if (!brackets_detail::Exists(score, stave))
        return;
    const StaveRange system = GetStaveGroup(score, stave);
    DrawBracketTop(score, surface, stave, settings.InkColour);
    // The join and thick line that reach this stave from above belong to the previous stave's
    // call, so that one is repeated here. The first stave of a system has nothing to join upwards.
    if (stave != system.first)
        DrawSystemBarline(score, surface, stave - 1, settings.InkColour);
    DrawSystemBarline(score, surface, stave, settings.InkColour);
    // The whole system is walked, not just this stave, because a brace that covers it may begin
    // above or end below.
    DrawStaveBrackets(score, surface, system.first, system.last, settings.InkColour);
}

void DrawSquareOrCurlyBrace(const DrawSurface& surface, int x, int top, int bottom, bool square, Colour colour)
{
    if (square) {
        DrawLine(surface, x, top + 1, x - 5, top + 1, 2, colour, false);
        DrawLine(surface, x - 5, top + 1, x - 5, bottom - 3, 2, colour, false);
        DrawLine(surface, x, bottom - 3, x - 5, bottom - 3, 2, colour, false);
        return;
    }
    // A brace without height has no profile.
    if (bottom <= top)
        return;
    for (int y = top; y <= bottom; ++y) {
        int left = 0;
        int right = 0;
        brackets_detail::CurlyRow(y, top, bottom, 40, left, right);
        DrawLine(surface, x - left, y, x - right, y, 1, colour, false);
    }
}

void PrintSquareOrCurlyBrace(const DrawSurface& surface, int x, int top, int bottom, bool square, Colour colour)
{
    // Only black reaches the print target.
    if (!surface.Ready() || colour != 0)
        return;
    Canvas canvas = surface.MakeCanvas();
    const int px = surface.X(x);
    if (square) {
        const int pt = surface.Y(top) + 3;
        const int pb = surface.Y(bottom) - 5;
        // The last two arguments are the end point with y before x, the reverse of the start
        // point's order.
        DrawStyledLine(canvas, px, pt, false, false, 0, lsSolid, 0, 0, 4, pt, px - 15);
        DrawStyledLine(canvas, px - 15, pt, false, false, 0, lsSolid, 0, 0, 4, pb, px - 15);
        DrawStyledLine(canvas, px, pb, false, false, 0, lsSolid, 0, 0, 4, pb, px - 15);
        return;
    }
    if (bottom <= top)
        return;
    // Walks print rows rather than page rows, with amplitude 120 = 3 x 40, so the curve is
    // computed afresh for each print row instead of in steps of three.
    for (int y = 3 * top; y <= 3 * bottom; ++y) {
        int left = 0;
        int right = 0;
        brackets_detail::CurlyRow(y, 3 * top, 3 * bottom, 120, left, right);
        // y is already in print pixels, so only the offset is added. Passing it through surface.Y
        // would scale it a second time.
        const int py = y + surface.OffsetY();
        DrawStyledLine(canvas, px - left, py, false, false, 0, lsSolid, 0, 0, 1, py, px - right);
    }
}

void DrawFrameLines(const DrawSurface& surface, int x1, int y1, int x2, int y2, int width, Colour colour, bool direct)
{
    // Each line starts at the corner where the one before ended. Turning one of them round would
    // upset the corner pixels when drawing direct.
    DrawLine(surface, x1, y1, x2, y1, width, colour, direct);
    DrawLine(surface, x2, y1, x2, y2, width, colour, direct);
    DrawLine(surface, x2, y2, x1, y2, width, colour, direct);
    DrawLine(surface, x1, y2, x1, y1, width, colour, direct);
}

void InstallBracketDrawing()
{
    TPageDrawingHooks hooks = PageDrawingHooks();
    hooks.drawStaveBrackets = DrawStaveBrackets;
    hooks.drawBracketTop = DrawBracketTop;
    hooks.drawBracketBottom = DrawBracketBottom;
    hooks.drawSystemBarline = DrawSystemBarline;
    hooks.drawFrameLines = DrawFrameLines;
    SetPageDrawingHooks(hooks);
}
