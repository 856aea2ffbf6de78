#include "layout/reflow_pending.h"

#include "layout/justify.h"
#include "layout/stave_starts.h"
#include "model/groups.h"
#include "model/primitives.h"

#include <algorithm>

namespace reflow_pending {

namespace {

int LastBarlineX(const TStave& st, bool& any)
{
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
                st.objects[i].typ = otNothing;
                ++count;
            }
    }
    return count;
}

int LinkOpenTies(TStave& st)
{
    int linked = 0;
    auto isNote = [&](int i) { return st.objects[i].typ == otNote && !st.objects[i].note.rest; };
    for (int i = 1; i <= st.nobj; ++i) {
        if (!isNote(i))
            continue;
        TNoteData& note = st.objects[i].note;
        if (note.t_rt == CrossSystemTie)
            for (int j = i + 1; j <= st.nobj; ++j)
                if (isNote(j) && st.objects[j].note.p == note.p) {
                    note.t_rt = std::uint8_t(j);
                    st.objects[j].note.t_lf = std::uint8_t(i);
                    ++linked;
                    break;
                }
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
    if (lastBar < ratio * width)
        return;
    for (int s = system.first; s <= system.last; ++s)
        Stave(s).maxx = std::int16_t(width);
    Justify(edit, system.first, StavesStartAreaEnd(system.first, system.last, 10), false, false);
}

void AddCourtesyTimeSigs(int, int, bool) {}

} // namespace reflow_pending
