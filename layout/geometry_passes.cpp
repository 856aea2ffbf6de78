#include "layout/geometry_passes.h"

#include "layout/beam_geometry.h"
#include "layout/curve_geometry.h"
#include "layout/note_placement.h"
#include "layout/stave_geometry.h"
#include "layout/tie_geometry.h"
#include "layout/tremolo_geometry.h"
#include "model/number_utils.h"
#include "model/score.h"

#include <cstdio>
#include <iterator>

namespace {

std::string Format(const char* format, auto... values)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// A tie's three points, and whether it is flat.
std::string TieText(const char* name, const TTieGeometry& tie)
{
    if (!tie.present)
        return {};
    const TTiePoints& p = tie.points;
    return Format("%s %d,%d %d,%d %d,%d%s", name, int(p[0].x), int(p[0].y), int(p[1].x), int(p[1].y), int(p[2].x),
                  int(p[2].y), tie.flat ? " flat" : "");
}

// A glyph and where it goes.
std::string GlyphText(const char* name, std::uint8_t glyph, TPoint32 at)
{
    return glyph == NoSymbol ? std::string() : Format("%s %d %d,%d", name, int(glyph), int(at.x), int(at.y));
}

// A run of tremolo strokes: how many, the first one's ends, the step.
std::string StrokesText(const char* name, const TTremoloStrokes& strokes)
{
    if (strokes.count <= 0)
        return {};
    return Format("%s %d %d,%d..%d,%d step %d", name, strokes.count, int(strokes.from.x), int(strokes.from.y),
                  int(strokes.to.x), int(strokes.to.y), strokes.step);
}

// The head's x, the stem from its start to its tail end, the beam point and
// the free beam point, the limits of the chord's heads when they are set,
// the ties the note draws (back to its partner, and its halves across the
// system break), its flag and marks, and its tremolo strokes.
std::string ChordText(const Score& score, int stave, int index, const TScoreObject& o)
{
    TNoteData n = o.note;
    TPoint32 tail{};
    BeamPointsOf(score, stave, index, LayoutTarget::Screen, n.beamPoint, tail);
    n.fbx = tail.x;
    n.fby = tail.y;
    std::string s = Format(" head %d", int(n.headX));
    if (n.stemStart.x || n.stemStart.y || n.stemEnd.x || n.stemEnd.y)
        s += Format(" stem %d,%d..%d,%d", int(n.stemStart.x), int(n.stemStart.y), int(n.stemEnd.x),
                    int(n.stemEnd.y));
    if (n.beamPoint.x || n.beamPoint.y)
        s += Format(" beam %d,%d", int(n.beamPoint.x), int(n.beamPoint.y))
             + Format(" free %d,%d", int(n.fbx), int(n.fby));
    if (n.leftLimit || n.rightLimit)
        s += Format(" limits %d..%d", int(n.leftLimit), int(n.rightLimit));
    if (n.wrongSide)
        s += " wrongside";
    if (n.showTail)
        s += " tail";
    s += TieText(" tie", KeptTieBack(score, stave, index, LayoutTarget::Screen));
    if (o.note.t_lf == CrossSystemTie)
        s += TieText(" half tie", ComputeHalfTie(score, stave, index, true, o.note.t_ov != 0));
    if (o.note.t_rt == CrossSystemTie)
        s += TieText(" half tie", ComputeHalfTie(score, stave, index, false, o.note.t_ov != 0));
    const TNotePlacement place = KeptNotePlacement(score, stave, index, LayoutTarget::Screen);
    s += GlyphText(" flag", place.flag.glyph, place.flag.at);
    if (place.flag.Present() && place.flag.stretch != 1.0)
        s += " x" + RealToStr(0, 3, place.flag.stretch);
    s += GlyphText(" staccato", place.articulations.staccato.glyph, place.articulations.staccato.at);
    s += GlyphText(" emphasis", place.articulations.emphasis.glyph, place.articulations.emphasis.at);
    const TNoteTremolos tremolos = KeptTremolos(score, stave, index, LayoutTarget::Screen);
    s += StrokesText(" strokes", tremolos.stem);
    s += StrokesText(" tremolo", tremolos.bars.strokes);
    return s;
}

// The links of the point and the y range the drawn curve covers, computed
// at a curve's first point.
std::string CurveText(const Score& score, int stave, int index, const TScoreObject& o)
{
    std::int16_t cminy = o.curve.cminy, cmaxy = o.curve.cmaxy;
    if (o.typ == otCurve && o.curve.c_lf == 0 && o.curve.c_rt != 0)
        CurveExtentOf(score.Stave(stave), index, cminy, cmaxy);
    return Format(" links %d<>%d drawn y %d..%d", int(o.curve.c_lf), int(o.curve.c_rt), int(cminy), int(cmaxy));
}

constexpr TGeometryPassEntry ChordPass{TGeometryPassId::Chord, "chord", ChordText};
constexpr TGeometryPassEntry CurvePass{TGeometryPassId::Curve, "curve", CurveText};

} // namespace

const TGeometryPassEntry* GeometryPass(TGeometryPassId id)
{
    // By id; None has no pass.
    static constexpr const TGeometryPassEntry* passes[] = {nullptr, &ChordPass, &CurvePass};
    const auto i = std::size_t(id);
    return i < std::size(passes) ? passes[i] : nullptr;
}

const TGeometryPassEntry* GeometryPassOf(const TScoreObject& object)
{
    return GeometryPass(ObjectKind(object.typ).geometry);
}
