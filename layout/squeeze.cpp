#include "layout/squeeze.h"

#include "layout/stave_starts.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/lookups.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>

namespace {

// The ink of an object in glyph-picture coordinates (the reference point at
// 20): false for an object that occupies no columns.
struct InkSpan {
    long long lo = 0;
    long long hi = 0;
};
using SpanOf = bool (*)(const Score& score, const TStave& stave, int n, int i, const TScoreObject& o, InkSpan& span);

InkSpan GlyphSpan(int x, std::uint8_t code)
{
    const SymbolBox& box = LayoutSymbolMetrics(code);
    const int offset = SymbolOffsets[code].x;
    return {x + box.left + offset, x + box.right + offset};
}

bool ClefSpan(const Score&, const TStave&, int, int, const TScoreObject& o, InkSpan& span)
{
    span = GlyphSpan(o.x, ClefCode(o.clef));
    return true;
}

bool KeysigSpan(const Score& score, const TStave&, int n, int i, const TScoreObject& o, InkSpan& span)
{
    span = {o.x, o.x + KeySigWidth(score, n, i, PackedKey(o.keysig)) + 10LL};
    return true;
}

// Numbered time signatures stand 5 right of their x; a form other than
// common or cut time measures as numbered.
bool TimesigSpan(const Score&, const TStave&, int, int, const TScoreObject& o, InkSpan& span)
{
    const std::uint8_t code = o.timesig.spec == 1 ? 19 : o.timesig.spec == 2 ? 20 : 17;
    span = GlyphSpan(o.x + (code == 17 ? 5 : 0), code);
    return true;
}

bool BarlineSpan(const Score& score, const TStave& stave, int n, int, const TScoreObject& o, InkSpan& span)
{
    const bool single = StavesInSystem(score, n) == 1;
    const SymbolBox& box = LayoutSymbolMetrics(SymbolCodeForStyle(o.barline, stave.lines, single));
    span = {o.x + box.left, o.x + box.right};
    return true;
}

bool NoteSpan(const Score&, const TStave&, int, int, const TScoreObject& o, InkSpan& span)
{
    int left = 0;
    int right = 0;
    NoteGlyphExtent(o, false, left, right);
    span = {o.x + left, o.x + right};
    return true;
}

bool AccidentalSpan(const Score&, const TStave&, int, int, const TScoreObject& o, InkSpan& span)
{
    span = GlyphSpan(o.x, AccidentalGlyph(o.accidental));
    span.lo -= 3;
    return true;
}

// The rows of glyphs that stand in the music: multi-bar rests, repeat signs,
// fermatas over bar lines and the like.
bool IsSpacedRowCode(std::uint8_t code)
{
    switch (code) {
    case 105: case 106: case 107: case 108: case 137: case 161: case 168: case 180: case 215: case 221: case 222:
        return true;
    default:
        return code >= 190 && code <= 212;
    }
}

bool SymbolRowSpan(const Score&, const TStave&, int, int, const TScoreObject& o, InkSpan& span)
{
    if (!IsSpacedRowCode(o.sy))
        return false;
    span = GlyphSpan(o.x, o.sy);
    return true;
}

constexpr std::array<SpanOf, ObjectTypeCount> InkSpans = [] {
    std::array<SpanOf, ObjectTypeCount> spans{};
    spans[otClef] = ClefSpan;
    spans[otKeysig] = KeysigSpan;
    spans[otTimesig] = TimesigSpan;
    spans[otBarline] = BarlineSpan;
    spans[otNote] = NoteSpan;
    spans[otAccidental] = AccidentalSpan;
    spans[otSymbolRow] = SymbolRowSpan;
    return spans;
}();

} // namespace

SqueezeColumns::SqueezeColumns(int b)
    : b_(std::max(b, 0)), occupied_(std::size_t(b_) + 1, 0), to_(std::size_t(b_) + 1)
{
    for (int x = 0; x <= b_; ++x)
        to_[std::size_t(x)] = x;
}

void SqueezeColumns::MarkSqueezeColumns(long long x1, long long x2)
{
    const long long lo = std::max<long long>(x1 - 20, 0);
    const long long hi = std::min<long long>(x2 - 20, b_);
    for (long long c = lo; c <= hi; ++c)
        occupied_[std::size_t(c)] = 255;
}

int SqueezeColumns::Occupied() const
{
    return int(std::count(occupied_.begin(), occupied_.end(), std::uint8_t(255)));
}

void SqueezeColumns::Map(int leftEnd, double ratio)
{
    double pos = leftEnd;
    for (int x = std::max(leftEnd, 0); x <= b_; ++x) {
        to_[std::size_t(x)] = std::int32_t(RoundHalfEven(pos));
        pos += IsOccupied(x) ? 1.0 : ratio;
    }
}

int SqueezeColumns::MapColumn(int x) const
{
    if (x < 1 || x > b_)
        return x;
    return to_[std::size_t(x)];
}

bool SqueezeStaves(Score& score, int first, int last, int b, int c)
{
    first = std::max(first, 1);
    last = std::min<int>(last, score.NStaves);
    if (first > last || b <= 0 || !StaveExists(score, first))
        return false;
    for (int n = first; n <= last; ++n)
        RemoveDuplicateStartKeys(score, n);

    // The glyphs' columns, and with them, where they still leave room for
    // it, those of the lyrics and chord names with a gap after each, which
    // keep their width too so that no two words are pushed together; where
    // that leaves no room, the texts without their gaps, and last the
    // glyphs alone.
    const int left = score.Stave(first).minx;
    enum class Texts { WithGaps, Tight, None };
    auto mark = [&](Texts texts) {
        SqueezeColumns columns(b);
        for (int n = first; n <= last; ++n) {
            const TStave& s = score.Stave(n);
            for (int i = 1; i <= ObjectCount(s); ++i) {
                const TScoreObject& o = s.objects[i];
                const SpanOf spanOf = o.typ < ObjectTypeCount ? InkSpans[o.typ] : nullptr;
                InkSpan span;
                if (spanOf && spanOf(score, s, n, i, o, span))
                    columns.MarkSqueezeColumns(span.lo, span.hi);
                else if (texts != Texts::None && IsSpacedText(score, n, i))
                    columns.MarkSqueezeColumns(o.x + 20LL, o.x + 20LL + TextObjectWidth(score, n, i)
                                                               + (texts == Texts::WithGaps ? SpacedTextGap : 0));
            }
        }
        return columns;
    };
    SqueezeColumns columns = mark(Texts::WithGaps);
    if (c - left - columns.Occupied() < 0)
        columns = mark(Texts::Tight);
    if (c - left - columns.Occupied() < 0)
        columns = mark(Texts::None);

    // Only free columns can give up room: without one between the left end
    // and b the ratio has nothing to divide by.
    int free = 0;
    for (int x = std::max(left, 0); x <= b; ++x)
        free += columns.IsOccupied(x) ? 0 : 1;
    const int occupied = columns.Occupied();
    const int room = b - left - occupied;
    if (free == 0 || room <= 0)
        return false;
    columns.Map(left, double(c - left - occupied) / double(room));

    for (int n = first; n <= last; ++n) {
        TStave& s = score.Stave(n);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            if (o.typ == otNothing || IsImmobileText(o))
                continue;
            const int x = o.x;
            const TObjectKind& kind = ObjectKind(o.typ);
            const int length = kind.stretchedLength ? kind.stretchedLength(o) : 0;
            o.x = std::int16_t(columns.MapColumn(x));
            if (length != 0 && (length > 0 || !kind.staveText) && kind.setStretchedLength)
                kind.setStretchedLength(o, std::int16_t(columns.MapColumn(x + length) - o.x));
        }
        ClearNoteValidated(score, n);
    }
    return true;
}
