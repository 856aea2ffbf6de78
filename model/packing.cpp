/*
 * Packs a stave's object array in place and finds duplicate objects in it. A pack repairs links
 * and flags while indices still name the old slots, chooses the objects to keep, sorts a
 * permutation of them rather than the objects, then writes them back with their links renumbered.
 * Curve chains are relinked last, when the slots are final. Index maps are byte tables from old
 * slot to new, where 0 stands for a dropped object. The duplicate check runs inside the repair
 * step and can also be called alone to report.
 */
#include "model/packing.h"

#include "model/frame.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/symbols.h"
#include "model/tidy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Beams and ties run one way along the stave, so a walk along them that
// comes back to a note it met is damaged data (two notes that beam to each
// other pass every partner check). The link that closes such a loop is cut
// on both sides, so that every later walk ends.
template <class Next, class Cut>
void CutLoops(TStave& st, int count, Next next, Cut cut)
{
    // Two sets are needed: done holds the notes met from any start, met those of the present walk.
    // Running into met closes a loop, while running into done alone just joins a path that was
    // already followed to its end.
    ByteSet done;
    for (int start = 1; start <= count; ++start) {
        if (done.test(std::size_t(start)) || st.objects[start].typ != otNote)
            continue;
        ByteSet met;
        for (int k = start;;) {
            met.set(std::size_t(k));
            done.set(std::size_t(k));
            const int to = next(st.objects[k].note);
            if (to < 1 || to > count || st.objects[to].typ != otNote)
                break;
            // This test has to come before the one on done, since every note in met is in done as
            // well. With 1 to 2 to 3 to 1, the walk stands at 3 when it finds 1 in met, so the
            // link from 3 to 1 is cut.
            if (met.test(std::size_t(to))) {
                cut(st.objects[k].note, k, st.objects[to].note);
                break;
            }
            if (done.test(std::size_t(to)))
                break;   // joins a walk already made
            k = to;
        }
    }
}

void CutBeamAndTieLoops(TStave& st, int count)
{
    // A beam that goes on in a neighbouring stave reads as 0 here and ends the walk, because its
    // index counts objects of that other stave.
    CutLoops(
        st, count,
        [](const TNoteData& n) { return n.boup || n.bodn ? 0 : int(n.b_rt); },
        [](TNoteData& from, int fromIndex, TNoteData& to) {
            ClearBeamOn(from);
            // The back link is cleared only when it names the cut note on this same stave;
            // otherwise it belongs to another beam and stays.
            if (to.b_lf == fromIndex && !to.b_bup && !to.b_bdn)
                to.b_lf = 0;
        });
    // CrossSystemTie is a marker, not an index, so a tie that carries it ends the walk.
    CutLoops(
        st, count,
        [](const TNoteData& n) { return n.t_rt == CrossSystemTie ? 0 : int(n.t_rt); },
        [](TNoteData& from, int fromIndex, TNoteData& to) {
            from.t_rt = 0;
            if (to.t_lf == fromIndex)
                to.t_lf = 0;
        });
}

void RepairLinks(Score& score, int s, TStave& st)
{
    const int count = st.nobj;
    // The repairs by kind come first, so that the loop cutting sees links they have already
    // corrected. Duplicates are turned into Nothing last and without a report, in time for the
    // choice of objects to keep.
    for (int i = 1; i <= count; ++i)
        if (auto repair = ObjectKind(st.objects[i].typ).repairLinks)
            repair(score, s, st, i, count);
    CutBeamAndTieLoops(st, count);
    FindDuplicateObjects(score, s, true, false);
}

// ---------------------------------------------------------------------------
// Flag sync

void SyncFlags(TStave& st)
{
    const int count = st.nobj;
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = st.objects[i];
        // One lookup of the kind: no flag sync changes the object's type.
        const TObjectKind& kind = ObjectKind(o.typ);
        if (kind.syncFlags)
            kind.syncFlags(st, o);
        if (!kind.mayBeGlobal)
            o.set(oaGlobal, false);
    }
}

// ---------------------------------------------------------------------------
// Keeping, renumbering, sorting

// Renumbers the links that name objects of the same stave.
void RenumberOwnLinks(TScoreObject& o, const std::uint8_t* map)
{
    if (auto renumber = ObjectKind(o.typ).renumberLinks)
        renumber(o, map);
}

// A beam partner on a neighbouring stave holds this note's index, which the renumbering of this
// stave's own links does not reach. Example: note 7 of stave 2 has boup set and b_rt 4, and moves
// to slot 5. Note 4 of stave 1 then gets b_lf 5, provided that it held 7 and that its own flags
// lead back to stave 2. A partner that does not point back is left alone.
void RenumberCrossStavePartners(Score& score, int s, const TNoteData& n, int oldIndex, int newIndex)
{
    if (oldIndex == newIndex)
        return;
    if (n.b_rt && (n.boup || n.bodn)) {
        const int ps = BeamOnStaveOf(s, n);
        if (TScoreObject* p = BeamPartner(score, s, ps, n.b_rt);
            p && p->note.b_lf == oldIndex && BeamBackStaveOf(ps, p->note) == s)
            p->note.b_lf = std::uint8_t(newIndex);
    }
    if (n.b_lf && (n.b_bup || n.b_bdn)) {
        const int ps = BeamBackStaveOf(s, n);
        if (TScoreObject* p = BeamPartner(score, s, ps, n.b_lf);
            p && p->note.b_rt == oldIndex && BeamOnStaveOf(ps, p->note) == s)
            p->note.b_rt = std::uint8_t(newIndex);
    }
}

} // namespace

std::int32_t SortKey(const TScoreObject& o)
{
    // The key is wider than x, so taking a lead off a far left position cannot wrap round. An
    // octave mark at x 300 whose kind has no lead gets key 280 and packs before an object with key
    // 290.
    std::int32_t key = o.x;
    if (const auto lead = ObjectKind(o.typ).packLead)
        key -= lead(o);
    if (o.sy == 146 || o.sy == 165 || o.sy == 242)   // octave marks 8va, 8vb, 15ma
        key -= 20;
    return key;
}

namespace {

// Objects with equal keys: the kinds packed first (accidentals) first, then
// by y, then by their type data read as a counted string from the second
// data byte (which is never read beyond the record).
bool TieBreakBefore(const TScoreObject& a, const TScoreObject& b)
{
    const bool accA = ObjectKind(a.typ).packedFirst;
    const bool accB = ObjectKind(b.typ).packedFirst;
    if (accA != accB)
        return accA;
    // The smaller y goes first. For notes set at their pitch, y falls as the pitch rises, so the
    // upper note of a chord packs before the lower.
    if (a.y != b.y)
        return a.y < b.y;
    // The string starts at the third data byte, hence the 2 taken off; a length byte larger than
    // the space left is cut down to it.
    constexpr int room = int(ObjectDataSize) - 2;
    const int lenA = std::min<int>(a.data[1], room);
    const int lenB = std::min<int>(b.data[1], room);
    const int c = std::memcmp(a.data + 2, b.data + 2, std::size_t(std::min(lenA, lenB)));
    if (c != 0)
        return c < 0;
    // When one string begins with the whole of the other, the shorter goes first.
    return lenA < lenB;
}

// Stable insertion sort of perm[1..n] by the packing order: a packed stave
// with a few new objects costs little more than one pass.
void SortPermutation(const TScoreObject* objs, std::uint8_t* perm, int n)
{
    // Keys are worked out once per object, as the inner loop compares them many times. On return
    // perm[k] is the index of the object that belongs in slot k: keys 10, 30, 20 give perm 1, 3,
    // 2.
    std::int32_t keys[ObjectSlots];
    for (int k = 1; k <= n; ++k)
        keys[k] = SortKey(objs[k]);
    for (int k = 1; k <= n; ++k)
        perm[k] = std::uint8_t(k);
    for (int k = 2; k <= n; ++k) {
        const std::uint8_t cur = perm[k];
        int j = k - 1;
        while (j >= 1) {
            const std::uint8_t prev = perm[j];
            const bool before = keys[cur] < keys[prev]
                                || (keys[cur] == keys[prev] && TieBreakBefore(objs[cur], objs[prev]));
            // Stopping at the first object that does not have to come later keeps equal objects in
            // their old order, which makes the sort stable.
            if (!before)
                break;
            perm[j + 1] = prev;
            --j;
        }
        perm[j + 1] = cur;
    }
}

// ---------------------------------------------------------------------------
// Curve chains

bool IsCurveAt(const TStave& st, int idx)
{
    return idx >= 1 && idx <= st.nobj && st.objects[idx].typ == otCurve;
}

// Relinks every curve chain whose points do not run left to right, or whose
// links do not agree, so that it runs through its points in x order. Points
// keep their slots, so the stave stays in packing order. Every walk takes
// only points not met before, so damaged chains end too.
void SortCurveChains(TStave& st)
{
    const int count = st.nobj;
    ByteSet visited;
    std::uint8_t chain[ObjectSlots];
    for (int i = 1; i <= count; ++i) {
        if (st.objects[i].typ != otCurve || visited.test(std::size_t(i)))
            continue;

        // The walk goes back along c_lf to find the head. It stops at an index that is no curve,
        // at a point of this same walk, or at a point that a chain handled earlier has taken.
        int first = i;
        ByteSet met;
        met.set(std::size_t(i));
        for (;;) {
            const int prev = st.objects[first].curve.c_lf;
            if (!IsCurveAt(st, prev) || met.test(std::size_t(prev)) || visited.test(std::size_t(prev)))
                break;
            met.set(std::size_t(prev));
            first = prev;
        }

        int len = 0;
        // A head that still has a back link means that the walk back was stopped by a loop or a
        // bad link, so the chain has to be rewritten even if its points are in order.
        bool damaged = st.objects[first].curve.c_lf != 0;
        for (int k = first;;) {
            chain[len++] = std::uint8_t(k);
            visited.set(std::size_t(k));
            const int next = st.objects[k].curve.c_rt;
            if (next == 0)
                break;
            if (!IsCurveAt(st, next) || visited.test(std::size_t(next))) {
                damaged = true;
                break;
            }
            // A link counts as sound only if the next point names this one in return.
            if (st.objects[next].curve.c_lf != k)
                damaged = true;
            k = next;
        }

        bool ordered = true;
        for (int m = 1; m < len && ordered; ++m)
            ordered = st.objects[chain[m]].x >= st.objects[chain[m - 1]].x;
        if (ordered && !damaged)
            continue;

        // The stable sort keeps points of equal x in the order the chain had them.
        std::stable_sort(chain, chain + len, [&](std::uint8_t a, std::uint8_t b) {
            return st.objects[a].x < st.objects[b].x;
        });
        // Both links are rewritten from the sorted list, with 0 at the two ends. Slots 4, 9, 6 at
        // x 50, 20, 70 become the chain 9, 4, 6: slot 4 gets c_lf 9 and c_rt 6.
        for (int m = 0; m < len; ++m) {
            TCurveData& c = st.objects[chain[m]].curve;
            c.c_lf = m > 0 ? chain[m - 1] : 0;
            c.c_rt = m + 1 < len ? chain[m + 1] : 0;
        }
    }
}

} // namespace

// Compares exactly as SortPermutation does. The two must stay alike, or InPackingOrder would
// disagree with what a pack really leaves.
bool PacksBefore(const TScoreObject& a, const TScoreObject& b)
{
    const std::int32_t ka = SortKey(a);
    const std::int32_t kb = SortKey(b);
    if (ka != kb)
        return ka < kb;
    return TieBreakBefore(a, b);
}

bool InPackingOrder(const TStave& stave)
{
    // The sort is stable: it leaves alone a stave in which no object packs
    // before the one in front of it.
    const int count = ObjectCount(stave);
    for (int i = 1; i < count; ++i)
        if (PacksBefore(stave.objects[i + 1], stave.objects[i]))
            return false;
    return true;
}

void PackStave(Score& score, const EditSession& session, int s, bool systemBarsOnly, StaveEnds ends,
               PackedIndices* moved)
{
    // The map starts as the identity, so that the early returns below report each object as
    // staying where it is.
    if (moved)
        for (std::size_t i = 0; i < moved->size(); ++i)
            (*moved)[i] = std::uint8_t(i);
    if (session.Window().Options().DebugOption('G'))
        return;
    TStave* stp = StaveAt(score, s);
    if (!stp)
        return;
    TStave& st = *stp;
    // The count is limited before anything walks the array, as the loops and the scratch copies
    // below rely on it.
    if (st.nobj > MaxObjects)
        st.nobj = MaxObjects;
    const int count = st.nobj;

    RepairLinks(score, s, st);
    SyncFlags(st);

    if (count > 0) {
        const bool dropBars = systemBarsOnly && !IsSystemTop(score, s);
        // Dropped objects keep 0 in newByOld, so a link to one of them turns into no link. Entry
        // 255 maps to itself, which carries a link holding that value through unchanged.
        std::uint8_t newByOld[256] = {};
        std::uint8_t oldByNew[256] = {};
        newByOld[255] = 255;
        int kept = 0;
        for (int i = 1; i <= count; ++i) {
            if (dropBars && st.objects[i].typ == otBarline)
                continue;
            if (!ObjectIsKept(score, s, i, ends))
                continue;
            ++kept;
            newByOld[i] = std::uint8_t(kept);
            oldByNew[kept] = std::uint8_t(i);
        }

        // One scratch copy of the kept objects, with their own links
        // renumbered, which the sort then orders. When nothing was dropped
        // the stave itself is that copy.
        TScoreObject scratch[ObjectSlots];
        const TScoreObject* squeezed = st.objects;
        // Renumbering takes two steps when objects were dropped: from old slots to the squeezed
        // ones here, and from those to the sorted slots below. If object 2 of four is dropped,
        // links to 3 and 4 become 2 and 3.
        if (kept != count) {
            for (int k = 1; k <= kept; ++k) {
                scratch[k] = st.objects[oldByNew[k]];
                RenumberOwnLinks(scratch[k], newByOld);
            }
            squeezed = scratch;
        }

        std::uint8_t perm[ObjectSlots];
        SortPermutation(squeezed, perm, kept);
        // The two steps are joined here: perm leads from the final slot to the squeezed one,
        // oldByNew from there to the old slot. Dropped objects keep the 0 of the fill.
        if (moved) {
            moved->fill(0);
            for (int k = 1; k <= kept; ++k)
                (*moved)[oldByNew[perm[k]]] = std::uint8_t(k);
        }
        // If nothing was dropped and nothing moves, the array is left unwritten.
        bool identity = kept == count;
        for (int k = 1; k <= kept && identity; ++k)
            identity = perm[k] == k;

        if (!identity) {
            // With nothing dropped, scratch is still empty. The copy is needed because writing
            // slot k would overwrite an object that has yet to be moved.
            if (squeezed == st.objects)
                std::memcpy(static_cast<void*>(scratch + 1), st.objects + 1,
                            std::size_t(kept) * sizeof(TScoreObject));
            std::uint8_t finalBySqueezed[256] = {};
            finalBySqueezed[255] = 255;
            // Links need the inverse of perm, from squeezed slot to final slot: perm 3, 1, 2 gives
            // slot 3 the new index 1, slot 1 index 2 and slot 2 index 3.
            for (int k = 1; k <= kept; ++k)
                finalBySqueezed[perm[k]] = std::uint8_t(k);
            for (int k = 1; k <= kept; ++k) {
                TScoreObject& o = scratch[perm[k]];
                RenumberOwnLinks(o, finalBySqueezed);
                // Partners on other staves still hold the index from before both steps, so the old
                // index is looked up through oldByNew.
                if (o.typ == otNote)
                    RenumberCrossStavePartners(score, s, o.note, oldByNew[perm[k]], k);
                st.objects[k] = o;
            }
            for (int k = kept + 1; k <= count; ++k)
                ClearObject(st.objects[k]);
            st.nobj = std::uint8_t(kept);
        }
    }

    // Runs even when no object changed its slot, since a change of x alone can put the points of a
    // chain out of order.
    SortCurveChains(st);
    if (s == session.CurStave)
        Frame().ShowStaveInfo();
}

// ---------------------------------------------------------------------------
// Duplicates

std::uint32_t PackedDataWord(const TScoreObject& o)
{
    return std::uint32_t(o.data[0]) | std::uint32_t(o.data[1]) << 8
           | std::uint32_t(o.data[2]) << 16 | std::uint32_t(o.data[3]) << 24;
}

bool SameTimeSig(std::uint32_t a, std::uint32_t b)
{
    return (a & 0xFFFF) == (b & 0xFFFF);
}

bool SameTimeSigOrKind(std::uint32_t a, std::uint32_t b)
{
    // A special sign matches by itself, whatever top and bot say: 0x01000404 and 0x01000202 are
    // the same here. A spec of 0 is no sign, and then top and bot decide.
    const std::uint32_t specA = a >> 24;
    if (specA != 0 && specA == (b >> 24))
        return true;
    return SameTimeSig(a, b);
}

// This relation is not transitive: 4/4 and 3/4 both agree with the empty signature but not with
// each other, so it cannot be used to group signatures.
bool TimeSigsCompatible(std::uint32_t a, std::uint32_t b)
{
    if ((a & 0xFFFF) == 0 || (b & 0xFFFF) == 0)
        return true;
    return SameTimeSigOrKind(a, b);
}

bool SameWordPair(std::uint32_t a, std::uint32_t b)
{
    return a == b;
}

bool SameKeySig(const TScoreObject& a, const TScoreObject& b)
{
    return a.data[0] == b.data[0] && a.data[2] == b.data[2];
}

bool SameFirstByte(const TScoreObject& a, const TScoreObject& b)
{
    return a.data[0] == b.data[0];
}

bool SameThreeBytes(const TScoreObject& a, const TScoreObject& b)
{
    return std::memcmp(a.data, b.data, 3) == 0;
}

bool SameLowByte(const TScoreObject& a, const TScoreObject& b)
{
    return a.data[0] == b.data[0];
}

bool SameLineOffset(const TScoreObject& a, const TScoreObject& b)
{
    return PackedPointsNear(PackedDataWord(a), PackedDataWord(b));
}

bool SameDrawObject(const TScoreObject& a, const TScoreObject& b)
{
    const TDrawobjectData& da = a.draw;
    const TDrawobjectData& db = b.draw;
    if (da.solid != db.solid || da.dwhite != db.dwhite || da.dtyp != db.dtyp)
        return false;
    // Shapes 0 and 1 are compared by p1x alone, 2 and 3 by p1x and p1y; for higher ones the three
    // fields above settle it.
    if (da.dtyp <= 1)
        return da.p1x == db.p1x;
    if (da.dtyp <= 3)
        return da.p1x == db.p1x && da.p1y == db.p1y;
    return true;
}

namespace {

// Only kinds that compare their data can be duplicates.
bool IsDuplicatePair(const TScoreObject& a, const TScoreObject& b)
{
    const auto sameData = ObjectKind(a.typ).sameData;
    // The types are compared before sameData is called, because the function of one kind reads the
    // data as that kind lays it out. The y values are widened so that their difference cannot
    // overflow.
    return a.typ == b.typ && sameData && std::abs(a.x - b.x) <= 1 && std::llabs(std::int64_t(a.y) - b.y) <= 1
           && sameData(a, b);
}

std::string DuplicateLine(int stave, int j, const TScoreObject& o, int bar, int clef, std::uint8_t terminology)
{
    char line[160];
    // Notes and accidentals are named by letter, which depends on the clef in force; other kinds
    // are given by position. An unknown type prints as a question mark instead of being looked up.
    if (o.typ == otNote)
        std::snprintf(line, sizeof line, "Stave %2d, Object %2d, bar %1d, Note: %c %s", stave, j,
                      bar, NoteLetter(clef, o.note.p), DurationName(o.note.d, terminology));
    else if (o.typ == otAccidental)
        std::snprintf(line, sizeof line, "Stave %2d, bar %1d, Accidental: %c %s", stave, bar,
                      NoteLetter(clef, o.accidental.ap),
                      AccidentalName(o.accidental.atyp));
    else
        std::snprintf(line, sizeof line, "Stave %2d, position (%3d,%3d) type = %s", stave,
                      int(o.x), int(o.y), o.typ < ObjectTypeCount ? ObjectKind(o.typ).name : "?");
    return line;
}

} // namespace

int FindDuplicateObjects(Score& score, int stave, bool deleteThem, bool report,
                         std::vector<std::string>* reportLines, std::uint8_t terminology)
{
    TStave* st = StaveAt(score, stave);
    if (!st)
        return 0;
    const int count = std::min<int>(st->nobj, MaxObjects);

    // Only objects of one type within one pixel of x can pair, so the
    // candidates of each object are its neighbours in (type, x) order: the
    // check stays near-linear on a full stave.
    std::uint32_t order[ObjectSlots];
    std::uint8_t position[ObjectSlots] = {};
    int n = 0;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = st->objects[i];
        if (!ObjectKind(o.typ).sameData)
            continue;
        // One number holds the type in the top byte, x in the middle 16 bits and the index in the
        // low byte. Adding 32768 makes x unsigned, so that -1 and 0 become the neighbours 32767
        // and 32768 and sort correctly.
        order[n++] = std::uint32_t(o.typ) << 24 | std::uint32_t(o.x + 32768) << 8 | std::uint32_t(i);
    }
    std::sort(order, order + n);
    for (int k = 0; k < n; ++k)
        position[order[k] & 0xFF] = std::uint8_t(k);
    auto typeX = [&](int k) { return order[k] >> 8; };   // type and x, unsigned

    int reported = 0;
    int bar = 1;
    int clef = ckNone;
    std::uint8_t candidates[ObjectSlots];
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& a = st->objects[i];
        // Bar number and clef are followed along the stave for the report lines alone; bars count
        // from 1.
        if (a.typ == otClef)
            clef = a.clef.clef;
        else if (a.typ == otBarline)
            ++bar;
        if (!ObjectKind(a.typ).sameData)
            continue;

        const int pos = position[i];
        const std::uint32_t here = typeX(pos);
        int found = 0;
        // Both scans stop at the first neighbour more than 1 away in x. The type is tested
        // separately, because the largest x of one type and the smallest x of the next are also
        // adjacent numbers. Adding 1 on the left side avoids taking 1 from an unsigned 0. Only
        // indices above i are taken, so a pair is met once.
        for (int k = pos - 1; k >= 0 && typeX(k) + 1 >= here && (typeX(k) >> 16) == (here >> 16); --k)
            if (int(order[k] & 0xFF) > i)
                candidates[found++] = std::uint8_t(order[k] & 0xFF);
        for (int k = pos + 1; k < n && typeX(k) <= here + 1 && (typeX(k) >> 16) == (here >> 16); ++k)
            if (int(order[k] & 0xFF) > i)
                candidates[found++] = std::uint8_t(order[k] & 0xFF);
        if (found == 0)
            continue;
        // Sorted by index, the pairs come up in the order a plain double loop over i and j would
        // give.
        std::sort(candidates, candidates + found);

        for (int c = 0; c < found; ++c) {
            const int j = candidates[c];
            TScoreObject& b = st->objects[j];
            // The order array keeps the types from before any deletion, so the live objects are
            // compared again here.
            if (!IsDuplicatePair(st->objects[i], b))
                continue;
            if (report) {
                ++reported;
                if (reportLines)
                    reportLines->push_back(DuplicateLine(stave, j, b, bar, clef, terminology));
            }
            // Only the type changes and the slot stays, so the indices in order and in other
            // objects' links remain usable.
            if (deleteThem)
                b.typ = otNothing;
        }
    }
    return reported;
}
