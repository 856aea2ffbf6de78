/*
 * Checks and adjusts ranges of staves for the reflow, reaching them through the global Stave and
 * GetStaveGroup. Loops over systems go from one top stave to the next by way of the group's last
 * stave, so the range has to begin at a system top. The size check has to hold before names are
 * compared, because staves are paired by their position in the system. The open-bar test and the
 * width fitting share one search for the rightmost bar line.
 */
#include "layout/reflow_pending.h"

#include "layout/justify.h"
#include "layout/stave_starts.h"
#include "model/groups.h"
#include "model/primitives.h"
#include "model/text_objects.h"

#include <algorithm>

namespace reflow_pending {

namespace {

int LastBarlineX(const TStave& st, bool& any)
{
    // Starts from the stave's left end, so a stave without bar lines gives minx. Callers need
    // `any` to tell that from a bar line really standing there. The largest x wins, whatever the
    // object order.
    int x = st.minx;
    any = false;
    for (int i = 1; i <= st.nobj; ++i)
        if (st.objects[i].typ == otBarline) {
            any = true;
            x = std::max<int>(x, st.objects[i].x);
        }
    return x;
}

} // namespace

int CountOutsideObjects(int, int, int) { return 0; }

bool FindSystemWithoutBarlines(int first, int last)
{
    for (int s = first; s <= last; s = GetStaveGroup(s).last + 1) {
        bool any = false;
        LastBarlineX(Stave(s), any);
        if (!any)
            return true;
    }
    return false;
}

bool SystemsHaveSize(int first, int last, int n)
{
    // Counts from s to the end of its group, so a system that begins inside the range is measured
    // whole even when it runs past last.
    for (int s = first; s <= last; s = GetStaveGroup(s).last + 1)
        if (GetStaveGroup(s).last - s + 1 != n)
            return false;
    return true;
}

bool LaterSystemsMatchSize(int first, int last)
{
    return SystemsHaveSize(first, last, GetStaveGroup(first).last - first + 1);
}

bool LaterSystemsMatchNames(int first, int last)
{
    // Must come first: the remainder below pairs the right staves only when all systems have the
    // same size.
    if (!LaterSystemsMatchSize(first, last))
        return false;
    const int size = GetStaveGroup(first).last - first + 1;
    // Each stave is compared with the one at the same place in the first system. With first 1 and
    // size 4, stave 7 goes with 1 + 6 % 4 = 3.
    for (int s = first + size; s <= last; ++s)
        if (Stave(s).sname.view() != Stave(first + (s - first) % size).sname.view())
            return false;
    return true;
}

int FindObjectOffStave(int, int, int& stave, int& type, int& side)
{
    stave = type = side = 0;
    return 0;
}

int CheckSystemChanges(int, int, bool) { return 0; }

bool CountEndObjects(int stave)
{
    const StaveRange system = GetStaveGroup(stave);
    bool any = false;
    const int lastBar = LastBarlineX(Stave(system.first), any);
    if (!any)
        return true;
    for (int s = system.first; s <= system.last; ++s) {
        const TStave& st = Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            const bool kind = o.typ == otClef || o.typ == otKeysig || o.typ == otTimesig || o.typ == otNote;
            // An object exactly at the bar line's x does not count, and the right limit follows
            // each stave's own end.
            if (kind && o.x > lastBar && o.x <= st.maxx + 10)
                return true;
        }
    }
    return false;
}

void AppendMarkerBarline(int stave)
{
    TStave& st = Stave(stave);
    if (st.nobj >= AddLimit)
        return;
    TScoreObject& o = st.objects[++st.nobj];
    // The slot may still hold an old object, so it is cleared before the few fields below are set.
    ClearObject(o);
    o.typ = otBarline;
    o.x = st.maxx;
    o.y = st.sy;
    o.barline.btyp = blMarker;
}

int RemoveMarkerBarlines(int first, int last)
{
    int count = 0;
    for (int s = first; s <= last; s = GetStaveGroup(s).last + 1) {
        TStave& st = Stave(s);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline && st.objects[i].barline.btyp == blMarker) {
                // Only the type changes. The slot still counts in nobj, so indices held by ties
                // stay right.
                st.objects[i].typ = otNothing;
                ++count;
            }
    }
    return count;
}

void SplitObjectsAtBarlines(int, int) {}

int RejoinSplitObjects(int, int) { return 0; }

int FirstStaveWithImmobileText(int first, int last)
{
    for (int s = first; s <= last; ++s) {
        const TStave& st = Stave(s);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            // The two text types keep their attribute in different records, so the type is tested
            // before either is read.
            if ((o.typ == otPageText && (o.piece.tatt & 2)) || (o.typ == otFulltext && (o.fulltext.fatt & 2)))
                return s;
        }
    }
    return -1;
}

int LinkOpenTies(TStave& st)
{
    int linked = 0;
    auto isNote = [&](int i) { return st.objects[i].typ == otNote && !st.objects[i].note.rest; };
    for (int i = 1; i <= st.nobj; ++i) {
        if (!isNote(i))
            continue;
        TNoteData& note = st.objects[i].note;
        // The nearest later note of the same pitch is taken and gets the matching back link, so an
        // open tie on its side is closed too and not counted again when the loop reaches it.
        if (note.t_rt == CrossSystemTie)
            for (int j = i + 1; j <= st.nobj; ++j)
                if (isNote(j) && st.objects[j].note.p == note.p) {
                    note.t_rt = std::uint8_t(j);
                    st.objects[j].note.t_lf = std::uint8_t(i);
                    ++linked;
                    break;
                }
        // Tested apart from the forward side, as one note can be open on both.
        if (note.t_lf == CrossSystemTie)
            for (int j = i - 1; j >= 1; --j)
                if (isNote(j) && st.objects[j].note.p == note.p) {
                    note.t_lf = std::uint8_t(j);
                    st.objects[j].note.t_rt = std::uint8_t(i);
                    ++linked;
                    break;
                }
    }
    return linked;
}

int FixDoubleRepeatBars(int, int) { return 0; }

void FitSystemToWidth(EditTransaction& edit, int first, int width, double ratio)
{
    const StaveRange system = GetStaveGroup(first);
    bool any = false;
    const int lastBar = LastBarlineX(Stave(system.first), any);
    if (width <= 0)
        width = Stave(system.first).maxx;
    // With width 1000 and ratio 0.75, a last bar line at 700 is below 750 and nothing changes.
    // Only the top stave's bar lines are measured.
    if (lastBar < ratio * width)
        return;
    // The right ends are set before Justify is called, since it spreads the music out to them.
    for (int s = system.first; s <= system.last; ++s)
        Stave(s).maxx = std::int16_t(width);
    Justify(edit, system.first, StavesStartAreaEnd(system.first, system.last, 10), false, false);
}

void LimitStaveRightEnds(int first, int last, int limit, int& largest)
{
    largest = 0;
    for (int s = first; s <= last; ++s) {
        TStave& st = Stave(s);
        if (st.maxx > limit)
            st.maxx = std::int16_t(limit);
        // Taken after the cut: ends of 900 and 1100 with limit 1000 become 900 and 1000, and
        // largest is 1000. An empty range leaves it 0.
        largest = std::max<int>(largest, st.maxx);
    }
}

void AddCourtesyTimeSigs(int, int, bool) {}

} // namespace reflow_pending
