#include "model/kind_families.h"

#include "model/hit_tests.h"
#include "model/measures.h"
#include "model/primitives.h"
#include "model/services.h"

// Curves: the user's curves (chains of points), and the ties, slurs and
// arcs drawn between notes.

namespace {

// Ties are made afresh from the notes' tie links; a stored one is dropped.
bool NeverKept(const TStave&, const TScoreObject&)
{
    return false;
}

void RenumberTieNotes(TScoreObject& o, const std::uint8_t* map)
{
    o.tie.note1 = map[o.tie.note1];
    o.tie.note2 = map[o.tie.note2];
}

// A curve point belongs to a chain.
bool CurvePointKept(const TStave&, const TScoreObject& o)
{
    return o.curve.c_rt != 0 || o.curve.c_lf != 0;
}

void RepairCurveLinks(Score&, int, TStave& st, int i, int count)
{
    TScoreObject& o = st.objects[i];
    if (o.curve.c_rt == i || o.curve.c_rt > count)
        o.curve.c_rt = 0;
    if (o.curve.c_lf == i || o.curve.c_lf > count)
        o.curve.c_lf = 0;
}

void SyncCurveFlags(TStave&, TScoreObject& o)
{
    SyncBit(o.curve.cglobal, 0, o.gaset, oaGlobal);
    if (o.curve.cgrad == 0)
        o.curve.cgrad = 90;
}

void RenumberCurveLinks(TScoreObject& o, const std::uint8_t* map)
{
    o.curve.c_rt = map[o.curve.c_rt];
    o.curve.c_lf = map[o.curve.c_lf];
}

// Curve points are picked only while their stave is being edited.
int CurvePointDistance(const Score& score, const EditSession& session, const Point& point, const TScoreObject& o)
{
    return CurrentStaveEdited(score, session) ? ManhattanDistance(point, o.x, o.y) : FarDistance;
}

void CopyTieLinks(TScoreObject& o, const std::uint8_t* map)
{
    if (o.tie.note1 != 0)
        o.tie.note1 = map[o.tie.note1];
    if (o.tie.note2 != 0)
        o.tie.note2 = map[o.tie.note2];
}

// Its notes are no longer tied.
void DeleteTieParts(Score& score, int s, int i)
{
    const TTieData tie = score.Staves[s]->objects[i].tie;
    if (TScoreObject* first = NoteAt(score, s, tie.note1))
        first->note.t_rt = 0;
    if (TScoreObject* second = NoteAt(score, s, tie.note2))
        second->note.t_lf = 0;
}

void CopyCurveLinks(TScoreObject& o, const std::uint8_t* map)
{
    if (o.curve.c_rt != 0)
        o.curve.c_rt = map[o.curve.c_rt];
    if (o.curve.c_lf != 0)
        o.curve.c_lf = map[o.curve.c_lf];
}

// The chain closes over a deleted point.
void DeleteCurvePoint(Score& score, int s, int i)
{
    const TCurveData c = score.Staves[s]->objects[i].curve;
    TScoreObject* next = ObjectAt(score, s, c.c_rt);
    TScoreObject* prev = ObjectAt(score, s, c.c_lf);
    if (next && next->typ == otCurve && next->curve.c_lf == i)
        next->curve.c_lf = c.c_lf;
    if (prev && prev->typ == otCurve && prev->curve.c_rt == i)
        prev->curve.c_rt = c.c_rt;
}

// A curve's extent is taken in at its first point.
void WidenByCurve(const Score&, TExtents& e, const TStave& stave, int i, int)
{
    const TScoreObject& o = stave.objects[i];
    const CurveExtents* curves = GetCurveExtents();
    if (curves && o.curve.c_lf == 0 && o.curve.c_rt != 0)
        curves->WidenByCurve(stave, i, e.miny, e.maxy);
}

// ---------------------------------------------------------------------------
// Editing

// Every point of the chain of point i, from its first along c_rt; a
// damaged chain stops at a point that is no curve point or after 256.
template <typename Visit>
void ForEachCurvePoint(Score& score, int s, int i, Visit visit)
{
    int point = CurveLastPoint(score, s, i);
    for (int steps = 0; steps < 256 && point != 0; ++steps) {
        TScoreObject* o = ObjectAt(score, s, point);
        if (!o || o->typ != otCurve)
            return;
        visit(*o);
        point = o->curve.c_rt;
    }
}

// A curve's attributes are those of all its points.
// Every point takes the attribute; Global turns each point's own global
// flag with it, which packing would otherwise join to the attribute later.
void SetCurveAttribute(Score& score, int s, int i, TScoreObject&, TObjectAttribute attribute, bool on)
{
    ForEachCurvePoint(score, s, i, [attribute, on](TScoreObject& p) {
        p.set(attribute, on);
        if (attribute == oaGlobal)
            SetFlagBit(p.curve.cglobal, 0, on);
    });
}

// F (or "_") turns the curve to the other side: the flat bit on every point
// set to the opposite of this point's.
bool CurveLetterKey(Score& score, int s, int i, TScoreObject& o, char key, char letter, PitchOfLetter)
{
    constexpr std::uint8_t flatBit = 4;
    if (letter != 'F' && key != '_')
        return false;
    const bool set = !(o.curve.catt & flatBit);
    ForEachCurvePoint(score, s, i, [set](TScoreObject& p) {
        p.curve.catt = std::uint8_t(set ? p.curve.catt | flatBit : p.curve.catt & ~flatBit);
    });
    return true;
}

using namespace record_pairs;
using K = FieldKind;

const RecordPair CurvePairs[] = {
    Always("cdep", K::U8, OBJECT_FIELD(curve.cdep), 2),
    Always("c_lf", K::U8, OBJECT_FIELD(curve.c_lf)),
    Always("c_rt", K::U8, OBJECT_FIELD(curve.c_rt)),
    Num("cminy", K::S16, OBJECT_FIELD(curve.cminy)),
    Num("cmaxy", K::S16, OBJECT_FIELD(curve.cmaxy)),
    Hex("catt", OBJECT_FIELD(curve.catt)),
    Num("cgrad", K::S8, OBJECT_FIELD(curve.cgrad), WriteWhen::UnlessDefault, 90, 90),
    Bit("cglobal", PairForm::GlobalBit, OBJECT_FIELD(curve.cglobal), 1),
    Num("cid", K::S16, OBJECT_FIELD(curve.curveNo), WriteWhen::ReadOnly),
    Num("cminx", K::S16, OBJECT_FIELD(curve.cminy), WriteWhen::ReadOnly),
};

} // namespace

// Ties, slurs and arcs are drawn between their notes: pointing picks the
// notes.
const TObjectKind TieKind = {
    .type = otTie,
    .name = "Tie",
    .keyword = "tie",
    .compactBytes = 4,
    .keptByPacking = NeverKept,
    .renumberLinks = RenumberTieNotes,
    .copyLinks = CopyTieLinks,
    .deleteParts = DeleteTieParts,
    .distance = CannotBePicked,
    .selectedByRect = true,
};

const TObjectKind CurveKind = {
    .type = otCurve,
    .name = "Curve",
    .keyword = "curv",
    .pairs = CurvePairs,
    .compactBytes = 14,
    .olderForm = TOlderFormId::Curve,
    .keptByPacking = CurvePointKept,
    .repairLinks = RepairCurveLinks,
    .syncFlags = SyncCurveFlags,
    .renumberLinks = RenumberCurveLinks,
    .mayBeGlobal = true,
    .copyLinks = CopyCurveLinks,
    .deleteParts = DeleteCurvePoint,
    .distance = CurvePointDistance,
    .hitRects = HandleHitRects,
    .leftEdge = EdgeAtX,
    .rightEdge = EdgeAtX,
    .stretches = true,
    .widenExtents = WidenByCurve,
    .movedByTidy = true,
    .freelyPlaced = true,
    .letterKey = CurveLetterKey,
    .setAttribute = SetCurveAttribute,
    .geometry = TGeometryPassId::Curve,
    .drawer = TDrawerId::Curve,
    .movingForm = TFeedbackForm::Anchored,
    .tiedByString = true,
    .dialog = TKindDialogId::Curve,
    .toolChoice = TToolChoiceId::CurveThickness,
    .transposes = TTransposeRole::Curve,
    .guideTopic = 30000,
};

const TObjectKind SlurKind = {
    .type = otSlur,
    .name = "Slur",
    .keyword = "slur",
    .compactBytes = 14,
    .distance = CannotBePicked,
    .selectedByRect = true,
    .geometry = TGeometryPassId::Curve,
    .tiedByString = true,
};

const TObjectKind ArcKind = {
    .type = otArc,
    .name = "Arc",
    .keyword = "arc",
    .distance = CannotBePicked,
};
