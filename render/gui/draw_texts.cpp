/*
 * Draws the words of a score: texts attached to staves, page-level texts, tempo marks, page
 * numbers and the page on which headers and footers are edited. The object dispatcher calls small
 * adapters, which settle the y position, the small flag and the printed page and then hand over to
 * DrawTextObject. That joins a chain of pieces into one string, fills in page fields, draws the
 * string through DrawTextWithExtender and adds the box last. Tempo marks and simple texts take
 * shorter paths of their own. InstallTextDrawers has to run before the dispatcher or the page
 * hooks can reach any of this.
 */
#include "render/gui/draw_texts.h"

#include "layout/page_fields.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/services.h"
#include "model/symbols.h"
#include "model/tempo_marks.h"
#include "model/text_objects.h"
#include "model/text_utils.h"
#include "model/utilities.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_brackets.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/page_image.h"
#include "render/gui/primitives.h"
#include "render/gui/score_text.h"
#include "render/gui/styled_lines.h"
#include "render/gui/surface.h"

#include <algorithm>
#include <limits>

namespace {
namespace texts_detail {

// The tf constants are bit numbers, so they are shifted into masks before being tested against a
// flag byte: bit number 2 would give mask 4.
constexpr std::uint8_t BoxedBit = 1u << tfBoxed;
constexpr std::uint8_t GlobalBit = 1u << tfGlobal;
constexpr std::uint8_t ImmobileBit = 1u << tfImmobile;

// A slot outside the font table falls back to the default text font of the settings. The result is
// a reference into the score or the settings, so it must not outlive them.
const TFont& FontOfSlot(const Score& score, const FrameSettings& settings, int slot)
{
    return slot >= 0 && slot < FontTableSize ? score.FontTable[std::size_t(slot)] : settings.DefaultTextFont;
}

// The font a text is drawn in on a surface: in print its size follows the
// screen's resolution.
TFont DrawnFont(const Score& score, const DrawSurface& surface, int slot)
{
    // Taken as a copy because the print size is written into it; changing the table entry itself
    // would resize the text on screen too.
    TFont font = FontOfSlot(score, surface.Settings(), slot);
    if (surface.IsPrint())
        font.size = PrintFontSize(font.size, ScreenPixelsPerInch);
    return font;
}

// The printed page a text of a stave stands on.
int PrintedPageOf(const Score& score, int stave)
{
    // Stave 0 and a missing stave have no page of their own and give 0. Otherwise the stave's page
    // counts from the score's starting number: pagen 2 with startpage 5 prints as 6.
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return 0;
    return int(score.Stave(stave).pagen) + int(score.ScoreSettings.startpage) - 1;
}


// A chained text on its stave: header, footer and page texts that are
// Global or Immobile keep their place and size on a small stave; full texts
// always follow the stave.
std::uint8_t ChainedTextDrawer(const ObjectDrawCall& c)
{
    const TScoreObject& o = c.object;
    bool small = c.small;
    int y = o.y;
    if (o.typ == otFulltext) {
        // A full text with both coordinates at the largest value of their types is skipped before
        // any scaling is applied to that y.
        if (o.x == std::numeric_limits<std::int16_t>::max() && o.y == std::numeric_limits<std::int32_t>::max())
            return 0;
        y = StaveScaleYOf(o.y, c.staveRecord);
    } else if ((o.piece.tatt & (GlobalBit | ImmobileBit)) != 0) {
        small = false;
    } else {
        y = StaveScaleYOf(o.y, c.staveRecord);
    }
    DrawTextObject(c.score, c.surface, c.stave, c.index, o.x, y, c.colour, c.direct, small, PrintedPageOf(c.score, c.stave));
    return 0;
}

// The old simple text: one piece in its font.
std::uint8_t SimpleTextDrawer(const ObjectDrawCall& c)
{
    // This path bypasses DrawTextObject, so the piece gets no joining, page fields, extender or
    // box, and the print font and the change to black have to be settled here.
    const TScoreObject& o = c.object;
    const TFont font = DrawnFont(c.score, c.surface, o.piece.font);
    // In print a colour other than the paper's turns black. The paper colour is kept, since text
    // in it would otherwise become visible.
    const Colour colour = c.surface.IsPrint() && c.colour != c.surface.Settings().PaperColour ? 0x000000 : c.colour;
    DrawScoreText(c.surface, o.piece.text.view(), font, o.x, StaveScaleYOf(o.y, c.staveRecord), colour, c.direct,
                  c.small);
    return 0;
}

std::uint8_t TempoDrawer(const ObjectDrawCall& c)
{
    DrawTempoMark(c.surface, c.object.tempo, c.object.x, c.object.y, c.direct, c.colour);
    return 0;
}

// Page-level texts on a printed page, in black.
void DrawPageText(const Score& score, const EditSession&, const DrawSurface& surface, std::int32_t page,
                  std::uint8_t index, int x, int y)
{
    // Page-level texts are the objects of stave 0, so that stave number is passed along with the
    // page whose fields are to be filled in.
    DrawTextObject(score, surface, 0, index, x, y, 0x000000, false, false, page);
}

// A tempo glyph at its place without the nudge the glyph table gives it.
void DrawTempoGlyph(const DrawSurface& surface, std::uint8_t code, int x, int y, bool direct, Colour colour)
{
    // Callers pass flag and dot codes without testing them; a note lacking one carries NoSymbol
    // and ends here, before the code is used as an index into the offset table.
    if (code == NoSymbol)
        return;
    DrawSymbol(surface, code, x - SymbolOffsets[code].x, y - SymbolOffsets[code].y, false, direct, colour);
}

// Builds the note from head, flag and stem around the text's y. With y = 100 the head and flag are
// placed at 111 and the stem runs from 107 up to 91. The dot is left to DrawTempoMark. In print
// the stem is a line of fractional width, on screen one pixel.
void DrawTempoNote(const DrawSurface& surface, const TTempoNoteMark& note, int y, bool direct, Colour colour)
{
    DrawTempoGlyph(surface, note.head, note.x, y + 11, direct, colour);
    DrawTempoGlyph(surface, note.flag, note.x - 1, y + 11, direct, colour);
    if (!note.stem)
        return;
    if (surface.IsPrint())
        DrawRealLine(surface, 2.0 / 3.0, colour, direct, note.x + 3, y + 7, note.x + 3, y - 9);
    else
        DrawLine(surface, note.x + 3, y + 7, note.x + 3, y - 9, 1, colour, direct);
}

// 823 to 828.
const char* const HeaderFooterPageLines[] = {
    "This is the \"header/footer\" page. This area in grey is your music page.",
    "The small white area(s) at the top and bottom are your Header and Footer respectively.",
    "Enter Text or Lines into these areas and they will appear on every page printout.",
    " ",
    "Enter Text Mode or Line Mode in the usual way, eg speedbutton or F9/F11.",
    "Move around this page in your usual way, eg grab-and-drop, or by scrollbar",
};

int ImagePixels(double inches, double pixelsPerInch) { return int(RoundHalfEven(inches * pixelsPerInch)); }

} // namespace texts_detail
} // namespace

// The image covers the page inside its margins, so y = 0 lies at the top margin. The footer line
// is what remains of the height: 11 inches less 0.5 each for top, bottom and footer margin puts it
// at 9.5 inches. The whole image is filled with paper colour first, and the grey music area is
// then laid over it, leaving the header and footer strips clear.
void DrawHeaderFooterPage(const Score& score, const FrameSettings& settings, QImage& image)
{
    using namespace texts_detail;
    if (image.isNull())
        return;
    const TPageRecord& pl = score.PageLayout;
    const int headerLine = ImagePixels(pl.headerMargin, ImagePixelsPerInchY);
    const int footerLine =
        ImagePixels(pl.height - pl.topMargin - pl.bottomMargin - pl.footerMargin, ImagePixelsPerInchY);
    const int width = ImagePixels(pl.width - pl.leftMargin - pl.rightMargin - pl.gutter, ImagePixelsPerInchX);
    image.fill(ToQRgb(settings.PaperColour));
    Canvas(image).FillRect(0, headerLine + 1, width, footerLine - 2, 0xC0C0C0);

    TFont font{"Times New Roman", 15, 0, 1};
    const int room = std::min(width, image.width());
    // Shrinks the font until the second line of the table fits the narrower of page and image,
    // stopping at size 1. Only that line is measured, so a wider one added elsewhere in the table
    // would not be fitted.
    while (font.size > 1 && ScoreTextWidth(font, HeaderFooterPageLines[1]) > room)
        --font.size;
    // Lines are one and a half letter heights apart, in whole pixels: a height of 17 gives a step
    // of 25.
    const int step = TextHeightIn(font, "M") * 3 / 2;
    int y = headerLine + 40;
    for (const char* line : HeaderFooterPageLines) {
        DrawScoreText(image, line, font, (width - ScoreTextWidth(font, line)) / 2, y, 0x000000, 1, false, false, settings);
        y += step;
    }
}

// At 96 pixels per inch, or with no usable resolution, the size is returned unchanged. Otherwise
// it is scaled and reduced by one: size 12 at 120 pixels per inch becomes 15, then 14.
int PrintFontSize(int size, int screenPixelsPerInch)
{
    if (screenPixelsPerInch <= 0 || screenPixelsPerInch == 96)
        return size;
    return int(RoundHalfEven(size * double(screenPixelsPerInch) / 96.0)) - 1;
}

// Draws the text and, for an extender of at least 1, a rule from its end. The extender is measured
// from the text's left edge, not from its end: at scale 2, with the left edge at 100, a text 60
// wide and an extender of 50, the rule runs from 161 to 200.
void DrawTextWithExtender(const Score& score, const DrawSurface& surface, std::string_view text, int fontSlot, int extender,
                          bool small, bool direct, Colour colour, int x, int y)
{
    const TFont font = texts_detail::DrawnFont(score, surface, fontSlot);
    DrawScoreText(surface, text, font, x, y, colour, direct, small);
    if (extender < 1 || !surface.Ready())
        return;
    const int scale = surface.Scale();
    // Trailing spaces, hyphens and underscores are left out of the measured width, so the rule
    // begins right after the last remaining character. The text itself is still drawn with them.
    const std::string stem = StripTrailingChars(std::string(text), MakeCharSet(" -_"));
    const int width = ScoreTextWidth(ScaleCanvasFont(font, scale), stem);
    const int left = surface.X(x);
    // Through the middle of the full stop, which on a small stave stands 5/8
    // as far below the text's top as the letters themselves.
    int dotCentre = FontDotCentre(score, fontSlot, scale);
    if (small)
        dotCentre = MulDiv(dotCentre, StaveGapTable[1], StaveGapTable[0]);
    const int lineY = surface.Y(y) + dotCentre;
    // In surface pixels already: the canvas does not scale.
    Canvas canvas = surface.Boxes() ? Canvas(*surface.Boxes()) : Canvas(*surface.Image());
    DrawStyledLine(canvas, left + width + 1, lineY, false, direct, colour, 0, 0, 0,
                   std::max(1, FontRuleThickness(score, fontSlot, scale)), lineY, left + extender * scale);
}

// Objects count from 1 and staves from 0, stave 0 holding the page-level texts. A continuation
// piece draws nothing by itself, because the first piece of its chain draws the joined text;
// without that test the later parts would appear twice.
void DrawTextObject(const Score& score, const DrawSurface& surface, int stave, int index, int x, int y, Colour colour, bool direct,
                    bool small, int page)
{
    using namespace texts_detail;
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave])
        return;
    const TStave& st = score.Stave(stave);
    if (index < 1 || index > st.nobj)
        return;
    const TScoreObject& o = st.objects[index];
    if (!IsTextPieceType(o.typ) || IsContinuationPiece(o))
        return;
    const std::uint8_t flags = TextFlagsOf(o);
    // The slot is dereferenced without a test, which relies on the check above having let only
    // text piece types through.
    const int slot = *TextFontSlot(o);
    std::string text = JoinedObjectTextOf(st, index);
    // Headers, footers and the first stave's titles show their fields on the
    // printed page.
    if (stave <= 1 && surface.ShowsPrintedPage())
        text = SubstituteFields(text, PrepareHeaderFooterFields(score, page));
    if (surface.IsPrint() && colour != surface.Settings().PaperColour)
        colour = 0x000000;
    const int extender = o.typ == otFulltext ? o.fulltext.fmel : o.piece.emel;
    DrawTextWithExtender(score, surface, text, slot, extender, small, direct, colour, x, y);

    if ((flags & BoxedBit) == 0)
        return;
    const TFont& font = FontOfSlot(score, surface.Settings(), slot);
    // The box leaves the width of one space on either side: with x = 100, a space of 4 and a text
    // of 50 it spans 96 to 154. Its height is reduced on a small stave, 16 becoming 10.
    const int s = ScoreTextWidth(font, " ");
    const int w = ScoreTextWidth(font, text);
    int h = TextHeightIn(font, text);
    if (small)
        h = MulDiv(h, StaveGapTable[1], StaveGapTable[0]);
    DrawFrameLines(surface, x - s, y, x + s + w, y + h, 1, colour, direct);
}

// The width and height given are in scaled pixels, so the text is measured in the scaled font to
// align it. The position is then divided by the scale, because DrawScoreText is given the unscaled
// font and the scale separately.
void DrawPageNumber(const Score& score, int page, int width, int height, int scale, QImage& canvas, Colour colour,
                    const ProgramOptions& options)
{
    const TPageNumberMark mark = PageNumberMarkFor(score.ScoreSettings, page, score.PageCount);
    if (!mark.shown || canvas.isNull() || scale < 1)
        return;
    TFont font{"Arial", 12, score.ScoreSettings.pnfstyle, 1};
    const TFont scaled = ScaleCanvasFont(font, scale);
    const int cx = ScoreTextWidth(scaled, mark.text);
    const int cy = TextHeightIn(scaled, mark.text);
    // Horizontal 0 is left, 1 centred and anything else right. With width 1200, text 40 wide and
    // scale 2, a right-aligned number starts at 1160 and is passed on as 580.
    const int x = mark.horizontal == 0 ? 0 : mark.horizontal == 1 ? (width - cx) / 2 : width - cx;
    const int y = mark.top ? 0 : height - cy;
    // Placed in whole page points, so that the scaled text stays inside.
    DrawScoreText(canvas, mark.text, font, std::max(0, x) / scale, std::max(0, y) / scale, colour, scale, false,
                  false, options);
}

void DrawTempoMark(const DrawSurface& surface, const TTempoData& tempo, int x, int y, bool direct, Colour colour)
{
    using namespace texts_detail;
    if (surface.IsPrint() && colour != 0xFFFFFF)
        colour = 0x000000;
    // The horizontal places of notes, dots, equals sign and number come from this one layout,
    // worked out from x; y is applied separately to each part below.
    const TTempoMarkGeometry g = TempoMarkGeometry(tempo, x);
    TFont font = TempoMarkFont();
    if (surface.IsPrint())
        font.size = PrintFontSize(font.size, ScreenPixelsPerInch);
    DrawScoreText(surface, "=", font, g.equalsX, y, colour, direct, false);
    DrawTempoGlyph(surface, g.first.dot, g.first.dotX, y + 11, direct, colour);
    DrawTempoNote(surface, g.first, y, direct, colour);
    // A relative mark sets a second note after the equals sign; otherwise the number stands there.
    if (g.relative) {
        DrawTempoNote(surface, g.second, y, direct, colour);
        DrawTempoGlyph(surface, g.second.dot, g.second.dotX, y + 11, direct, colour);
    } else {
        DrawScoreText(surface, g.number, font, g.numberX, y, colour, direct, false);
    }
}

void InstallTextDrawers()
{
    using namespace texts_detail;
    // The three chained kinds share one drawer, which tells full texts from the others by the
    // object's type.
    SetObjectDrawer(TDrawerId::PageText, ChainedTextDrawer);
    SetObjectDrawer(TDrawerId::Footertext, ChainedTextDrawer);
    SetObjectDrawer(TDrawerId::Fulltext, ChainedTextDrawer);
    SetObjectDrawer(TDrawerId::SimpleText, SimpleTextDrawer);
    SetObjectDrawer(TDrawerId::Tempo, TempoDrawer);
    SetPageTextDrawer(DrawPageText);
    // The current hooks are read, two are replaced and the set is written back, so hooks installed
    // earlier by other code stay in place.
    TPageDrawingHooks hooks = PageDrawingHooks();
    hooks.drawPageNumber = DrawPageNumber;
    hooks.drawHeaderFooterPage = DrawHeaderFooterPage;
    SetPageDrawingHooks(hooks);
}
