// How objects are measured across the page, and why this way.
//
// Every horizontal decision (justifying, balancing and moving bars, where
// the music starts, how dense a system is) asks the same few questions of
// an object: where its ink begins and ends. Answering them once per kind
// (the edges and columns of each kind's entry, model/object_kinds.h, with
// a glyph's box for the kinds that add none) keeps spacing and drawing in
// step: glyph boxes come from the frozen symbol metrics the drawing uses,
// texts from their font's metrics, and a note is measured at its laid-out
// head, so a head moved to the wrong side of the stem or beside another
// voice widens its chord as it does on paper (the chord is laid out first
// when its layout is stale).
//
// Where the music of a stave starts is read from its opening objects in
// order: a bar line settles it at once; otherwise the clef, key and time
// signature each push the start right of their ink with a margin, and a
// first note standing close behind them pulls the start back to halfway
// between them and the note, so that the start never lies past the music.
//
// Density works on page columns rather than on a sum of widths: each counted
// object marks the columns its ink covers (chords of several voices,
// overlapping lines and texts count once), and the number of marked columns
// in a range is how full it is. The same column arrays drive bar balancing
// and the column map that respaces bars without squeezing glyphs. Measuring
// every note as a plain crotchet is the option for questions about where
// notes stand rather than how they look.

#include "model/horizontal_measures.h"

#include "model/beam_links.h"
#include "model/chord_layout.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/measures.h"
#include "model/object_kinds.h"
#include "model/object_access.h"
#include "model/object_queries.h"
#include "model/services.h"
#include "model/frame.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/text_objects.h"
#include "model/utilities.h"
#include "model/score_window.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::uint8_t SymMinimUp = 23;

// Colours with red in the low byte.
constexpr std::uint32_t GuideBlue = 0xFF0000;
constexpr std::uint32_t GuideColumns = 0x96EFFC;

LayoutGuideDrawer* g_guideDrawer = nullptr;

const SymbolBox& Box(std::uint8_t code)
{
    return LayoutSymbolMetrics(code);
}

int OffsetX(std::uint8_t code)
{
    return SymbolOffsets[code].x;
}

int PageColumns(const EditSession& session)
{
    return session.Window().PageImageWidth();
}

bool ObjectCountsFor(const TScoreObject& o, TTypeMask kinds)
{
    return TypeInMask(kinds, o.typ) || (TypeInMask(kinds, otNote) && IsMultiBarRest(o));
}

} // namespace

std::uint32_t PackedKey(const TKeysigData& k)
{
    return std::uint32_t(std::uint8_t(k.ks)) | std::uint32_t(k.nat) << 8 | std::uint32_t(k.third) << 16;
}

bool IsMultiBarRest(const TScoreObject& o)
{
    return o.typ == otSymbolRow && o.sy == SymMultiBarRest;
}

void MarkClipped(int lo, int hi, std::vector<std::uint8_t>& columns)
{
    const int highest = int(columns.size()) - 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, highest);
    for (int c = lo; c <= hi; ++c)
        columns[std::size_t(c)] = 1;
}

// ---------------------------------------------------------------------------
// Glyphs

int LayoutSymbolWidth(std::uint8_t code)
{
    const SymbolBox& b = Box(code);
    const int w = b.right - b.left;
    return w >= 0 && w <= 31 ? w : 0;
}

Rect SymbolBounds(std::uint8_t code)
{
    const SymbolBox& b = Box(code);
    return Rect{b.left - 20, b.top - 32, b.right - 20, b.bottom - 32};
}

Point SymbolCentre(std::uint8_t code)
{
    const SymbolBox& b = Box(code);
    return Point{(b.left + b.right) / 2 - 20, (b.top + b.bottom) / 2 - 32};
}

// ---------------------------------------------------------------------------
// Object edges

int NoteHeadX(Score& score, int n, int i)
{
    TScoreObject* o = NotePtr(score, n, i);
    if (!o)
        return 0;
    if (o->note.rest)
        return o->x;
    if (!o->note.validated)
        LayoutChord(score, n, o->x, true);
    return o->note.headX;
}

int ObjectLeftEdge(Score& score, int n, int i, bool useX)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    if (!o)
        return 0;
    if (const auto edge = ObjectKind(o->typ).leftEdge)
        return edge(score, n, i, *o, useX);
    return o->x + Box(o->sy).left - 20;
}

int ObjectRightEdge(Score& score, int n, int i, bool useX)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    if (!o)
        return 0;
    if (const auto edge = ObjectKind(o->typ).rightEdge)
        return edge(score, n, i, *o, useX);
    return o->x + Box(o->sy).right - 20;
}

int ObjectLeftExtent(Score& score, int n, int i)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    if (!o)
        return 0;
    return o->x - ObjectLeftEdge(score, n, i, false);
}

void NoteGlyphExtent(const TScoreObject& object, bool withLength, int& left, int& right)
{
    const TNoteData& n = object.note;
    const int d = std::clamp<int>(n.d, 0, 7);
    const bool down = StemDirection(n) == stemDown;
    std::uint8_t glyph;
    if (n.nsize == 1) {
        static constexpr std::uint8_t smallRests[8] = {231, 230, 232, 233, 234, 235, 236, 237};
        if (n.rest)
            glyph = smallRests[d];
        else if (d >= durQuaver && n.b_rt == 0)
            glyph = down ? 60 : 59;
        else
            glyph = 89;
    } else if (n.nsize == 5) {
        glyph = down ? 92 : 91;
    } else if (n.rest) {
        static constexpr std::uint8_t rests[8] = {50, 49, 51, 52, 53, 54, 55, 56};
        glyph = rests[d];
    } else if (d == durBreve) {
        glyph = 21;
    } else if (d == durSemibreve) {
        glyph = 156;
    } else if (d >= durQuaver && n.b_lf == 0 && n.b_rt == 0) {
        glyph = down ? 29 : 28;
    } else {
        glyph = SymMinimUp;
    }
    const SymbolBox& box = Box(glyph);
    left = std::min(box.left, Box(SymMinimUp).left) + OffsetX(glyph);
    right = box.right + OffsetX(glyph);
    static constexpr int dotRoom[4] = {0, 7, 14, 16};
    right += dotRoom[std::clamp<int>(n.dots, 0, 3)];
    if (withLength)
        right += int(RoundHalfEven(NoteLength(n) * 10));
}

// ---------------------------------------------------------------------------
// Texts

namespace {

const TFont* TextFontOf(const Score& score, const TScoreObject& o)
{
    const std::uint8_t* font = TextFontSlot(o);
    return font ? &score.FontTable[*font] : nullptr;
}

} // namespace

int TextObjectWidth(const Score& score, int n, int i)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    const TextMetrics* metrics = GetTextMetrics();
    if (!o || !metrics)
        return 0;
    const TFont* font = TextFontOf(score, *o);
    if (!font)
        return 0;
    return metrics->TextWidth(*font, JoinedObjectText(score, n, i));
}

int TextObjectHeight(const Score& score, int n, int i)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    if (!o)
        return 0;
    const TFont* font = TextFontOf(score, *o);
    if (!font)
        return 0;
    return TextHeightIn(*font, JoinedObjectText(score, n, i));
}

int TextObjectCentreX(const Score& score, int n, int i)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    if (!o)
        return 0;
    return o->x + TextObjectWidth(score, n, i) / 2;
}

// ---------------------------------------------------------------------------
// Music starts

int StaveRecordMusicStartX(const TStave& stave, bool& barFirst)
{
    barFirst = false;
    int start = stave.minx;
    int r = 0;
    int noteX = 0;
    bool clef = false, key = false, time = false, bar = false, note = false;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = stave.objects[i];
        const int x = o.x;
        if (o.typ == otBarline && !bar) {
            start = x;
            barFirst = true;
            bar = true;
        } else if (o.typ == otClef && !clef) {
            start = std::max(start, x + Box(ClefCode(o.clef)).right - 21) + 20;
            r = std::max(r, x + 10);
            clef = true;
        } else if (o.typ == otKeysig && !key) {
            const int w = KeySignatureWidth(PackedKey(o.keysig));
            start = std::max(start, x + w) + 20;
            r = std::max(r, x + w - 7);
            key = true;
        } else if (o.typ == otTimesig && !time) {
            start = std::max(start, x + 10);
            r = std::max(r, x + 10);
            time = true;
        } else if (ObjectKind(o.typ).voiceMusic) {
            noteX = x - 5;
            note = true;
        } else if (IsMultiBarRest(o)) {
            noteX = x - 20;
            note = true;
        }
        if (note || bar || (clef && key && time))
            break;
    }
    if (!note && !bar && !time)
        start += 20;
    if (note)
        start = std::min((noteX + r) / 2, start);
    if (g_guideDrawer && g_guideDrawer->Shown())
        g_guideDrawer->DrawLine(start, stave.sy - 32, start, stave.sy + 32, GuideBlue, 2);
    return start;
}

int MusicStartX(const Score& score, int n, bool& barFirst)
{
    barFirst = false;
    if (!StaveExists(score, n))
        return 0;
    return StaveRecordMusicStartX(score.Stave(n), barFirst);
}

int MusicStartXOf(const Score& score, int n)
{
    bool barFirst = false;
    return MusicStartX(score, n, barFirst);
}

int KindsFirstRightEdge(Score& score, int first, int last, TTypeMask kinds)
{
    int best = MaxInt;
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
            if (!ObjectCountsFor(st.objects[i], kinds))
                continue;
            const int edge = ObjectRightEdge(score, s, i, false);
            if (edge < best) {
                best = edge;
                break;
            }
        }
    }
    return best;
}

int StavesMusicStartEx(Score& score, int first, int last, bool& barFirst)
{
    barFirst = false;
    const int b = KindsFirstRightEdge(score, first, last, TypeBit(otBarline));
    int c = KindsFirstRightEdge(score, first, last, TypeBit(otClef));
    int k = KindsFirstRightEdge(score, first, last, TypeBit(otKeysig));
    int t = KindsFirstRightEdge(score, first, last, TypeBit(otTimesig));
    const int n = KindsFirstRightEdge(score, first, last,
                                      TypeBit(otNote) | TypeBit(otAccidental) | TypeBit(otOther));
    if (b < MaxInt && n > b) {
        barFirst = true;
        return b;
    }
    // Signatures right of the first note are changes, not the stave's start.
    if (t > n)
        t = MaxInt;
    if (k > n)
        k = MaxInt;
    if (c > n)
        c = MaxInt;
    if (t < MaxInt)
        return t + 10;
    if (k < MaxInt)
        return k + 10;
    if (c < MaxInt)
        return c + 10;
    if (n < MaxInt)
        return std::max(n - 20, 0);
    return 0;
}

int StavesMusicStart(Score& score, int first, int last)
{
    bool barFirst = false;
    return StavesMusicStartEx(score, first, last, barFirst);
}

int TypingStartX(Score& score, int n)
{
    if (!StaveExists(score, n))
        return 0;
    const StaveRange system = GetStaveGroup(score, n);
    return std::max<int>(score.Stave(n).minx + 20, StavesMusicStart(score, system.first, system.last));
}

int FirstBarlineX(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return MaxInt;
    const int top = GetStaveGroup(score, n).first;
    if (!StaveExists(score, top))
        return MaxInt;
    const TStave& st = score.Stave(top);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
        if (st.objects[i].typ == otBarline)
            return st.objects[i].x;
    return MaxInt;
}

int KeySigEndX(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return 0;
    const TStave& st = score.Stave(n);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otKeysig)
            return o.x + KeySignatureWidth(PackedKey(o.keysig));
    }
    return 0;
}

int FirstNoteX(const Score& score, int n)
{
    if (!StaveExists(score, n))
        return 0;
    const TStave& st = score.Stave(n);
    for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i)
        if (st.objects[i].typ == otNote)
            return st.objects[i].x;
    return 0;
}

int StaveRangeFirstNoteX(const Score& score, int first, int last)
{
    int best = 0;
    for (int s = first; s <= last; ++s) {
        const int x = FirstNoteX(score, s);
        if (x > 0 && (best == 0 || x < best))
            best = x;
    }
    return best;
}

int StemmedNoteNearX(const TStave& stave, int x, int tolerance)
{
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote && !o.note.rest && o.note.s != stemNone && std::abs(o.x - x) <= tolerance)
            return o.x;
    }
    return INT32_MIN;
}

// ---------------------------------------------------------------------------
// Occupancy and density

void LayOutChordsInRange(Score& score, int n, int x1, int x2)
{
    if (!StaveExists(score, n))
        return;
    LayoutChordsBetween(score, n, std::min(x1, x2), std::max(x1, x2));
}

void MarkColumns(int x1, int x2, std::vector<std::uint8_t>& columns)
{
    MarkClipped(x1 - 21, x2 - 21, columns);
}

bool IsSpacedText(const Score& score, int n, int i)
{
    const TScoreObject* o = ObjectPtr(score, n, i);
    if (!o)
        return false;
    if (!IsTextPieceType(o->typ))
        return false;
    const std::uint8_t flags = TextFlagsOf(*o);
    if (flags & (1u << tfImmobile) || flags & (1u << tfContinuation))
        return false;
    if (flags & (1u << tfTransposable))
        return true;
    return o->y >= score.Stave(n).sy && (o->role == trLyrics || o->role == trChordName);
}

void MarkOccupiedColumns(Score& score, int first, int last, int x1, int x2, TTypeMask kinds,
                         std::vector<std::uint8_t>& columns, int highest, int& count,
                         bool asCrotchets, bool clearFirst)
{
    for (int s = first; s <= last; ++s)
        LayOutChordsInRange(score, s, INT_MIN, INT_MAX);
    MarkLaidOutColumns(score, first, last, x1, x2, kinds, columns, highest, count, asCrotchets, clearFirst);
}

void MarkLaidOutColumns(Score& score, int first, int last, int x1, int x2, TTypeMask kinds, std::vector<std::uint8_t>& columns,
                        int highest, int& count, bool asCrotchets, bool clearFirst)
{
    if (highest >= 0 && int(columns.size()) < highest + 1)
        columns.resize(std::size_t(highest) + 1, 0);
    if (clearFirst)
        std::fill(columns.begin(), columns.end(), 0);

    const int lo = std::min(x1, x2), hi = std::max(x1, x2);
    for (int s = first; s <= last; ++s) {
        if (!StaveExists(score, s))
            continue;
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= st.nobj && i <= MaxObjects; ++i) {
            const TScoreObject& o = st.objects[i];
            if (!ObjectCountsFor(o, kinds) || o.x < lo || o.x > hi)
                continue;
            if (const auto mark = ObjectKind(o.typ).markColumns) {
                mark(score, s, i, o, asCrotchets, columns);
            } else {
                const SymbolBox& b = Box(o.sy);
                MarkClipped(o.x + b.left - 21, o.x + b.right - 21, columns);
            }
        }
    }

    count = int(std::count_if(columns.begin(), columns.end(), [](std::uint8_t c) { return c != 0; }));

    if (g_guideDrawer && g_guideDrawer->Shown() && StaveExists(score, first) && StaveExists(score, last)) {
        const int top = score.Stave(first).sy - 16, bottom = score.Stave(last).sy + 16;
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c])
                g_guideDrawer->DrawLine(int(c), top, int(c), bottom, GuideColumns, 1);
    }
}

void StaveDensity(Score& score, int pageWidth, int first, int last, int x1, int x2, bool withTexts, int& count)
{
    const int width = pageWidth;
    std::vector<std::uint8_t> columns(std::size_t(std::max(width, 0)) + 1, 0);
    const TTypeMask kinds = DensityKinds | (withTexts ? DensityTextKinds : 0);
    MarkOccupiedColumns(score, first, last, x1, x2, kinds, columns, width, count, false, true);
}

void SystemDensity(Score& score, int pageWidth, int n, int x1, int x2, int& count, bool withTexts)
{
    const StaveRange system = GetStaveGroup(score, n);
    StaveDensity(score, pageWidth, system.first, system.last, x1, x2, withTexts, count);
}

void CountOccupiedColumns(Score& score, EditSession& session, int first, int last, int x1, int x2, TTypeMask kinds, bool asCrotchets,
                          int& count)
{
    const int width = std::max(PageColumns(session), 0);
    session.RigidColumns.assign(std::size_t(width) + 1, 0);
    MarkOccupiedColumns(score, first, last, x1, x2, kinds, session.RigidColumns, width, count, asCrotchets, true);
}

void ClearSpreadMarks(EditSession& session, int leftEnd, int lineLength)
{
    if (session.RigidColumns.empty())
        session.RigidColumns.resize(std::size_t(std::max(PageColumns(session), 0)) + 1, 0);
    std::fill(session.RigidColumns.begin(), session.RigidColumns.end(), 0);
    MarkClipped(0, lineLength + leftEnd, session.RigidColumns);
}

void MarkSpreadColumn(EditSession& session, int x)
{
    if (x < 0 || x > int(session.RigidColumns.size()) - 1)
        return;
    session.RigidColumns[std::size_t(x <= 16 ? 0 : x - 16)] = 1;
}

// ---------------------------------------------------------------------------

void SetLayoutGuideDrawer(LayoutGuideDrawer* drawer)
{
    g_guideDrawer = drawer;
}

LayoutGuideDrawer* GetLayoutGuideDrawer()
{
    return g_guideDrawer;
}
