#include "layout/stored_geometry.h"

#include "layout/beam_geometry.h"
#include "layout/curve_geometry.h"
#include "model/score.h"

#include <algorithm>
#include <vector>

void StoreStaveGeometry(int s)
{
    if (s < 0 || s > NStaves || !Staves[s])
        return;
    TStave& stave = Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    std::vector<bool> done(std::size_t(count) + 1, false);
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ == otCurve && o.curve.c_lf == 0 && o.curve.c_rt != 0) {
            // Through copies: the record is packed, its fields may sit at
            // any address.
            std::int16_t cminy = o.curve.cminy;
            std::int16_t cmaxy = o.curve.cmaxy;
            CurveExtentOf(stave, i, cminy, cmaxy);
            o.curve.cminy = cminy;
            o.curve.cmaxy = cmaxy;
            continue;
        }
        if (o.typ != otNote || o.note.rest || done[std::size_t(i)])
            continue;
        if (!o.note.b_lf && !o.note.b_rt)
            continue;
        TBeamGroupGeometry group;
        if (!ComputeBeamGroup(s, i, LayoutTarget::Screen, group))
            continue;
        for (const TBeamMember& m : group.notes) {
            if (m.stave != s || m.index > count)
                continue;
            TNoteData& n = stave.objects[m.index].note;
            n.fbx = m.n.fbx;
            n.fby = m.n.fby;
            done[std::size_t(m.index)] = true;
        }
    }
}
