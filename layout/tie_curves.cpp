/*
 * Both entry points take one path: TiedBackNote accepts the note, ComputeTieBack works out three
 * screen points, AppendTieCurve writes them at the end of the stave, Untie cuts the links where
 * the pitches differ, and PackStave runs last. The geometry has to come before Untie, because it
 * is reached through t_lf. Links are object indexes within the stave, with 0 for none.
 */
#include "layout/tie_curves.h"

#include "layout/tie_geometry.h"
#include "model/curve_chains.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/packing.h"
#include "model/records.h"
#include "model/score.h"

#include <cstdio>

namespace {

constexpr std::uint8_t InvertedTie = 0x80;

// A tie back from a note to a real partner (not none, not across a system).
const TScoreObject* TiedBackNote(const Score& score, int stave, int i)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    if (!o || o->note.rest || o->note.t_lf == 0 || o->note.t_lf == CrossSystemTie)
        return nullptr;
    return NotePtr(score, stave, o->note.t_lf) ? o : nullptr;
}

// Appends the three points of the tie as one chain; catt of each point from
// attributes(k).
template <typename Attributes>
void AppendTieCurve(Score& score, int stave, const TTiePoints& points, std::uint8_t depth, Attributes attributes)
{
    TStave& st = score.Stave(stave);
    const int base = st.nobj;
    // Room for all three points is checked at once, so a chain is never left half written.
    if (base + 3 > AddLimit)
        return;
    for (int k = 0; k < 3; ++k) {
        TScoreObject& o = *AppendObject(st, AddLimit);
        o.typ = otCurve;
        o.x = std::int16_t(points[std::size_t(k)].x);
        o.y = points[std::size_t(k)].y;
        o.curve.cdep = depth;
        o.curve.cgrad = 90;
        o.curve.catt = attributes(k);
        // The new objects get indexes base + 1 to base + 3. With base 40, point 41 links right to
        // 42, 42 links to 41 and 43, and 43 links back to 42; the outer ends hold 0.
        o.curve.c_lf = std::uint8_t(k == 0 ? 0 : base + k);
        o.curve.c_rt = std::uint8_t(k == 2 ? 0 : base + k + 2);
    }
}

void Untie(Score& score, int stave, int i)
{
    TNoteData& n = score.Stave(stave).objects[i].note;
    // The partner is found through t_lf, so its t_rt has to be cleared before t_lf is.
    score.Stave(stave).objects[n.t_lf].note.t_rt = 0;
    n.t_lf = 0;
}

} // namespace

bool ConvertTieToCurve(Score& score, const EditSession& session, int stave, int i)
{
    if (!TiedBackNote(score, stave, i))
        return false;
    if (score.Stave(stave).nobj >= 248) {
        char text[96];
        std::snprintf(text, sizeof text, "%s %d is too complex to convert. Operation abandoned.",
                      StaveWordCapital(session.Window().Options().Terminology).c_str(), stave);
        ErrorBox(text);
        return false;
    }
    const TTieGeometry tie = ComputeTieBack(score, stave, i, LayoutTarget::Screen);
    if (!tie.present)
        return false;
    TNoteData& note = score.Stave(stave).objects[i].note;
    const bool samePitch = score.Stave(stave).objects[note.t_lf].note.p == note.p;
    AppendTieCurve(score, stave, tie.points, 1, [&score, stave, i, samePitch](int k) {
        TNoteData& n = score.Stave(stave).objects[i].note;
        // Read before the mark is set: the first point takes the flags as they were, and between
        // equal pitches the other two carry the inverted bit as well.
        const std::uint8_t bits = n.tieFlags;
        if (k == 0 && samePitch)
            n.tieFlags = std::uint8_t(n.tieFlags | InvertedTie);
        return bits;
    });
    if (!samePitch)
        Untie(score, stave, i);
    PackStave(score, session, stave, false);
    return true;
}

int AddTieCurves(Score& score, const EditSession& session, int stave, bool onlyAcrossBars)
{
    if (!StaveExists(score, stave))
        return 0;
    int count = 0;
    const int objects = score.Stave(stave).nobj;
    for (int i = 1; i <= objects && i <= MaxObjects; ++i) {
        const TScoreObject* o = TiedBackNote(score, stave, i);
        if (!o)
            continue;
        const TScoreObject& partner = score.Stave(stave).objects[o->note.t_lf];
        if (partner.note.p == o->note.p)
            continue;
        if (onlyAcrossBars && !BarlineBetween(score, stave, partner.x, o->x))
            continue;
        // AppendTieCurve returns silently when the stave is full, and Untie below would then drop
        // the tie with no curve in its place.
        if (score.Stave(stave).nobj + 3 > AddLimit)
            continue;
        const TTieGeometry tie = ComputeTieBack(score, stave, i, LayoutTarget::Screen);
        if (!tie.present)
            continue;
        AppendTieCurve(score, stave, tie.points, 2, [](int) { return std::uint8_t(0); });
        Untie(score, stave, i);
        ++count;
    }
    if (count > 0)
        PackStave(score, session, stave, false);
    return count;
}
