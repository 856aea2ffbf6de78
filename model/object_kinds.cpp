/*
 * Holds the table of object kinds and the operations that go through it. The text functions look
 * up the kind by the object's type and call its function if it has one, so callers need not know
 * which types carry text. The rest are small ready-made behaviours for hit testing, page limits,
 * justification and attributes, with parameters left unnamed where a behaviour does not need them,
 * and helpers for flag bits and stave positions.
 */
#include "model/object_kinds.h"

#include "model/hit_tests.h"
#include "model/horizontal_measures.h"
#include "model/kind_families.h"

#include "model/symbols.h"

#include <algorithm>
#include <array>

// constinit has the table filled before any dynamic initialisation runs. An initialiser missing
// from the list would leave a null pointer at the end without a compile error.
constinit const std::array<const TObjectKind*, ObjectTypeCount> ObjectKindTable = {
    &ClefKind,       &KeysigKind,     &TimesigKind,    &CommonTimeKind, &BarlineKind,    &NoteKind,
    &SymbolKind,     &AccidentalKind, &NothingKind,    &TextKind,       &TieKind,        &LineKind,
    &CurveKind,      &SymbolRowKind,  &OtherKind,      &DynamicKind,    &PageTextKind,   &HairpinKind,
    &DrawobjectKind, &SlurKind,       &HeadertextKind, &FootertextKind, &FulltextKind,   &StavenameKind,
    &ArcKind,        &TempoKind,      &HairpinendKind,
};

// A kind without text gives three null pointers, so callers test the one they need before using
// it.
TTextBytes TextBytesOf(TScoreObject& object)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    return kind.textBytes ? kind.textBytes(object) : TTextBytes{nullptr, nullptr, nullptr};
}

std::string_view TextOf(const TScoreObject& object)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    return kind.text ? kind.text(object) : std::string_view();
}

void SetTextOf(TScoreObject& object, std::string_view text)
{
    // For a kind that has no setText the call does nothing.
    if (const auto set = ObjectKind(object.typ).setText)
        set(object, text);
}

const std::uint8_t* TextFontSlot(const TScoreObject& object)
{
    // The text bytes are only read here.
    return TextBytesOf(const_cast<TScoreObject&>(object)).font;
}

bool CarriedIntoParts(const TScoreObject& object)
{
    const TObjectKind& kind = ObjectKind(object.typ);
    if (kind.textBytes) {
        const std::uint8_t flags = *TextBytesOf(const_cast<TScoreObject&>(object)).flags;
        // This comes before the Global tests, so a continuation piece gives false even when it is
        // marked Global.
        if (flags & (1u << tfContinuation))
            return false;
        // A piece of a page text keeps Global in its own flags.
        if (kind.textPiece && (flags >> tfGlobal) & 1)
            return true;
    }
    if (kind.mayBeGlobal && object.has(oaGlobal))
        return true;
    return kind.sharedByParts && kind.sharedByParts(object);
}

void TExtents::Widen(std::int32_t lo, std::int32_t hi)
{
    miny = std::min(miny, lo);
    maxy = std::max(maxy, hi);
}

void TExtents::WidenByGlyph(std::uint8_t code, std::int32_t y)
{
    const SymbolBox& box = SymbolMetrics(code);
    if (box.top > box.bottom)
        return;   // no ink
    const std::int32_t origin = y + SymbolOffsets[code].y - 32;
    // The ink gets a margin of 1 above and 2 below. At y 100 with offset 0 the origin is 68, and a
    // box from 10 to 20 widens the extents to 77..90.
    Widen(origin + box.top - 1, origin + box.bottom + 2);
}

void WidenByOwnGlyph(const Score&, TExtents& extents, const TStave& stave, int index, int)
{
    const TScoreObject& o = stave.objects[index];
    extents.WidenByGlyph(o.sy, o.y);
}

void SetHitRect(ObjectHitRects& rects, const Rect& rect)
{
    rects.hasFirst = true;
    rects.first = rect;
}

void GlyphHitRects(Score&, int, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    SetHitRect(rects, GlyphRect(o.sy, o.x - 20, o.y - 31));
}

void HandleHitRects(Score&, int, int, TScoreObject& o, int, ObjectHitRects& rects)
{
    SetHitRect(rects, SquareAround(o.x, o.y, 5));
}

bool OffPageImage(Score&, int, int, const TScoreObject& o, long long w, long long h)
{
    const long long x = o.x, y = o.y;
    return x > w || x < 0 || y < 0 || y > h;
}

bool OffPageAtItsStave(Score& score, int s, int, const TScoreObject& o, long long w, long long h)
{
    // The vertical test uses the stave's height instead of the object's own, so an object far
    // above or below its stave still counts as on the page while the stave is.
    const long long x = o.x, staveY = score.Stave(s).sy;
    return x > w || x < 0 || staveY < 0 || staveY > h;
}

long long JustifiedAtRightEdge(Score& score, int s, int index, const TScoreObject&)
{
    return ObjectRightEdge(score, s, index, false);
}

long long JustifiedAtX(Score&, int, int, const TScoreObject& o)
{
    return o.x;
}

int EdgeAtX(Score&, int, int, const TScoreObject& o, bool)
{
    return o.x;
}

void SetOwnAttribute(Score&, int, int, TScoreObject& object, TObjectAttribute attribute, bool on)
{
    object.set(attribute, on);
}

// Limits the value before narrowing: 40000 becomes 32767, where a bare cast would give -25536.
std::int16_t ClampShort(long value) { return std::int16_t(std::clamp<long>(value, -32768, 32767)); }

void SetFlagBit(std::uint8_t& flags, int bit, bool on)
{
    flags = std::uint8_t(on ? flags | (1u << bit) : flags & ~(1u << bit));
}

int StavePositionY(const Score& score, int s, int position)
{
    // Positions count half gaps upwards from sy: with sy 200 and a gap of 8, position 3 gives 200
    // - 12 = 188. Multiplying before halving keeps the half step of an odd gap until the end.
    return score.Stave(s).sy - (StaveGap(score, s) * position) / 2;
}

void SyncBit(std::uint8_t& a, int bitA, std::uint8_t& b, int bitB)
{
    // A bit set on either side is set on both, and nothing is ever cleared here. To turn the flag
    // off, both bytes must be cleared before the next call.
    if (((a >> bitA) & 1) || ((b >> bitB) & 1)) {
        a = std::uint8_t(a | (1u << bitA));
        b = std::uint8_t(b | (1u << bitB));
    }
}

int CannotBePicked(const Score&, const EditSession&, const Point&, const TScoreObject&)
{
    return FarDistance;
}
