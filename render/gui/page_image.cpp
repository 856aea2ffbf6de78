#include "render/gui/page_image.h"

#include "layout/stave_geometry.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/machine_text.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/services.h"
#include "model/stave_names.h"
#include "model/tempo.h"
#include "model/utilities.h"
#include "layout/bar_numbers.h"
#include "layout/justify.h"
#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "render/gui/primitives.h"
#include "platform/gui_hooks.h"
#include "render/gui/canvas.h"
#include "render/gui/dispatch.h"
#include "render/gui/draw_staves.h"
#include "render/gui/score_text.h"
#include "render/gui/surface.h"
#include "render/gui/text_glyphs.h"
#include "window/pointer_hits.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>

double ImagePixelsPerInchX = 32;
double ImagePixelsPerInchY = 32;
std::int32_t UsableWidthPx = 0;
std::int32_t UsableHeightPx = 0;
double MinStaveSize = 0;
const char* const PageWithoutRoomText =
    "The margins of this page leave no room for the music, so the page cannot be shown.\n\n"
    "Make the page larger or its margins smaller (Page Layout).";

namespace {
namespace page_image_detail {

// 938
const char* const OutOfMemoryText =
    "Insufficient memory or resources for this page to be shown - cannot complete operation.\n\n"
    "I suggest you close down other running programs and try again. Failing that you could reboot the "
    "computer. If that fails then reduce your screen resolution.";
// 1033
const char* const LargeImageText =
    "The page image needs more than 16 Mb of memory at the screen's colour depth (%s).\n\n"
    "If the program becomes slow or short of memory, use a stave size of at least %5.3f inches (%5.2f mm).";

TPageDrawingHooks g_pageDrawingHooks;
std::int64_t g_allocationLimit = 0;

int ScreenBits()
{
    const int bits = platform::ScreenColourBits();
    return bits > 0 ? bits : 32;
}

std::string Printf(const char* format, const std::string& a, double b, double c)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b, c);
    return buffer;
}

bool OnPage(const Score& score, int stave, std::uint16_t page)
{
    return stave >= 1 && stave <= score.NStaves && score.Staves[stave] && score.Stave(stave).pagen == page;
}

// What the layout code draws on the page shown under debug option "H": its
// guide lines and the density of each bar above its stave. Drawn straight
// onto the page image given; the next drawing of the page
// wipes them.
class PageLayoutMarks final : public LayoutGuideDrawer, public StaveValueDrawer {
public:
    TPageImage* window = nullptr;

    bool Shown() const override { return window && window->Settings().DebugOption('H'); }

    void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour, int width) override
    {
        if (const std::optional<DrawSurface> surface = Screen())
            ::DrawLine(*surface, x1, y1, x2, y2, width, colour, true);
    }

    void DrawStaveValue(int stave, int x, double value) override
    {
        const std::optional<DrawSurface> surface = Screen();
        if (!surface || !StaveExists(window->EditedScore(), stave))
            return;
        char text[32];
        std::snprintf(text, sizeof text, "%4.2f", value);
        DrawScoreText(*surface, text, ValueFont, x, window->EditedScore().Stave(stave).sy - ValueRise, ValueColour, true, false);
    }

private:
    std::optional<DrawSurface> Screen() const
    {
        std::optional<DrawSurface> surface = window ? window->ScreenSurface() : std::nullopt;
        if (surface && !surface->Ready())
            surface.reset();
        return surface;
    }

    static constexpr Colour ValueColour = 0xFF00FF;
    static constexpr int ValueRise = 30;
    inline static const TFont ValueFont{"Arial", 8, 0, 1};
};

PageLayoutMarks g_layoutMarks;

// The stave labels' fonts: the stave's name, and its instruments beside or
// below it.
const TFont StaveLabelNameFont{"Arial", 10, 0, 1};
const TFont StaveLabelInstrumentFont{"Arial", 8, fsItalic, 1};
// The label of a stave without a name.
constexpr std::string_view UnnamedStaveLabel = "(Unnamed)";

} // namespace page_image_detail
} // namespace


void SetPageImageAllocationLimit(std::int64_t bytes) { page_image_detail::g_allocationLimit = bytes; }

void SetPageDrawingHooks(const TPageDrawingHooks& hooks) { page_image_detail::g_pageDrawingHooks = hooks; }
const TPageDrawingHooks& PageDrawingHooks() { return page_image_detail::g_pageDrawingHooks; }

void PrepareStaveLabelFaces()
{
    for (const TFont* font : {&page_image_detail::StaveLabelNameFont, &page_image_detail::StaveLabelInstrumentFont})
        TextFaceOf(*font).Plain(page_image_detail::UnnamedStaveLabel);
}

// ---------------------------------------------------------------------------

TPageImage::TPageImage(Score& score, EditSession& session, const FrameSettings& settings, ScoreWindow& window)
    : edited_(score), score_(score), session_(session), frameSettings_(settings), window_(window)
{
    page_image_detail::g_layoutMarks.window = this;
    SetLayoutGuideDrawer(&page_image_detail::g_layoutMarks);
    SetStaveValueDrawer(&page_image_detail::g_layoutMarks);
}

TPageImage::~TPageImage()
{
    if (page_image_detail::g_layoutMarks.window == this)
        page_image_detail::g_layoutMarks.window = nullptr;
}

DrawSurface TPageImage::PageSurface()
{
    return DrawSurface::Page(frameSettings_, &pageBitmap_, IsPreviewMode(session_), session_.EditMode == emDragObject);
}

std::optional<DrawSurface> TPageImage::ScreenSurface()
{
    if (printing_)
        return std::nullopt;
    return PageSurface();
}

bool TPageImage::ResizeBitmap(QImage& image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const std::int64_t limit = page_image_detail::g_allocationLimit;
    if (limit > 0 && double(width) * height * 4 > double(limit))
        return false;
    try {
        QImage fresh(width, height, QImage::Format_RGB32);
        if (fresh.isNull())
            return false;
        image = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TPageImage::WarnLargeImage()
{
    const std::string depth = ColourDepthText(page_image_detail::ScreenBits(), frameSettings_.Terminology == 0 ? 1 : 0);
    const std::string text =
        page_image_detail::Printf(page_image_detail::LargeImageText, depth, MinStaveSize, InchesToMm(MinStaveSize));
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Warning, "Warning", text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void TPageImage::ShowImageSizeForDebug()
{
    if (!frameSettings_.DebugOption('B'))
        return;
    ShowPlainMessage("Main image is " + Int64ToCommaStr(0, pageBitmap_.width()) + " x "
                     + Int64ToCommaStr(0, pageBitmap_.height()));
}

bool TPageImage::AllocatePageImage() { return MakePageImage(true); }

bool TPageImage::AllocateUnpaintedPageImage() { return MakePageImage(false); }

bool TPageImage::MakePageImage(bool paint)
{
    const int bits = page_image_detail::ScreenBits();
    const TPageImageSize size = PageImageSizeFor(score_.PageLayout, score_.StaveSize, bits);
    if (score_.StaveSize > 0) {
        ImagePixelsPerInchY = 4.0 * StaveGapTable[0] / score_.StaveSize;
        ImagePixelsPerInchX = ImagePixelsPerInchY;
    }
    MinStaveSize = PageBitmapScale(score_.PageLayout, bits);
    if (size.bytes > LargePageImageBytes)
        WarnLargeImage();

    // The old bitmap goes first, so that a large page does not need room
    // for two.
    pageBitmap_ = QImage(100, 100, QImage::Format_RGB32);
    if (!ResizeBitmap(pageBitmap_, size.width, size.height)) {
        ErrorBox(size.width > 0 && size.height > 0 ? page_image_detail::OutOfMemoryText : PageWithoutRoomText);
        return false;
    }
    if (paint)
        pageBitmap_.fill(ToQRgb(frameSettings_.PaperColour));
    window_.SetPageImageSize(pageBitmap_.width(), pageBitmap_.height());
    CaretShown = false;
    PageImageResized(false);
    ShowImageSizeForDebug();
    return true;
}

void TPageImage::UpdatePageExtent()
{
    UsableWidthPx = std::int32_t(RoundHalfEven(UsableWidthInches(score_.PageLayout) * ImagePixelsPerInchX));
    UsableHeightPx = std::int32_t(RoundHalfEven(UsableHeightInches(score_.PageLayout) * ImagePixelsPerInchY));
}

// ---------------------------------------------------------------------------
// A whole page

void TPageImage::drawall(int page)
{
    const std::uint16_t current = session_.CurStave;
    DrawPage(PageSurface(), page);
    if (HeaderFooterStripShown())
        return;
    ShowPlaceOnPage(current);
    RefreshPageImage();
}

namespace {

// The mode whose strip a page shows: while a text is typed into the header
// or footer strip, the mode text entry started from.
std::uint8_t StripMode(const EditSession& session)
{
    return session.EditMode == emText ? session.PrevEditMode : session.EditMode;
}

} // namespace

bool TPageImage::HeaderFooterStripShown() const
{
    // The header or footer strip is shown while its texts are edited, also
    // while one is typed into it.
    const std::uint8_t stripMode = StripMode(session_);
    return stripMode == emHeader || stripMode == emFooter;
}

void TPageImage::ShowPlaceOnPage(std::uint16_t stave)
{
    if (HeaderFooterStripShown() || IsPreviewMode(session_))
        return;
    window_.SetCurrentStave(stave, false);
    window_.DrawInsertMarker(true);
    // The block targets show where the block goes.
    if (session_.EditMode == emBlockCopy || session_.EditMode == emBlockMove)
        Frame().ShowCopyTarget();
    else
        Frame().ShowStaveInfo();
}

void TPageImage::DrawPage(const DrawSurface& surface, int page, const std::function<bool()>& next)
{
    if (HeaderFooterStripShown()) {
        if (!pageBitmap_.isNull())
            pageBitmap_.fill(ToQRgb(frameSettings_.PaperColour));
        DrawHeaderFooterStave(StripMode(session_) == emHeader);
        return;
    }
    const bool print = surface.IsPrint();
    const bool preview = IsPreviewMode(session_);
    const bool refreshEach = !preview;

    QImage* target = surface.Image();
    if (print) {
        if (TPlacedGlyphs* glyphs = surface.Glyphs())
            glyphs->copies.clear();
        if (target && !target->isNull()) {
            ClearToWhite(*target);
            if (PageDrawingHooks().drawPageNumber)
                PageDrawingHooks().drawPageNumber(score_, page, target->width(), target->height(), 3, *target, 0x000000,
                                                  frameSettings_);
        }
    } else {
        if (!pageBitmap_.isNull()) {
            pageBitmap_.fill(ToQRgb(frameSettings_.PaperColour));
            if (PageDrawingHooks().drawPageNumber)
                PageDrawingHooks().drawPageNumber(score_, page, pageBitmap_.width(), pageBitmap_.height(), 1, pageBitmap_,
                                       preview ? 0x000000 : 0xC0C0C0, frameSettings_);
        }
        CaretShown = false;
    }

    const Colour colour = page == 0 && !print && !preview ? surface.Settings().UniversalColour : surface.Settings().InkColour;
    DrawStavesInPageOrder(surface, 1, score_.NStaves, page, colour, [&] {
        if (!print && refreshEach)
            RefreshPageImage();
        return !next || next();
    });

    if (preview) {
        for (int s = 1; s <= score_.NStaves; ++s)
            if (page_image_detail::OnPage(score_, s, std::uint16_t(page)))
                RedrawWhiteShapes(score_, session_, surface, std::uint16_t(s));
        for (int s = 1; s <= score_.NStaves; ++s)
            if (page_image_detail::OnPage(score_, s, std::uint16_t(page)))
                RedrawMarkedObjects(score_, session_, surface, std::uint16_t(s));
    }
    if (print)
        DrawPageObjects(score_, session_, surface, page + score_.ScoreSettings.startpage - 1);
    else if (page == 0 && !preview && PageDrawingHooks().drawHeaderFooterPage)
        PageDrawingHooks().drawHeaderFooterPage(score_, frameSettings_, pageBitmap_);

    if (!print) {
        drawnExtents_.clear();
        for (int s = 1; s <= score_.NStaves; ++s)
            if (page_image_detail::OnPage(score_, s, std::uint16_t(page)))
                RememberDrawnExtent(s);
    }
}

// ---------------------------------------------------------------------------
// One stave

void TPageImage::DrawStave(const DrawSurface& surface, int stave, Colour colour, std::uint32_t types,
                                 bool lines, bool systemMarks, bool objects)
{
    if (!drawingEnabled_ || stave < 0 || stave > score_.NStaves || !score_.Staves[stave])
        return;
    if (surface.IsEditingScreen())
        DrawStaveLabel(stave, surface.Settings().InvisibleColour, surface.Settings().InvisibleColour);
    const bool refreshEach = frameSettings_.DebugOption('T') && !IsPreviewMode(session_);

    const TGeometryPass pass;
    const TStave& st = score_.Stave(stave);
    const Colour drawColour = st.invisible ? surface.Settings().InvisibleColour : colour;
    if (stave != 0) {
        if (lines)
            DrawStaveLines(surface, st, drawColour);
        if (systemMarks) {
            if (PageDrawingHooks().drawBracketTop)
                PageDrawingHooks().drawBracketTop(score_, surface, stave, drawColour);
            if (PageDrawingHooks().drawSystemBarline)
                PageDrawingHooks().drawSystemBarline(score_, surface, stave, drawColour);
            if (PageDrawingHooks().drawBracketBottom)
                PageDrawingHooks().drawBracketBottom(score_, surface, stave, colour);
        }
        DrawBarNumberAtStart(surface, stave, colour);
    }

    if (objects) {
        const int count = std::min<int>(st.nobj, MaxObjects);
        for (int i = 1; i <= count; ++i) {
            if (st.objects[i].typ >= 32 || !((types >> st.objects[i].typ) & 1))
                continue;
            DrawObject(score_, session_, surface, std::uint16_t(stave), std::uint8_t(i), colour, 0, 0);
            if (refreshEach)
                RefreshPageImage();
        }
    }

    if (surface.IsEditingScreen() && stave != 0) {
        if (st.pagebreak)
            DrawPageBreakMark(score_, surface, stave);
        if (st.endsec)
            DrawSectionBreakMark(score_, surface, stave);
    }
}

void TPageImage::DrawBarNumberAtStart(const DrawSurface& surface, int stave, Colour colour)
{
    const TStave& st = score_.Stave(stave);
    const int type = score_.ScoreSettings.barnumtype;
    int indentX = 0;
    const bool atStart = (type == bnpStaveUpperLeft || type == bnpLeftOfStave) && st.showbn && st.sbarn != 1;
    // The indent measures the clef and signatures at the start of the
    // system, which it only reads, through the object kinds' edges, which
    // take the score as one that a note's edge may lay out.
    const bool aboveBarline = type == bnpAboveBarline && BarNumberIndent(edited_, stave, indentX);
    if (!atStart && !aboveBarline)
        return;
    if (!surface.Ready())
        return;

    const TFont& font = score_.ScoreSettings.barNumberFont;
    const std::string text = std::to_string(st.sbarn);
    const int textWidth = ScoreTextWidth(font, text);
    const int textHeight = TextHeightIn(font, text);
    const int w = type == bnpLeftOfStave ? textWidth : 0;
    const int h = type == bnpLeftOfStave ? textHeight / 2 : textHeight;
    int x = 0;
    int y = 0;
    if (atStart) {
        Point offset{};
        BarNumberOffset(score_, stave, offset);
        x = st.minx + offset.x - w;
        y = st.sy + offset.y - h;
    } else {
        x = indentX;
        y = st.sy - 2 * StaveGap(score_, stave) - h - (score_.ScoreSettings.boxedbarnums ? 3 : 0);
    }
    DrawScoreText(surface, text, font, x, y, colour, false, false);
    if (score_.ScoreSettings.boxedbarnums && PageDrawingHooks().drawFrameLines)
        PageDrawingHooks().drawFrameLines(surface, x - 2, y, x - 2 + ScoreTextWidth(font, " ") + textWidth,
                                          y + textHeight, 1, colour, false);
}

void TPageImage::DrawStaveLabel(int stave, Colour nameColour, Colour instrumentColour)
{
    const std::optional<DrawSurface> screen = ScreenSurface();
    if (!(frameSettings_.ScreenInfoFlags & 1) || !screen || !screen->IsEditingScreen() || stave < 1 || stave > score_.NStaves
        || !score_.Staves[stave] || pageBitmap_.isNull())
        return;
    const TStave& st = score_.Stave(stave);
    const bool trebleStart = StaveHasClefOfKinds(1u << ckTreble, st, 75);
    int nameY = st.sy - 2 * StaveGap(score_, stave) - 29;
    if (!trebleStart && st.midiU == 0)
        nameY += 10;
    int instrumentY = trebleStart ? nameY : nameY + 12;

    const TFont& nameFont = page_image_detail::StaveLabelNameFont;
    const TFont& instrumentFont = page_image_detail::StaveLabelInstrumentFont;
    const std::string name = st.sname.empty() ? std::string(page_image_detail::UnnamedStaveLabel) : st.sname.str();
    const int x = st.minx + 2;
    DrawScoreText(pageBitmap_, name, nameFont, x, nameY, nameColour, 1, false, false, frameSettings_);

    std::string instrument;
    if (st.midiU != 0)
        instrument = InstrumentName(st.midiU);
    if (st.midiD != st.midiU)
        instrument = InstrumentName(st.midiU) + " /" + InstrumentName(st.midiD);
    if (instrument.empty())
        return;
    const int instrumentX = trebleStart ? x + ScoreTextWidth(nameFont, name) + ScoreTextWidth(nameFont, "I") : x;
    // The smaller font stands on the name's base line.
    instrumentY += TextHeightIn(nameFont, "I") - TextHeightIn(instrumentFont, "I");
    DrawScoreText(pageBitmap_, "(" + instrument + ")", instrumentFont, instrumentX, instrumentY, instrumentColour, 1,
                  false, false, frameSettings_);
}

void TPageImage::DrawStavesInPageOrder(const DrawSurface& surface, int first, int last, int page,
                                             Colour colour, const std::function<bool()>& next)
{
    first = std::max(first, 1);
    last = std::min(last, int(score_.NStaves));
    const auto onPage = [this, page](int s) { return score_.Staves[s] && score_.Stave(s).pagen == page; };
    while (first <= last && !onPage(first))
        ++first;
    while (last >= first && !onPage(last))
        --last;
    if (first > last)
        return;
    if (page > 0 && PageDrawingHooks().drawStaveBrackets)
        PageDrawingHooks().drawStaveBrackets(score_, surface, GetStaveGroup(score_, first).first, GetStaveGroup(score_, last).last,
                                             surface.Settings().InkColour);
    for (int s = first; s <= last; ++s) {
        if (!onPage(s))
            continue;
        DrawStave(surface, s, colour, AllTypesSet, true, true, true);
        if (next && !next())
            break;
    }
}

void TPageImage::DrawStaveAndGroup(int stave, Colour colour)
{
    if (stave == 0 || stave > score_.NStaves || !score_.Staves[stave]) {
        DrawStave(PageSurface(), stave, colour, AllTypesSet, true, true, true);
        return;
    }
    const StaveRange group = GetStaveGroup(score_, stave);
    DrawStavesInPageOrder(PageSurface(), group.first, group.last, score_.Stave(stave).pagen, colour);
}

void TPageImage::RedrawStave(int stave)
{
    DrawStaveAndGroup(stave, frameSettings_.InkColour);
    if (stave >= 1 && stave <= score_.NStaves && score_.Staves[stave])
        DrawLabelBelow(GetStaveGroup(score_, stave).last);
}

void TPageImage::DrawLabelBelow(int stave)
{
    if (stave >= 1 && stave < score_.NStaves && score_.Staves[stave] && score_.Staves[stave + 1]
        && score_.Stave(stave + 1).pagen == score_.Stave(stave).pagen)
        DrawStaveLabel(stave + 1, frameSettings_.InvisibleColour, frameSettings_.InvisibleColour);
}

// ---------------------------------------------------------------------------
// Partial redraws

void TPageImage::PageStaves(int stave, int& first, int& last) const
{
    first = last = stave;
    if (stave < 1 || stave > score_.NStaves || !score_.Staves[stave])
        return;
    const std::uint16_t page = score_.Stave(stave).pagen;
    while (first > 1 && page_image_detail::OnPage(score_, first - 1, page))
        --first;
    while (last < score_.NStaves && page_image_detail::OnPage(score_, last + 1, page))
        ++last;
}

void TPageImage::RedrawStaveRange(int a, int b)
{
    a = std::max(a, 1);
    b = std::min(b, int(score_.NStaves));
    if (a > b || !score_.Staves[a])
        return;
    int pageFirst = 0;
    int pageLast = 0;
    PageStaves(a, pageFirst, pageLast);
    b = std::min(b, pageLast);

    int start = a;
    while (start > pageFirst && score_.Stave(start - 1).maxy > score_.Stave(start).miny)
        --start;
    int end = b;
    while (end < pageLast && score_.Stave(end + 1).miny < score_.Stave(end).maxy)
        ++end;
    // Whole systems, drawn as the whole page draws them: a system's bar
    // lines and brackets cross its staves, and the staves below draw over
    // them.
    start = std::max<int>(GetStaveGroup(score_, start).first, pageFirst);
    end = std::min<int>(GetStaveGroup(score_, end).last, pageLast);
    DrawStavesInPageOrder(PageSurface(), start, end, score_.Stave(a).pagen, frameSettings_.InkColour);
    DrawLabelBelow(end);
    RefreshPageImage();
}

void TPageImage::ClearStaveArea(int a, int b)
{
    a = std::max(a, 1);
    b = std::min(b, int(score_.NStaves));
    if (a > b || pageBitmap_.isNull() || !score_.Staves[a] || !score_.Staves[b])
        return;
    int top = 0;
    if (a > 1 && score_.Staves[a - 1] && score_.Stave(a - 1).pagen == score_.Stave(a).pagen)
        top = score_.Stave(a - 1).maxy + 1;
    int bottom = pageBitmap_.height();
    if (b < score_.NStaves && score_.Staves[b + 1] && score_.Stave(b + 1).pagen == score_.Stave(b).pagen)
        bottom = score_.Stave(b + 1).miny - 1;
    Canvas canvas(pageBitmap_);
    canvas.FillRect(0, top, pageBitmap_.width(), bottom, frameSettings_.PaperColour);
    // The caret went with the band.
    if (session_.CurStave >= a && session_.CurStave <= b)
        CaretShown = false;
}

void TPageImage::RedrawAroundStave(int stave, int k)
{
    if (stave < 1 || stave > score_.NStaves || !score_.Staves[stave])
        return;
    int pageFirst = 0;
    int pageLast = 0;
    PageStaves(stave, pageFirst, pageLast);
    const int a = std::max(pageFirst, stave - k);
    const int b = std::min(pageLast, stave + k);
    ClearStaveArea(a, b);
    RedrawStaveRange(a, b);
    window_.ShowStaveCursor(true);
}

// What an edit repaints. A stave's objects may lie far outside its band of
// the page (a shape drawn below the next system, lyrics hanging into it), so
// the staves are taken with the whole of their extents, as they are now and
// as they were when last drawn (an object that went or moved left ink
// there). Every stave of the page whose extents reach into that span is
// drawn again with them, widened until none outside does; the band cleared
// runs between the extents of the staves left alone, so it holds no ink of
// theirs.
void TPageImage::Repaint(const EditDamage& damage)
{
    // While drawing is disabled nothing is drawn, not even paper over the
    // damage: whoever disabled it draws the page afterwards (a load draws
    // it whole once its queued commands have edited it).
    if (damage.Empty() || !drawingEnabled_)
        return;
    const int page = Session().CurrentPage();
    if (damage.page || page == 0 || IsHeaderFooterMode(session_.EditMode)) {
        drawall(page);
        return;
    }
    const auto onPage = [this, page](int s) { return page_image_detail::OnPage(score_, s, std::uint16_t(page)); };
    int a = 0;
    int b = -1;
    for (int s = std::max(damage.first, 1); s <= std::min(damage.last, int(score_.NStaves)); ++s) {
        if (!onPage(s))
            continue;
        if (b < a)
            a = s;
        b = s;
    }
    if (b < a)
        return;
    int pageFirst = 0;
    int pageLast = 0;
    PageStaves(a, pageFirst, pageLast);

    // Whole systems: bar lines and brackets cross the staves of a system.
    a = GetStaveGroup(score_, a).first;
    b = GetStaveGroup(score_, b).last;
    std::int32_t top = INT32_MAX;
    std::int32_t bottom = INT32_MIN;
    const auto take = [&](int s) {
        const std::int32_t miny = score_.Stave(s).miny;   // copies: the record is packed
        const std::int32_t maxy = score_.Stave(s).maxy;
        top = std::min({top, miny, DrawnExtent(s).first});
        bottom = std::max({bottom, maxy, DrawnExtent(s).second});
    };
    for (int s = a; s <= b; ++s)
        take(s);
    for (bool widened = true; widened;) {
        widened = false;
        for (int s = pageFirst; s <= pageLast; ++s) {
            if ((s >= a && s <= b) || !onPage(s) || score_.Stave(s).maxy < top || score_.Stave(s).miny > bottom)
                continue;
            const StaveRange system = GetStaveGroup(score_, s);
            for (int n = system.first; n <= system.last; ++n)
                take(n);
            a = std::min<int>(a, system.first);
            b = std::max<int>(b, system.last);
            widened = true;
        }
        for (int s = a; s <= b; ++s)
            take(s);
    }
    std::int32_t clearTop = 0;
    std::int32_t clearBottom = pageBitmap_.height();
    for (int s = pageFirst; s <= pageLast; ++s) {
        if ((s >= a && s <= b) || !onPage(s))
            continue;
        if (score_.Stave(s).maxy < top)
            clearTop = std::max(clearTop, score_.Stave(s).maxy + 1);
        else if (score_.Stave(s).miny > bottom)
            clearBottom = std::min(clearBottom, score_.Stave(s).miny - 1);
    }
    // The caret reaches beyond its stave's band: it goes first, so that the
    // clearing cannot cut it, and comes back as it was.
    const bool caret = CaretShown;
    window_.ShowStaveCursor(false);
    if (!pageBitmap_.isNull()) {
        Canvas canvas(pageBitmap_);
        canvas.FillRect(0, clearTop, pageBitmap_.width(), clearBottom, frameSettings_.PaperColour);
    }
    if (session_.CurStave >= a && session_.CurStave <= b)
        CaretShown = false;
    RedrawStaveRange(a, b);
    for (int s = a; s <= b; ++s)
        RememberDrawnExtent(s);
    window_.ShowStaveCursor(caret);
}

std::pair<std::int32_t, std::int32_t> TPageImage::DrawnExtent(int stave) const
{
    if (stave >= 0 && std::size_t(stave) < drawnExtents_.size())
        return drawnExtents_[std::size_t(stave)];
    return {INT32_MAX, INT32_MIN};
}

void TPageImage::RememberDrawnExtent(int stave)
{
    if (stave < 0 || stave > score_.NStaves || !score_.Staves[stave])
        return;
    if (drawnExtents_.size() <= std::size_t(stave))
        drawnExtents_.resize(std::size_t(stave) + 1, {INT32_MAX, INT32_MIN});
    const std::int32_t top = score_.Stave(stave).miny;   // copies: the record is packed
    const std::int32_t bottom = score_.Stave(stave).maxy;
    drawnExtents_[std::size_t(stave)] = {top, bottom};
}

void TPageImage::RedrawLinkedNeighbours(int stave, Colour colour)
{
    if (stave < 1 || stave > score_.NStaves || !score_.Staves[stave])
        return;
    const TStave& st = score_.Stave(stave);
    bool up = false;
    bool down = false;
    const int count = std::min<int>(st.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.type() != otNote || o.note.rest)
            continue;
        up = up || o.note.b_bup || o.note.boup;
        down = down || o.note.b_bdn || o.note.bodn;
    }
    if (up && !IsPageTop(score_, stave))
        DrawStaveAndGroup(stave - 1, colour);
    if (down && !IsPageBottom(score_, stave))
        DrawStaveAndGroup(stave + 1, colour);
}

// ---------------------------------------------------------------------------
// Header and footer

void TPageImage::DrawHeaderFooterStave(bool header)
{
    DrawStaveParts(0, frameSettings_.InkColour, 1u << (header ? otHeadertext : otFootertext));
    RefreshPageImage();
}

bool TPageImage::AllocateHeaderFooterImage(bool header)
{
    const int bits = page_image_detail::ScreenBits();
    const TPageImageSize page = PageImageSizeFor(score_.PageLayout, score_.StaveSize, bits);
    if (score_.StaveSize > 0) {
        ImagePixelsPerInchY = 4.0 * StaveGapTable[0] / score_.StaveSize;
        ImagePixelsPerInchX = ImagePixelsPerInchY;
    }
    const double margin = header ? score_.PageLayout.headerMargin : score_.PageLayout.footerMargin;
    const int stripHeight = int(RoundHalfEven(margin * ImagePixelsPerInchY));
    MinStaveSize = PageBitmapScale(score_.PageLayout, bits);
    if (std::int64_t(page.width) * stripHeight * bits / 8 > LargePageImageBytes)
        WarnLargeImage();

    spareImage_ = pageBitmap_.copy();
    if (!ResizeBitmap(pageBitmap_, page.width, stripHeight)) {
        ErrorBox(page_image_detail::OutOfMemoryText);
        return false;
    }
    pageBitmap_.fill(ToQRgb(frameSettings_.PaperColour));
    CaretShown = false;
    PageImageResized(header);
    ShowImageSizeForDebug();

    // The page as last drawn, dimmed, with a red edge where it meets the
    // strip.
    if (!spareImage_.isNull()) {
        const QRgb dim = ToQRgb(0xC0C0C0);
        for (int y = 0; y < spareImage_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(spareImage_.scanLine(y));
            for (int x = 0; x < spareImage_.width(); ++x)
                line[x] |= dim;
        }
        Canvas canvas(spareImage_);
        const int edge = header ? 0 : spareImage_.height() - 5;
        canvas.FillRect(0, edge, spareImage_.width(), edge + 5, 0x0000FF);
    }
    ShowSpareImage(header);
    return true;
}

// ---------------------------------------------------------------------------
// Commands

void TPageImage::RedrawSystem1Click()
{
    if (session_.CurStave < 1 || session_.CurStave > score_.NStaves)
        return;
    const StaveRange group = GetStaveGroup(score_, session_.CurStave);
    ClearStaveArea(group.first, group.last);
    RedrawStaveRange(group.first, group.last);
    window_.ShowStaveCursor(true);
}

void TPageImage::Redrawstave1Click()
{
    if (session_.CurStave < 1 || session_.CurStave > score_.NStaves)
        return;
    ClearStave(session_.CurStave);
    RedrawStave(session_.CurStave);
    window_.ShowStaveCursor(true);
}

void TPageImage::acRedrawExecute()
{
    const auto start = std::chrono::steady_clock::now();
    drawall(Session().CurrentPage());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[64];
    std::snprintf(text, sizeof text, "Page redraw time %4.2f sec.", seconds);
    ShowEmptyHelp(text);
}
