#include "layout/layout_dump.h"

#include "layout/beam_geometry.h"
#include "model/score.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string Format(const char* format, auto... values)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

std::string Point(const char* name, TPoint32 p) { return Format(" %s %d,%d", name, int(p.x), int(p.y)); }

// What layout has computed for a note: the head's x, the stem from its start
// to its tail end, the beam point and the free beam point, and the limits
// of the chord's heads when they are set.
std::string NoteGeometry(int stave, int index, const TScoreObject& o)
{
    TNoteData n = o.note;
    TPoint32 tail{};
    BeamPointsOf(stave, index, LayoutTarget::Screen, n.beamPoint, tail);
    n.fbx = tail.x;
    n.fby = tail.y;
    std::string s = Format(" head %d", int(n.headX));
    if (n.stemStart.x || n.stemStart.y || n.stemEnd.x || n.stemEnd.y)
        s += Format(" stem %d,%d..%d,%d", int(n.stemStart.x), int(n.stemStart.y), int(n.stemEnd.x),
                    int(n.stemEnd.y));
    if (n.beamPoint.x || n.beamPoint.y)
        s += Point("beam", n.beamPoint) + Format(" free %d,%d", int(n.fbx), int(n.fby));
    if (n.leftLimit || n.rightLimit)
        s += Format(" limits %d..%d", int(n.leftLimit), int(n.rightLimit));
    if (n.wrongSide)
        s += " wrongside";
    if (n.showTail)
        s += " tail";
    return s;
}

std::string CurveGeometry(int, int, const TScoreObject& o)
{
    return Format(" links %d<>%d drawn y %d..%d", int(o.curve.c_lf), int(o.curve.c_rt), int(o.curve.cminy),
                  int(o.curve.cmaxy));
}

std::string BarlineGeometry(int, int, const TScoreObject& o)
{
    return Format(" style %d bar %d", int(o.barline.btyp), int(o.barline.bn));
}

std::string LineGeometry(int, int, const TScoreObject& o)
{
    return Format(" to %d,%d", o.x + o.line.relx, o.y + o.line.rely);
}

std::string HairpinGeometry(int, int, const TScoreObject& o)
{
    return Format(" width %d height %d", int(o.hairpin.hwid), int(o.hairpin.high));
}

std::string TieGeometry(int, int, const TScoreObject& o)
{
    return Format(" notes %d-%d", int(o.tie.note1), int(o.tie.note2));
}

// The geometry each kind adds to its line; kinds without an entry show only
// their position.
using GeometryText = std::string (*)(int stave, int index, const TScoreObject&);

struct KindGeometry {
    TObjectType type;
    GeometryText text;
};

constexpr KindGeometry kGeometry[] = {
    {otNote, NoteGeometry},       {otCurve, CurveGeometry}, {otSlur, CurveGeometry},
    {otBarline, BarlineGeometry}, {otLine, LineGeometry},   {otHairpin, HairpinGeometry},
    {otTie, TieGeometry},
};

GeometryText GeometryOf(std::uint8_t type)
{
    for (const KindGeometry& k : kGeometry)
        if (k.type == type)
            return k.text;
    return nullptr;
}

} // namespace

std::vector<std::string> LayoutDumpLines()
{
    std::vector<std::string> lines;
    lines.push_back(Format("pages %d staves %d", int(PageCount), int(NStaves)));
    int page = -1;
    for (int s = 1; s <= NStaves; ++s) {
        if (!Staves[s])
            continue;
        const TStave& stave = Stave(s);
        if (stave.pagen != page) {
            page = stave.pagen;
            lines.push_back(Format("page %d", page));
        }
        lines.push_back(Format("stave %d y %d extent %d..%d x %d..%d bar %d%s", s, int(stave.sy), int(stave.miny),
                               int(stave.maxy), int(stave.minx), int(stave.maxx), int(stave.sbarn),
                               stave.join ? " joined" : ""));
        for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i) {
            const TScoreObject& o = stave.objects[i];
            if (o.typ == otNothing)
                continue;
            std::string line = Format("  %d %s x %d y %d", i,
                                      o.typ < ObjectTypeCount ? ObjectTypeKeywords[o.typ] : "?", int(o.x), int(o.y));
            if (const GeometryText text = GeometryOf(o.typ))
                line += text(s, i, o);
            lines.push_back(line);
        }
    }
    return lines;
}
