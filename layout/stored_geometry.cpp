#include "layout/stored_geometry.h"

#include "layout/beam_geometry.h"
#include "layout/curve_geometry.h"
#include "layout/stave_geometry.h"
#include "model/score.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v)
{
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

} // namespace

bool StoreStaveGeometry(Score& score, int s)
{
    if (s < 0 || s > score.NStaves || !score.Staves[s])
        return false;
    // A save stores every stave of the score. The screen layout this makes
    // of a stave that had none is dropped once the stave is stored, so that
    // saving a score nothing has drawn lays its staves out one after another
    // in the same memory: kept, the layouts of 1,000 staves were 13 MB of
    // fresh memory, and touching it was most of the first save's time.
    // Drawing lays out what it shows when it needs it.
    TStaveGeometryCache& cache = StaveGeometries();
    const bool hadLayout = cache.Holds(s, LayoutTarget::Screen);
    TStave& stave = score.Stave(s);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    std::vector<bool> done(std::size_t(count) + 1, false);
    bool changed = false;
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ == otCurve && o.curve.c_lf == 0 && o.curve.c_rt != 0) {
            // Through copies: the record is packed, its fields may sit at
            // any address.
            std::int16_t cminy = o.curve.cminy;
            std::int16_t cmaxy = o.curve.cmaxy;
            CurveExtentOf(stave, i, cminy, cmaxy);
            changed = changed || cminy != o.curve.cminy || cmaxy != o.curve.cmaxy;
            o.curve.cminy = cminy;
            o.curve.cmaxy = cmaxy;
            continue;
        }
        if (o.typ != otNote || o.note.rest || done[std::size_t(i)])
            continue;
        if (!o.note.b_lf && !o.note.b_rt)
            continue;
        // The group as the stave's layout keeps it (laid out afresh only
        // when it crosses to another stave).
        TBeamGroupGeometry fresh;
        const TBeamGroupGeometry* group = KeptBeamGroup(score, s, i, LayoutTarget::Screen, fresh);
        if (!group)
            continue;
        for (const TBeamMember& m : group->notes) {
            if (m.stave != s || m.index > count)
                continue;
            TNoteData& n = stave.objects[m.index].note;
            changed = changed || n.fbx != m.n.fbx || n.fby != m.n.fby;
            n.fbx = m.n.fbx;
            n.fby = m.n.fby;
            done[std::size_t(m.index)] = true;
        }
    }
    if (!hadLayout)
        cache.Forget(s, LayoutTarget::Screen);
    return changed;
}

std::uint64_t StoredGeometryFingerprint(const Score& score, int s)
{
    if (s < 0 || s > score.NStaves || !score.Staves[s])
        return 0;
    const TStave& stave = score.Stave(s);
    std::uint64_t h = Mix(StaveLayoutFingerprint(stave), stave.nobj);
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otNote) {
            const TNoteData& n = o.note;
            if (n.b_bup || n.b_bdn || n.boup || n.bodn)
                return 0;
            h = Mix(h, std::uint64_t(std::uint32_t(n.fbx)) | (std::uint64_t(std::uint32_t(n.fby)) << 32));
        } else if (o.typ == otCurve) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&o);
            constexpr std::size_t size = sizeof(TScoreObject);
            h = Mix(h, std::uint64_t(i));
            for (std::size_t k = 0; k + 8 <= size; k += 8) {
                std::uint64_t w;
                std::memcpy(&w, bytes + k, 8);
                h = Mix(h, w);
            }
            std::uint64_t rest = 0;
            std::memcpy(&rest, bytes + size / 8 * 8, size % 8);
            h = Mix(h, rest);
        }
    }
    return h == 0 ? 1 : h;
}

bool StoreStaveGeometryIfChanged(Score& score, int s)
{
    const std::uint64_t now = StoredGeometryFingerprint(score, s);
    if (now != 0 && now == StaveGeometries().StoredFingerprint(s))
        return false;
    if (!StoreStaveGeometry(score, s) && now != 0) {
        // Nothing stored differed from what the stave held: it is as
        // fingerprinted, which spares a save a second fingerprint of it.
        StaveGeometries().SetStoredFingerprint(s, now);
        return false;
    }
    return true;
}

void KeepStoredGeometry(const Score& score, int s)
{
    StaveGeometries().SetStoredFingerprint(s, StoredGeometryFingerprint(score, s));
}
