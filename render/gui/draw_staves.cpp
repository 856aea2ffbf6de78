/*
 * Draws stave lines and the signs that stand on them: clefs, key and time signatures, accidentals,
 * wiggle chains, ledger lines, bar counts and the marks seen only on screen. Heights on the stave
 * are counted in half gaps from the centre line and turned into y by StavePositionY, which key
 * accidentals and ledger lines share. For print, lines become filled bands in coordinates three
 * times as fine, while on screen they are drawn with a pen. The dispatcher reaches the painters
 * through small adapters that unpack or repack an object's data, and these are registered by
 * InstallStaveDrawers at the end.
 */
#include "render/gui/draw_staves.h"

#include "model/frame.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/musical_state.h"
#include "model/score.h"
#include "model/symbols.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_brackets.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/draw_texts.h"
#include "render/gui/primitives.h"
#include "render/gui/score_text.h"
#include "render/gui/surface.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace {


constexpr std::uint8_t KeyGlyphFlat = 44, KeyGlyphSharp = 46, KeyGlyphNatural = 48;
constexpr std::uint8_t KeyGlyphSmallFlat = 121, KeyGlyphSmallSharp = 122, KeyGlyphSmallNatural = 123;
constexpr std::uint8_t WiggleGlyph = 157, WiggleTopGlyph = 240, WiggleBottomGlyph = 241;
// The ten digits follow one another from these bases: a 4 is 8 + 4 = 12, or 190 + 4 = 194 in small
// form.
constexpr std::uint8_t TimeDigitBase = 8, SmallDigitBase = 190;

TFont StaveTextFont(const char* name, int size, std::uint8_t style = 0)
{
    TFont f;
    f.name = name;
    f.size = size;
    f.style = style;
    f.charset = 1;
    return f;
}

// Stave 0 is accepted when it is allocated. Functions that need a real stave test for that
// themselves.
bool StaveAllocated(const Score& score, int n) { return n >= 0 && n <= score.NStaves && score.Staves[n]; }

// A size above 2 uses the gap of size 2, which keeps the table index in range.
int LineGapOf(const TStave& stave) { return StaveGapTable[std::min<int>(stave.size, 2)]; }

} // namespace

// ---------------------------------------------------------------------------
// Tables

const std::array<TKeySigRow, ClefKindCount> KeySigPositions = {{
    {{4, 1, 5, 2, -1, 3, 0}, {0, 3, -1, 2, -2, 1, -3}},          // G
    {{2, -1, 3, 0, -3, 1, -2}, {-2, 1, -3, 0, -4, -1, -5}},      // F
    {{3, 0, 4, 1, -2, 2, -1}, {-1, 2, -2, 1, -3, 0, -4}},        // C0
    {{-2, 2, -1, 3, 0, 4, 1}, {1, 4, 0, 3, -1, 2, -2}},          // C2
    {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},              // none
    {{4, 1, 5, 2, -1, 3, 0}, {0, 3, -1, 2, -2, 1, -3}},          // percussion 1
    {{4, 1, 5, 2, -1, 3, 0}, {0, 3, -1, 2, -2, 1, -3}},          // percussion 2
}};

// Indexed by the kind given to DrawTimeSymbol. A row holds the upper figure, its small form, the
// lower figure and its small form. Figures are a digit base plus the digit, so 3/4 reads 8 + 3 =
// 11, 190 + 3 = 193, 8 + 4 = 12 and 190 + 4 = 194.
const std::array<TTimeSymbolGlyphs, 15> TimeSymbolGlyphs = {{
    {19, 238, NoSymbol, NoSymbol},   // common time
    {20, 239, NoSymbol, NoSymbol},   // cut time
    {9, 191, NoSymbol, NoSymbol},    // 1, one gap lower
    {10, 192, 10, 192},              // 2/2
    {11, 193, 10, 192},              // 3/2
    {10, 192, 12, 194},              // 2/4
    {11, 193, 12, 194},              // 3/4
    {12, 194, 12, 194},              // 4/4
    {13, 195, 12, 194},              // 5/4
    {14, 196, 12, 194},              // 6/4
    {15, 197, 12, 194},              // 7/4
    {11, 193, 16, 198},              // 3/8
    {14, 196, 16, 198},              // 6/8
    {17, 199, 16, 198},              // 9/8
    {NoSymbol, NoSymbol, 16, 198},   // 12/8: the 1 and 2 side by side
}};

// Pixel offsets from the clef's point to the text of the 8; a negative dy lifts it above. Clefs
// other than treble and bass get no offset, so their digit starts at the clef's own point.
TClefDigitOffset ClefDigitOffset(int clefKind, bool above, bool smallStave)
{
    if (clefKind == ckTreble) {
        if (above)
            return smallStave ? TClefDigitOffset{-4, -29} : TClefDigitOffset{-5, -46};
        return smallStave ? TClefDigitOffset{-6, 16} : TClefDigitOffset{-6, 26};
    }
    if (clefKind == ckBass) {
        if (above)
            return smallStave ? TClefDigitOffset{-6, -20} : TClefDigitOffset{-8, -32};
        return smallStave ? TClefDigitOffset{-13, 5} : TClefDigitOffset{-16, 8};
    }
    return {0, 0};
}

// p counts half gaps upwards from the centre line, while y grows downwards. With staveY 100 and a
// gap of 8, p = 3 gives 88 and p = -3 gives 112. Multiplying before halving keeps odd gaps close:
// a gap of 5 at p = 3 moves 7, not 6.
int StavePositionY(int staveY, int gap, int p)
{
    return staveY - (gap * p) / 2;
}

// ---------------------------------------------------------------------------
// Stave lines

void DrawStaveLines(const DrawSurface& surface, const TStave& stave, Colour colour)
{
    if (surface.IsPreview())
        return;
    // A hidden stave leaves no lines on paper; on screen it is shown in InvisibleColour instead.
    if (surface.IsPrint() && stave.invisible)
        return;
    // A stave without width or without lines has nothing to draw, and the print band below needs a
    // right edge beyond the left.
    if (stave.minx >= stave.maxx || stave.lines == 0)
        return;
    if (!surface.IsPrint() && stave.invisible)
        colour = surface.Settings().InvisibleColour;
    if (!surface.Ready())
        return;
    const int gap = LineGapOf(stave);
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(colour, 1, PenMode::Copy);
    for (int n = 0; n < stave.lines; ++n) {
        // 0, +1, -1, +2, -2, ...: the centre line, then below and above in turn
        const int k = (n + 1) / 2 * (n % 2 == 1 ? 1 : -1);
        // Five lines around sy 100 with a gap of 8 come out at 100, 108, 92, 116 and 84. With an
        // even number of lines the extra one lies below.
        const int y = stave.sy + gap * k;
        // Print coordinates are three to a pixel. A line at y = 100 becomes a band from 299 to
        // 301, centred on 3 * y, and the colour plays no part.
        if (surface.IsPrint())
            FillPrintBand(surface, 3 * stave.minx, 3 * y - 1, 3 * stave.maxx - 3, 3 * y + 1);
        else
            canvas.Line(stave.minx, y - 1, stave.maxx, y - 1);
    }
}

void DrawStaveLinesColour(const Score& score, const DrawSurface& surface, int stave, Colour colour)
{
    if (stave <= 0 || !StaveAllocated(score, stave))
        return;
    DrawStaveLines(surface, score.Stave(stave), colour);
}

void RedrawStaveLines(const Score& score, const DrawSurface& surface, int stave)
{
    DrawStaveLinesColour(score, surface, stave, surface.Settings().InkColour);
}

void DrawStaveLinesRange(const Score& score, const DrawSurface& surface, int first, int last, Colour colour)
{
    // Each stave is tested on its own, so a range may include numbers that have no stave.
    for (int n = first; n <= last; ++n)
        DrawStaveLinesColour(score, surface, n, colour);
}

void DrawStaveLinesXor(const Score& score, const DrawSurface& surface, int stave, int x1, int y, Colour colour, int count, int x2)
{
    // Never on paper: this pen combines with what is already there, which suits only feedback on
    // screen.
    if (surface.IsPrint() || !surface.Ready())
        return;
    // A stave that is not allocated falls back to the normal gap, so lines can be shown where no
    // stave exists yet.
    const int gap = StaveAllocated(score, stave) ? StaveGap(score, stave) : StaveGapTable[0];
    Canvas canvas = surface.MakeCanvas();
    // Drawing the same lines a second time with this pen takes them off again, so the removing
    // call must repeat the same coordinates, count and colour.
    canvas.SetPen(colour, 1, PenMode::NotXor);
    for (int n = 0; n < count; ++n) {
        const int k = (n + 1) / 2 * (n % 2 == 1 ? 1 : -1);
        canvas.Line(x1, y + gap * k - 1, x2, y + gap * k - 1);
    }
}

// ---------------------------------------------------------------------------
// Clefs

void DrawClef(const DrawSurface& surface, const TClefData& clef, int x, int y, bool small, bool direct,
              Colour colour)
{
    DrawSymbol(surface, ClefCode(clef), x, y, small, direct, colour);
    if (clef.oct8up || clef.oct8dn)
        DrawClefOctaveDigit(surface, clef, small, direct, colour, y, x);
}

void DrawClefOctaveDigit(const DrawSurface& surface, const TClefData& clef, bool smallStave, bool direct,
                         Colour colour, int y, int x)
{
    // Tested again although DrawClef has done so, because this function can also be called by
    // itself.
    if (!clef.oct8up && !clef.oct8dn)
        return;
    // If both flags were set, the upper position would win.
    const TClefDigitOffset d = ClefDigitOffset(clef.clef, clef.oct8up != 0, smallStave);
    const TFont font = StaveTextFont("Times New Roman", smallStave ? 8 : 12);
    DrawScoreText(surface, "8", font, x + d.dx, y + d.dy, colour, direct, false);
}

// ---------------------------------------------------------------------------
// Key signatures

void DrawKeyAccidental(const Score& score, const DrawSurface& surface, int stave, int position, int kind, int ks, int& x,
                       Colour colour, bool direct)
{
    // x belongs to the caller and moves on past each accidental, so a series is drawn by calling
    // this repeatedly with the same variable. The sign of kind picks flat, natural or sharp.
    if (!StaveAllocated(score, stave))
        return;
    const TStave& st = score.Stave(stave);
    const bool small = st.size != 0;
    std::uint8_t code;
    if (kind < 0)
        code = small ? KeyGlyphSmallFlat : KeyGlyphFlat;
    else if (kind > 0)
        code = small ? KeyGlyphSmallSharp : KeyGlyphSharp;
    else
        code = small ? KeyGlyphSmallNatural : KeyGlyphNatural;
    // The small glyphs are small pictures already: no further shrinking.
    DrawSymbol(surface, code, x, StavePositionY(st.sy, LineGapOf(st), position), false, direct, colour);
    // The step follows the new key ks and not the accidental drawn, so naturals placed before
    // sharps also step by 10. In a key of two sharps, x goes from 50 to 60 to 70.
    x += small ? 6 : ks > 0 ? 10 : 8;
}

void DrawKeySignature(const Score& score, const DrawSurface& surface, int stave, int x, Colour colour, bool direct, std::uint32_t packedKey)
{
    if (!StaveAllocated(score, stave))
        return;
    const TStave& st = score.Stave(stave);
    // The low byte is a signed count, flats negative: three flats arrive as 0xFD and the cast
    // brings back -3. The clamp to 7 keeps later indexes inside the seven positions of a row.
    const int ks = std::clamp<int>(std::int8_t(packedKey & 0xFF), -7, 7);
    const bool nat = ((packedKey >> 8) & 0xFF) != 0;

    if (surface.Settings().DebugOption('E') && !surface.IsPrint())
        DrawDot(surface, x, st.sy, 2, 0xFF0000);

    // The key before this one on the stave; before the stave's first, the
    // key its part ends the previous system in.
    int old = 0;
    int oldX = 0;
    bool found = false;
    // Looks for the nearest key to the left by x and not by slot, so the order of the objects does
    // not matter.
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otKeysig && o.x < x && (!found || o.x > oldX)) {
            old = std::clamp<int>(o.keysig.ks, -7, 7);
            oldX = o.x;
            found = true;
        }
    }
    // When nothing is known about an earlier key, it counts as a key without accidentals and
    // nothing is cancelled.
    if (!found)
        old = std::clamp(KeyBeforeStave(score, stave).value_or(0), -7, 7);

    // The clamp keeps the clef a valid row of KeySigPositions.
    const int clef = std::clamp(ClefInForceAtOrTreble(score, st, x), 0, ClefKindCount - 1);
    const TKeySigRow& row = KeySigPositions[std::size_t(clef)];
    // A key of 0 yields the flats row, which does no harm as the loops then run zero times.
    auto positionsOf = [&](int key) -> const std::array<std::int8_t, 7>& {
        return key > 0 ? row.sharps : row.flats;
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };

    // Cancel the old key first.
    if ((nat || ks == 0) && old != 0 && sign(old) != sign(ks)) {
        // Reached when the accidentals change kind or vanish: from three sharps to no key gives
        // three naturals at the old sharps' positions. They start 2 to the left, and the shift is
        // taken back before the new key follows.
        x -= 2;
        for (int i = 0; i < std::abs(old); ++i)
            DrawKeyAccidental(score, surface, stave, positionsOf(old)[std::size_t(i)], 0, ks, x, colour, direct);
        x += 2;
    }

    // An empty key after an empty key: a natural that shows while editing
    // and never prints.
    if (!surface.IsPrint() && ks == 0 && old == 0)
        DrawSymbol(surface, KeyGlyphNatural, x, st.sy, false, direct, colour == surface.Settings().InkColour ? surface.Settings().InvisibleColour : colour);

    // x carries on from wherever the naturals ended, so the new key stands to their right.
    for (int i = 0; i < std::abs(ks); ++i)
        DrawKeyAccidental(score, surface, stave, positionsOf(ks)[std::size_t(i)], sign(ks), ks, x, colour, direct);

    // Fewer accidentals of the same kind: the rest of the old key cancelled.
    if (nat && ks != 0 && sign(old) == sign(ks) && std::abs(old) > std::abs(ks)) {
        // Starts after the accidentals both keys share. From four sharps to two in the treble
        // clef, entries 2 and 3 are cancelled, at positions 5 and 2, to the right of the new
        // sharps.
        for (int i = std::abs(ks); i < std::abs(old); ++i)
            DrawKeyAccidental(score, surface, stave, positionsOf(old)[std::size_t(i)], 0, ks, x, colour, direct);
    }
}

// ---------------------------------------------------------------------------
// Time signatures

void DrawTimeSigNumber(const DrawSurface& surface, int n, int x, int y, bool small, bool direct, Colour colour)
{
    const int base = small ? SmallDigitBase : TimeDigitBase;
    // The two digit sets need different corrections: small ones move up 4, normal ones move right
    // 5.
    if (small)
        y -= 4;
    else
        x += 5;
    // The sign is dropped and only the last three digits remain, so 1234 is drawn as 234.
    n = std::abs(n) % 1000;
    auto glyph = [base](int digit) { return std::uint8_t(base + digit); };
    auto width = [&](int digit) { return SymbolWidth(glyph(digit)); };
    if (n < 10) {
        DrawSymbol(surface, glyph(n), x, y, false, direct, colour);
    } else if (n < 100) {
        // Each digit moves aside by half the width of the other plus the space between, which
        // keeps the pair balanced about x when widths differ. Two digits 10 wide stand at x - 6
        // and x + 6.
        const int t = n / 10, u = n % 10;
        DrawSymbol(surface, glyph(t), x - (width(u) + 3) / 2, y, false, direct, colour);
        DrawSymbol(surface, glyph(u), x + (width(t) + 3) / 2, y, false, direct, colour);
    } else {
        // The same balance for three digits, with 3 pixels between neighbours: widths of 10 each
        // put them at x - 13, x and x + 13.
        const int h = n / 100, t = n / 10 % 10, u = n % 10;
        DrawSymbol(surface, glyph(h), x - (width(t) + width(u)) / 2 - 3, y, false, direct, colour);
        DrawSymbol(surface, glyph(t), x + (width(h) - width(u)) / 2, y, false, direct, colour);
        DrawSymbol(surface, glyph(u), x + (width(h) + width(t)) / 2 + 3, y, false, direct, colour);
    }
}

void DrawTimeSignature(const DrawSurface& surface, const TTimesigData& ts, int x, int y, bool small, bool direct, Colour colour)
{
    const int g = StaveGapTable[small ? 1 : 0];
    switch (ts.spec) {
    case 0:
        // A single figure stands one gap down, midway between the places of the upper and lower
        // figures.
        if (ts.onefig) {
            DrawTimeSigNumber(surface, ts.top, x, y + g, small, direct, colour);
        } else {
            DrawTimeSigNumber(surface, ts.top, x, y, small, direct, colour);
            DrawTimeSigNumber(surface, ts.bot, x, y + 2 * g, small, direct, colour);
        }
        break;
    case 1:
    case 2:
        // Specs 1 and 2 become kinds 0 and 1, the common and cut time rows. The gap is passed on
        // because DrawTimeSymbol works out smallness from it.
        DrawTimeSymbol(surface, ts.spec - 1, x, y, direct, colour, g);
        break;
    default:
        break;
    }
}

void DrawTimeSymbol(const DrawSurface& surface, int kind, int x, int y, bool direct, Colour colour, int gap)
{
    // Keeps kind inside the fifteen rows; other values draw nothing.
    if (kind < 0 || kind > 14)
        return;
    const bool small = gap < StaveGapTable[0];
    int gx = x + 2;
    // Small figures need their own correction, 3 up and 3 to the left. The common and cut time
    // signs keep the normal offset even when small.
    if (kind >= 2 && small) {
        y -= 3;
        gx = x - 3;
    }
    const TTimeSymbolGlyphs& g = TimeSymbolGlyphs[std::size_t(kind)];
    const std::uint8_t upper = small ? g.upperSmall : g.upper;
    const std::uint8_t lower = small ? g.lowerSmall : g.lower;
    const int digits = small ? SmallDigitBase : TimeDigitBase;
    switch (kind) {
    case 0:
    case 1:
        DrawSymbol(surface, upper, gx, y, false, direct, colour);
        break;
    case 2:
        DrawSymbol(surface, upper, gx, y + gap, false, direct, colour);
        break;
    // The table has no single glyph for 12, so the 1 and the 2 are built from the digit base and
    // set 5 to either side, or 3 when small.
    case 14: {
        const int d = small ? 3 : 5;
        DrawSymbol(surface, std::uint8_t(digits + 1), gx - d, y, false, direct, colour);
        DrawSymbol(surface, std::uint8_t(digits + 2), gx + d, y, false, direct, colour);
        DrawSymbol(surface, lower, gx, y + 2 * gap, false, direct, colour);
        break;
    }
    default:
        DrawSymbol(surface, upper, gx, y, false, direct, colour);
        DrawSymbol(surface, lower, gx, y + 2 * gap, false, direct, colour);
        break;
    }
}

// ---------------------------------------------------------------------------
// Bar count over a multi-bar rest

void DrawBarCountNumber(const Score& score, const DrawSurface& surface, std::uint16_t stave, std::uint8_t index,
                        Colour colour, bool small, bool direct)
{
    if (stave < 1 || !StaveAllocated(score, stave) || index < 1 || index > score.Stave(stave).nobj)
        return;
    // Loading and editing keep the count in the rest (CacheMultiRestCounts).
    const int n = ShownMultiRestBarCount(score, stave, index);
    // Zero or less means there is no count to show, and the digit loops below would find no digits
    // either.
    if (n <= 0)
        return;
    const TStave& st = score.Stave(stave);
    const TScoreObject& o = st.objects[index];
    int digits = 0;
    for (int v = n; v > 0; v /= 10)
        ++digits;
    // Every digit gets the width of the 9 (8 + 9 = 17) plus 4, so the columns are even whatever
    // the number.
    int step = SymbolWidth(17) + 4;
    int total = digits * step;
    if (small) {
        step = MulDiv(step, StaveGapTable[1], StaveGapTable[0]);
        total = MulDiv(total, StaveGapTable[1], StaveGapTable[0]);
    }
    // One gap above the top line: five lines give 5 / 2 + 1 = 3 gaps up from the centre. The
    // normal gap is used for small staves too.
    const int y = st.sy - (st.lines / 2 + 1) * StaveGapTable[0];
    int x = o.x + total / 2;
    // Digits come off the low end, so drawing runs from right to left: for 123 the 3 is placed
    // first, then the 2 and the 1, each a step further left.
    for (int v = n; v > 0; v /= 10) {
        DrawSymbol(surface, std::uint8_t(TimeDigitBase + v % 10), x, y, small, direct, colour);
        x -= step;
    }
}

// ---------------------------------------------------------------------------
// Accidental objects

void DrawAccidentalObject(const DrawSurface& surface, int x, int y, int gap, bool direct, Colour colour,
                          const TAccidentalData& acc)
{
    if (surface.Settings().DebugOption('E') && !surface.IsPrint())
        DrawDot(surface, x, y, 2, 0xFF);
    x -= 3;
    // The size of the accidental and the size of the stave are separate: asz shifts the sign here
    // and affects its form, while the gap decides below whether the symbol is shrunk.
    const bool smallAcc = acc.asz == 1;
    if (smallAcc) {
        x += 2;
        y += 1;
    }
    const std::uint8_t glyph = AccidentalGlyph(acc);
    if (glyph == 0)
        return;   // not an accidental kind
    const bool shrink = gap < StaveGapTable[0];
    const bool smallDoubleSharp = acc.atyp == 2 && smallAcc;
    // A small double flat is put together from two small flats, 2 to either side of x.
    if (acc.atyp == -2 && smallAcc) {
        DrawSymbol(surface, KeyGlyphSmallFlat, x - 2, y, false, direct, colour);
        DrawSymbol(surface, KeyGlyphSmallFlat, x + 2, y, false, direct, colour);
    } else if (smallDoubleSharp) {
        // A small double sharp is drawn as a letter x, so its offsets are those of text and not of
        // a symbol.
        DrawScoreText(surface, "x", StaveTextFont("Arial", 8), x - 6, y - 7, colour, direct, false);
    } else {
        DrawSymbol(surface, glyph, x, y, shrink, direct, colour);
    }

    if (acc.paren) {
        // The brackets are set around the ink of the regular glyph, even where the sign itself was
        // drawn as two flats or as a letter.
        const SymbolOffset nudge = SymbolOffsets[glyph];
        const SymbolBox& ink = SymbolMetrics(glyph);
        const TFont font = StaveTextFont("Times New Roman", smallAcc ? 10 : 12);
        const int ty = y + nudge.y - (smallAcc ? 9 : 10);
        // Beside the letter x the left bracket stands 9 closer than beside a symbol.
        const int dx = smallDoubleSharp ? -18 : -27;
        DrawScoreText(surface, "(", font, x + nudge.x + ink.left + dx, ty, colour, direct, false);
        DrawScoreText(surface, ")", font, x + nudge.x + ink.right - 19, ty, colour, direct, false);
    }
}

// ---------------------------------------------------------------------------
// Wiggle chains

void DrawOrnament(const DrawSurface& surface, int x, int y, Colour colour, bool small, bool direct, std::uint32_t packed)
{
    // The count is a signed byte, so zero and negative values draw nothing. The next two bytes are
    // flags for the top and bottom ends.
    const int count = std::int8_t(packed & 0xFF);
    const bool top = ((packed >> 8) & 0xFF) != 0;
    const bool bottom = ((packed >> 16) & 0xFF) != 0;
    if (!small)
        y += 6;
    x += 2;
    // The chain grows upwards from y, one piece per stave gap. With a count of 1, both ends fall
    // on the same piece.
    for (int i = 1; i <= count; ++i) {
        DrawSymbol(surface, WiggleGlyph, x, y, small, direct, colour);
        if (i == 1 && bottom)
            DrawSymbol(surface, WiggleBottomGlyph, x, y, small, direct, colour);
        if (i == count && top)
            DrawSymbol(surface, WiggleTopGlyph, x, y, small, direct, colour);
        y -= StaveGapTable[small ? 1 : 0];
    }
}

// ---------------------------------------------------------------------------
// Ledger lines

void DrawLedgerLine(const DrawSurface& surface, int staveY, int x, int w, bool direct, Colour colour, int p, int gap)
{
    const int y = StavePositionY(staveY, gap, p);
    if (surface.IsPrint()) {
        // The print band is always black: a line asked in paper colour (a
        // hidden stave) is left out rather than printed.
        if (colour == surface.Settings().PaperColour)
            return;
        // Three units to a pixel, as for stave lines: x = 50 with w = 7 gives a band from 129 to
        // 174.
        FillPrintBand(surface, 3 * (x - w), 3 * y - 1, 3 * (x + w) + 3, 3 * y + 1);
        return;
    }
    // Drawn at y - 1 like the stave lines on screen, so that ledger lines keep the same spacing
    // from them.
    DrawLine(surface, x - w + 1, y - 1, x + w + 1, y - 1, 1, colour, direct);
}

// ---------------------------------------------------------------------------
// Screen-only marks

void DrawSmallLabel(const DrawSurface& surface, int x, int y, int kind, const std::string& text, Colour colour)
{
    // Labels help with editing and never reach paper. Ready is tested as well, before any text is
    // drawn.
    if (surface.IsPrint() || !surface.Ready())
        return;
    TFont font;
    switch (kind) {
    case 0: font = StaveTextFont("Arial", 7); break;
    case 1: font = StaveTextFont("Arial", 6); break;
    default: font = StaveTextFont("Arial", 8, fsBold); break;
    }
    DrawScoreText(surface, text, font, x, y, colour, false, false);
}

namespace {

// A line across the whole image with its caption in the middle, for the editing screen only. The
// mark hangs `below` pixels under the stave's maxy.
void DrawBreakMark(const Score& score, const DrawSurface& surface, int stave, const char* text, std::uint8_t style, Colour colour,
                   int below)
{
    if (!surface.IsEditingScreen() || !surface.Ready())
        return;
    if (stave < 1 || !StaveAllocated(score, stave))
        return;
    const TFont font = StaveTextFont("Arial", 12, style);
    // Measured in the very font the caption is drawn with; otherwise the gap left in the line
    // would not fit the text.
    const QFontMetrics metrics(ScoreQFont(font));
    const int w = metrics.horizontalAdvance(QString::fromLatin1(text));
    const int h = metrics.height();
    const int imageWidth = surface.Image()->width();
    const int y = score.Stave(stave).maxy + below;
    Canvas canvas = surface.MakeCanvas();
    canvas.SetPen(colour, 4, PenMode::NotXor);
    // The line stops on both sides of the caption. In an image 800 wide with a caption of 100, the
    // pieces run from 0 to 350 and from 450 to 800, and the text starts at 350.
    canvas.Line(0, y, (imageWidth - w) / 2, y);
    canvas.Line((imageWidth + w) / 2, y, imageWidth, y);
    DrawScoreText(surface, text, font, (imageWidth - w) / 2, y - h / 2, colour, true, false);
}

} // namespace

void DrawSectionBreakMark(const Score& score, const DrawSurface& surface, int stave)
{
    if (!StaveAllocated(score, stave) || !score.Stave(stave).endsec)
        return;
    // Section marks hang 5 below the stave and page marks 20, so a stave with both flags shows
    // them one under the other.
    DrawBreakMark(score, surface, stave, "  Section Break  ", fsItalic, LightenColour(surface.Settings().InvisibleColour, 0.5), 5);
}

void DrawPageBreakMark(const Score& score, const DrawSurface& surface, int stave)
{
    if (!StaveAllocated(score, stave) || !score.Stave(stave).pagebreak)
        return;
    DrawBreakMark(score, surface, stave, "  Page Break  ", fsBold | fsItalic, DarkenColour(surface.Settings().InvisibleColour, 0.1), 20);
}

// ---------------------------------------------------------------------------
// Dispatcher entries

namespace {

std::uint8_t ClefDrawer(const ObjectDrawCall& c)
{
    DrawClef(c.surface, c.object.clef, c.object.x, c.object.y, c.small, c.direct, c.colour);
    return 0;
}

std::uint8_t KeysigDrawer(const ObjectDrawCall& c)
{
    const TKeysigData& k = c.object.keysig;
    // Packs the key the way DrawKeySignature reads it: -3 with nat 1 becomes 0x1FD. Casting ks to
    // an unsigned byte first stops a negative value from filling the higher bytes.
    const std::uint32_t packed = std::uint32_t(std::uint8_t(k.ks)) | std::uint32_t(k.nat) << 8
                               | std::uint32_t(k.third) << 16;
    DrawKeySignature(c.score, c.surface, c.stave, c.object.x, c.colour, c.direct, packed);
    return 0;
}

std::uint8_t TimesigDrawer(const ObjectDrawCall& c)
{
    const bool small = StaveGap(c.score, c.stave) == StaveGapTable[1];
    DrawTimeSignature(c.surface, c.object.timesig, c.object.x, c.object.y, small, c.direct, c.colour);
    return 0;
}

std::uint8_t CommonTimeDrawer(const ObjectDrawCall& c)
{
    // The kind comes straight from the object's first byte; DrawTimeSymbol turns away values
    // outside its table.
    DrawTimeSymbol(c.surface, c.object.data[0], c.object.x, c.object.y, c.direct, c.colour, StaveGap(c.score, c.stave));
    return 0;
}

std::uint8_t AccidentalDrawer(const ObjectDrawCall& c)
{
    DrawAccidentalObject(c.surface, c.object.x, c.object.y, StaveGap(c.score, c.stave), c.direct, c.colour,
                         c.object.accidental);
    return 0;
}

std::uint8_t OtherDrawer(const ObjectDrawCall& c)
{
    // The byte order must match what DrawOrnament takes apart: count, then top flag, then bottom
    // flag.
    const std::uint32_t packed = std::uint32_t(c.object.data[0]) | std::uint32_t(c.object.data[1]) << 8
                               | std::uint32_t(c.object.data[2]) << 16;
    DrawOrnament(c.surface, c.object.x, c.object.y, c.colour, c.small, c.direct, packed);
    return 0;
}

} // namespace

void InstallStaveDrawers()
{
    SetObjectDrawer(TDrawerId::Clef, ClefDrawer);
    SetObjectDrawer(TDrawerId::Keysig, KeysigDrawer);
    SetObjectDrawer(TDrawerId::Timesig, TimesigDrawer);
    SetObjectDrawer(TDrawerId::CommonTime, CommonTimeDrawer);
    SetObjectDrawer(TDrawerId::Accidental, AccidentalDrawer);
    SetObjectDrawer(TDrawerId::Other, OtherDrawer);
    SetBarCountDrawer(DrawBarCountNumber);
    // Brackets, barlines and texts have their own installers, run from here so that one call sets
    // up all of them.
    InstallBracketDrawing();
    InstallBarlineDrawers();
    InstallTextDrawers();
}
