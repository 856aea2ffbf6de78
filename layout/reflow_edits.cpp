/*
 * Repairs the places where systems begin and end, working directly on the 1-based object records
 * of each stave, where index 0 stands for "none". Repeat repair works on system top staves: a
 * trailing repeat start is carried over, a trailing repeat-both is split, and only then are
 * neighbouring bar lines merged, since the first two steps can put a bar line next to another.
 * Width fitting measures how far the music of a whole system reaches, then hands it to Justify or
 * SqueezeStaves. Tie linking stores object indices in the notes, so objects must keep their places
 * while it runs.
 */
#include "layout/reflow_edits.h"

#include "layout/justify.h"
#include "layout/squeeze.h"
#include "model/blocks.h"
#include "model/curve_chains.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/symbols.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

int CountOf(const TStave& stave)
{
    // Caps the stored count at MaxObjects, so a loop over 1..CountOf stops there even when nobj is
    // larger.
    return std::min<int>(stave.nobj, MaxObjects);
}

std::int16_t ClampX(long long x)
{
    // Saturates instead of wrapping: 40000 becomes 32767, where a bare cast to 16 bits would give
    // -25536 and throw the object far to the left.
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

// Index of the stave's last bar line in object order; 0 when none.
int LastBarlineIndexOf(const TStave& stave)
{
    // Goes by index, not by x, so a bar line appended late counts as the last one even when others
    // stand further right.
    for (int i = CountOf(stave); i >= 1; --i)
        if (stave.objects[i].typ == otBarline)
            return i;
    return 0;
}

// The stave's last bar line when no note follows it: the bar line that
// ends its system. 0 when none does.
int EndingBarlineIndexOf(const TStave& stave)
{
    const int i = LastBarlineIndexOf(stave);
    // Only otNote ends the search with 0, and rests have that type too. A clef or signature after
    // the bar line still leaves it the ending one. The test of i skips the scan when there is no
    // bar line.
    for (int k = i + 1; i && k <= CountOf(stave); ++k)
        if (stave.objects[k].typ == otNote)
            return 0;
    return i;
}

// The bar line at exactly x; 0 when none.
int BarlineAtX(const TStave& stave, int x)
{
    for (int i = 1; i <= CountOf(stave); ++i)
        if (stave.objects[i].typ == otBarline && stave.objects[i].x == x)
            return i;
    return 0;
}

// The first stave of the system after that of stave s; 0 when s is in the
// score's last system.
int NextSystemTop(const Score& score, int s)
{
    // Systems are consecutive runs of staves, so the next one starts right after this one's last
    // stave: for a system 1..4 that is stave 5.
    const int next = GetStaveGroup(score, s).last + 1;
    return next <= score.NStaves && StaveExists(score, next) ? next : 0;
}

// Appends a bar line at x to stave n, copied from `from` with its type data;
// false when the stave is full.
bool AppendBarlineCopy(Score& score, int n, const TScoreObject& from, int x)
{
    TStave& st = score.Stave(n);
    TScoreObject* o = AppendObject(st, from, AddLimit);
    if (!o)
        return false;
    o->x = ClampX(x);
    // The copy brings along the y of the stave it came from, so it is set again from the stave
    // that receives it.
    o->y = st.sy;
    return true;
}

// Pass 1: a repeat start ending the system of top stave s goes to the music
// start of the next system; the bar line stays, plain, to close the
// system's last bar. True when it went.
bool MoveTrailingRepeatStart(Score& score, const EditSession& session, int s)
{
    TStave& st = score.Stave(s);
    const int last = EndingBarlineIndexOf(st);
    if (last == 0 || st.objects[last].barline.btyp != blRepeatStart)
        return false;
    // Looked up before anything is changed, so a repeat start at the end of the score's last
    // system stays as it is.
    const int n = NextSystemTop(score, s);
    if (n == 0)
        return false;
    bool barFirst = false;
    const int m = MusicStartX(score, n, barFirst);
    // A reference, not a copy: the record must keep its repeat-start style until it has been
    // copied to stave n. Turning it plain before that would carry a plain bar line over.
    const TScoreObject& moving = st.objects[last];
    if (const int there = BarlineAtX(score.Stave(n), m))
        std::memcpy(score.Stave(n).objects[there].data, moving.data, 12);
    else if (!AppendBarlineCopy(score, n, moving, m))
        return false;
    // Reached only once the next system has its repeat start. When stave n is full the function
    // has already returned, and the repeat is not lost from both places.
    st.objects[last].barline.btyp = blNormal;
    // The symbol code is stored apart from the style, so it has to follow the change to blNormal.
    st.objects[last].sy = SymbolCodeForStyle(blNormal, st.lines, false);
    // Only stave n is packed, as stave s was changed in place and gained no object.
    PackStave(score, session, n, true);
    return true;
}

// Pass 2: a repeat-both ending the system of top stave s becomes a repeat
// end, and the next system opens with a repeat start. True when it split.
bool SplitTrailingRepeatBoth(Score& score, const EditSession& session, int s)
{
    TStave& st = score.Stave(s);
    const int last = EndingBarlineIndexOf(st);
    if (last == 0 || st.objects[last].barline.btyp != blRepeatBoth)
        return false;
    const int n = NextSystemTop(score, s);
    if (n == 0)
        return false;
    st.objects[last].barline.btyp = blRepeatEnd;
    bool barFirst = false;
    const int m = MusicStartX(score, n, barFirst);
    if (const int there = BarlineAtX(score.Stave(n), m)) {
        // A bar line already standing at the music start is reused, so nothing has to move and no
        // object is added.
        score.Stave(n).objects[there].barline.btyp = blRepeatStart;
    } else if (score.Stave(n).nobj < AddLimit) {
        // The new bar line needs room: the music of the whole system after
        // it moves right together, so that its staves stay aligned.
        const int shift = SymbolWidth(SymbolCodeForStyle(blRepeatStart, 5, false));
        const StaveRange next = GetStaveGroup(score, n);
        for (int k = next.first; k <= next.last; ++k) {
            TStave& ks = score.Stave(k);
            // Only objects strictly right of m move. With m 120 and a shift of 12, an object at
            // 120 stays and one at 121 goes to 133, so the signs before the music keep their
            // place.
            for (int i = 1; i <= CountOf(ks); ++i)
                if (ks.objects[i].typ != otNothing && ks.objects[i].x > m)
                    ks.objects[i].x = ClampX(ks.objects[i].x + shift);
        }
        TScoreObject bar;
        // Cleared first, so that the fields not set below don't hold leftover values when the
        // record is copied into the stave.
        ClearObject(bar);
        bar.typ = otBarline;
        bar.sy = SymbolCodeForStyle(blRepeatStart, score.Stave(n).lines, false);
        bar.barline.btyp = blRepeatStart;
        AppendBarlineCopy(score, n, bar, m);
        PackStave(score, session, n, true);
    }
    return true;
}

// The repeat sides of a bar line: bit 0 start, bit 1 end.
int RepeatSides(int style)
{
    // Styles without a repeat, such as double, dotted or marker, give 0 and so add nothing when
    // two bar lines are combined.
    switch (style) {
    case blRepeatStart: return 1;
    case blRepeatEnd: return 2;
    case blRepeatBoth: return 3;
    default: return 0;
    }
}

std::uint8_t StyleOfSides(int sides)
{
    // Indexed by the bits of RepeatSides: a start (1) and an end (2) combine to 3, blRepeatBoth.
    // Two bar lines without repeats give 0, so a double one merged with a single one comes out as
    // blNormal.
    static constexpr std::uint8_t styles[4] = {blNormal, blRepeatStart, blRepeatEnd, blRepeatBoth};
    return styles[sides & 3];
}

// What stands between two bar lines and keeps them apart.
bool SeparatesBarlines(const TScoreObject& o)
{
    switch (o.typ) {
    case otClef:
    case otTimesig:
    case otNote:
    case otAccidental:
    case otOther:
        return true;
    case otSymbolRow:
        // Other symbol rows are marks that may stand between two bar lines without keeping them
        // from merging.
        return o.sy == SymMultiBarRest;
    default:
        return false;
    }
}

// Pass 3: neighbouring bar lines of stave s merge. True when any did.
bool MergeNeighbourBarlines(Score& score, int s)
{
    TStave& st = score.Stave(s);
    // Index of a bar line still waiting for a neighbour, or 0. A separating object resets it;
    // marks and key signatures leave it standing.
    int remembered = 0;
    bool merged = false;
    for (int i = 1; i <= CountOf(st); ++i) {
        TScoreObject& o = st.objects[i];
        if (o.typ == otBarline) {
            if (remembered == 0) {
                remembered = i;
                continue;
            }
            TScoreObject& first = st.objects[remembered];
            const int sides = RepeatSides(first.barline.btyp) | RepeatSides(o.barline.btyp);
            first.barline.btyp = StyleOfSides(sides);
            // Bar lines at 400 and 410 merge at 405. A midpoint of 0 or less is not used, and the
            // first bar line then keeps its x.
            const int mid = (first.x + o.x) / 2;
            if (mid > 0)
                first.x = ClampX(mid);
            ClearObject(o);
            // The merged bar line is not remembered, so of three in a row the first two merge and
            // the third starts a new search.
            remembered = 0;
            merged = true;
        } else if (SeparatesBarlines(o)) {
            remembered = 0;
        }
    }
    return merged;
}

// Staves first..last that head their systems.
template <typename Visit> void ForEachSystemTop(const Score& score, int first, int last, Visit visit)
{
    // Tests each stave instead of stepping by system, so first may lie inside a system: with
    // systems 1..4 and 5..8 and first 2, the first visit is to stave 5.
    for (int s = std::max(first, 1); s <= last && s <= score.NStaves; ++s)
        if (StaveExists(score, s) && IsSystemTop(score, s))
            visit(s);
}

} // namespace

int LastBarlineX(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& st = score.Stave(stave);
    const int i = LastBarlineIndexOf(st);
    return i ? st.objects[i].x : 0;
}

bool CountEndObjects(const Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return false;
    const StaveRange system = GetStaveGroup(score, stave);
    const TStave& top = score.Stave(system.first);
    const int bar = LastBarlineIndexOf(top);
    if (bar == 0)
        return true;
    const int from = top.objects[bar].x;
    // The window starts at the top stave's bar line but ends by the right end of the stave asked
    // about, and objects of the whole system are held against it. With the bar line at 900 and
    // maxx 1000, a note at 1005 counts and one at 1011 does not.
    const int to = score.Stave(stave).maxx + 10;
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& st = score.Stave(n);
        for (int i = 1; i <= CountOf(st); ++i) {
            const TScoreObject& o = st.objects[i];
            if (ObjectKind(o.typ).fillsBar && o.x >= from && o.x <= to)
                return true;
        }
    }
    return false;
}

void AppendMarkerBarline(Score& score, int stave)
{
    if (!StaveExists(score, stave))
        return;
    TStave& st = score.Stave(stave);
    TScoreObject* made = AppendObject(st, AddLimit);
    if (!made)
        return;
    TScoreObject& o = *made;
    o.typ = otBarline;
    o.x = st.maxx;
    o.y = 0;
    // The style is what tells a marker from a real bar line, and RemoveMarkerBarlines finds it by
    // nothing else.
    o.barline.btyp = blMarker;
}

int RemoveMarkerBarlines(Score& score, int first, int last)
{
    int count = 0;
    ForEachSystemTop(score, first, last, [&](int s) {
        TStave& st = score.Stave(s);
        for (int i = 1; i <= CountOf(st); ++i) {
            TScoreObject& o = st.objects[i];
            if (o.typ == otBarline && o.barline.btyp == blMarker) {
                // Blanked in place: nobj and the indices of the other objects don't change, so
                // this loop and the tie links, which are indices, stay valid.
                ClearObject(o);
                ++count;
            }
        }
    });
    return count;
}

int LinkOpenTies(TStave& stave)
{
    int links = 0;
    for (int i = 1; i <= CountOf(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        if (!IsRealNote(o) || o.note.t_lf != CrossSystemTie)
            continue;
        if (const int k = FindSamePitchNeighbour(stave, i, 1)) {
            // Both ends are set together. If note 7 is open backwards and note 4 of the same pitch
            // is open forwards, 7 gets 4 and 4 gets 7. The second loop then finds note 4 closed,
            // and the pair counts once.
            o.note.t_lf = std::uint8_t(k);
            stave.objects[k].note.t_rt = std::uint8_t(i);
            ++links;
        }
    }
    for (int i = 1; i <= CountOf(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        if (!IsRealNote(o) || o.note.t_rt != CrossSystemTie)
            continue;
        // Without a partner the note keeps CrossSystemTie and its tie stays open.
        if (const int k = FindSamePitchNeighbour(stave, i, 2)) {
            o.note.t_rt = std::uint8_t(k);
            stave.objects[k].note.t_lf = std::uint8_t(i);
            ++links;
        }
    }
    return links;
}

int FixDoubleRepeatBars(Score& score, const EditSession& session, int first, int last)
{
    // Each pass covers the whole range before the next begins. Moves made here are not counted in
    // the result, which holds splits only.
    ForEachSystemTop(score, first, last, [&](int s) { MoveTrailingRepeatStart(score, session, s); });
    int split = 0;
    ForEachSystemTop(score, first, last, [&](int s) {
        if (SplitTrailingRepeatBoth(score, session, s))
            ++split;
    });
    ForEachSystemTop(score, first, last, [&](int s) {
        if (MergeNeighbourBarlines(score, s))
            PackStave(score, session, s, true);
    });
    return split;
}

bool CarryRepeatStartToNextSystem(Score& score, const EditSession& session, int s)
{
    if (!StaveExists(score, s) || !IsSystemTop(score, s))
        return false;
    const bool moved = MoveTrailingRepeatStart(score, session, s);
    // The split stands left of the || so that it runs whatever the first step returned. After a
    // move the ending bar line is plain, and the split then finds nothing to do.
    return SplitTrailingRepeatBoth(score, session, s) || moved;
}

int FitSystemToWidth(Score& score, EditTransaction& edit, int s, int w, double r)
{
    if (!StaveExists(score, s))
        return 0;
    const StaveRange system = GetStaveGroup(score, s);
    // Where the music ends: the last bar line, or the right edge of a clef,
    // signature or note after it (the courtesy signs of a kept break), which
    // is fitted in with the rest.
    int bar = 0;
    // The staves may end at different bar lines, so the one furthest right in the system counts.
    for (int n = system.first; n <= system.last; ++n)
        bar = std::max(bar, LastBarlineX(score, n));
    int last = bar;
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& st = score.Stave(n);
        for (int i = 1; i <= CountOf(st); ++i) {
            const TScoreObject& o = st.objects[i];
            if (!ObjectKind(o.typ).fillsBar || o.x <= bar)
                continue;
            // Both branches yield an offset from o.x: ObjectRightEdge gives a position, so x is
            // taken off before the sum below adds it again.
            int left = 0, right = 0;
            if (o.typ == otNote)
                NoteGlyphExtent(o, false, left, right);
            else
                right = ObjectRightEdge(score, n, i, true) - o.x;
            last = std::max(last, o.x + right);
        }
    }
    if (w == 0)
        w = score.Stave(s).maxx;
    // The test for 0 must come first, as it guards the division. With last 700, w 1000 and r 0.75
    // the share is 0.7, and the system stays ragged.
    if (w == 0 || double(last) / double(w) < r)
        return 0;
    for (int n = system.first; n <= system.last; ++n)
        score.Stave(n).maxx = ClampX(w);
    edit.Changed(system.first, system.last);
    // When last equals w the squeeze branch runs, where the ratio for the free columns works out
    // at 1.
    if (last < w)
        Justify(score, edit, s, StavesMusicStart(score, system.first, system.last), false, false);
    else
        SqueezeStaves(score, system.first, system.last, last, w);
    return 0;
}

void ObjectGlyphExtent(const TNoteData& note, int& left, int& right)
{
    constexpr std::uint8_t Breve = 21, Semibreve = 156, Crotchet = 22, FlagUp = 30;
    constexpr std::uint8_t SmallHead = 57, SmallFlagUp = 59, GraceUp = 91, GraceDown = 92;
    // Both tables are indexed by note.d. Their lengths, 8 and 7, must agree with the bounds tested
    // before each lookup.
    static constexpr std::uint8_t rests[8] = {50, 49, 51, 52, 234, 235, 236, 237};
    static constexpr std::uint8_t smallRests[7] = {231, 230, 232, 233, 234, 235, 236};

    // The left edge, the right edge and the offset added to the right may come from three
    // different glyphs, as a small flagged note needs.
    auto take = [&](std::uint8_t leftGlyph, std::uint8_t rightGlyph, std::uint8_t origin, int margin) {
        left = LayoutSymbolMetrics(leftGlyph).left + SymbolOffsets[leftGlyph].x;
        right = LayoutSymbolMetrics(rightGlyph).right + margin + SymbolOffsets[origin].x;
    };
    auto glyph = [&](std::uint8_t g, int margin) { take(g, g, g, margin); };

    if (note.rest >= 2)
        return;
    const int d = note.d;
    if (note.rest) {
        if (note.nsize == 0 && d < 8)
            glyph(rests[d], 5);
        else if (note.nsize == 1 && d < 7)
            glyph(smallRests[d], 3);
        return;
    }
    // Only a stem-up note with b_lf and b_rt both 0 is measured with its flag; others of these
    // durations are measured by the head alone.
    const bool flagged = note.b_lf == 0 && note.b_rt == 0 && d >= durQuaver && note.s == stemUp;
    switch (note.nsize) {
    case 0:
    case 1: {
        // Breve and semibreve are tested before the size, so small ones get the extent of the
        // full-size glyph.
        const bool small = note.nsize == 1;
        if (d == durBreve)
            glyph(Breve, 5);
        else if (d == durSemibreve)
            glyph(Semibreve, 5);
        else if (flagged && small)
            take(SmallHead, SmallFlagUp, FlagUp, 5);
        else if (flagged)
            glyph(FlagUp, 5);
        else
            glyph(small ? SmallHead : Crotchet, 0);
        break;
    }
    case 5:
        // Here the stem direction alone picks the glyph; the duration plays no part.
        glyph(note.s == stemUp ? GraceUp : GraceDown, 0);
        break;
    default:
        break;
    }
}

bool HasPlainNoteInRange(const Score& score, int s, int x1, int x2)
{
    if (!StaveExists(score, s))
        return false;
    const TStave& st = score.Stave(s);
    for (int i = 1; i <= CountOf(st); ++i) {
        const TScoreObject& o = st.objects[i];
        // Rests are otNote as well, so a short rest in the range is enough for true.
        if (o.typ == otNote && o.x >= x1 && o.x <= x2 && !IsFullBarRest(score, o.note))
            return true;
    }
    return false;
}

bool IsRealNote(const TScoreObject& object)
{
    return IsNonRestNote(object);
}
