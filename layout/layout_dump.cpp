/*
 * Turns a laid-out score into plain text lines, one per page change, stave and object, so that a
 * layout can be read or compared as text. LayoutDumpLines walks the staves in index order and
 * starts each object's line with its index, kind and position. The rest of that line comes from
 * the kind's geometry pass, or failing that from the small record table here; a kind with neither
 * ends at its position.
 */
#include "layout/layout_dump.h"

#include "layout/geometry_passes.h"
#include "model/object_kinds.h"
#include "model/score.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Each call yields at most 159 characters and cuts the rest silently. Longer lines are joined from
// several calls, so the limit holds per piece.
std::string Format(const char* format, auto... values)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

std::string BarlineGeometry(int, int, const TScoreObject& o)
{
    return Format(" style %d bar %d", int(o.barline.btyp), int(o.barline.bn));
}

// The end is stored relative to the object: x 100 with relx 40 prints 140.
std::string LineGeometry(int, int, const TScoreObject& o)
{
    return Format(" to %d,%d", o.x + o.line.relx, o.y + o.line.rely);
}

std::string HairpinGeometry(int, int, const TScoreObject& o)
{
    const std::string open = o.hairpin.hopen != 0 ? Format(" open %d", int(o.hairpin.hopen)) : std::string();
    return Format(" width %d height %d", int(o.hairpin.hwid), int(o.hairpin.high)) + open;
}

std::string TieGeometry(int, int, const TScoreObject& o)
{
    return Format(" notes %d-%d", int(o.tie.note1), int(o.tie.note2));
}

// What the records of the kinds without a geometry pass show of their
// layout: a bar line's number, a line's end, a hairpin's size, a tie's
// notes. The kinds with a pass show what their pass computes.
using RecordText = std::string (*)(int stave, int index, const TScoreObject&);

struct KindRecordText {
    TObjectType type;
    RecordText text;
};

constexpr KindRecordText kRecordTexts[] = {
    {otBarline, BarlineGeometry},
    {otLine, LineGeometry},
    {otHairpin, HairpinGeometry},
    {otTie, TieGeometry},
};

// Null for a kind without a row, so callers must test the result before calling it.
RecordText RecordTextOf(std::uint8_t type)
{
    for (const KindRecordText& k : kRecordTexts)
        if (k.type == type)
            return k.text;
    return nullptr;
}

} // namespace

std::vector<std::string> LayoutDumpLines(Score& score)
{
    std::vector<std::string> lines;
    lines.push_back(Format("pages %d staves %d", int(score.PageCount), int(score.NStaves)));
    // Compared with the previous printed stave only, so a page heading repeats if staves return to
    // an earlier page.
    int page = -1;
    for (int s = 1; s <= score.NStaves; ++s) {
        // Empty slots are skipped but still counted, so printed stave numbers stay the score's own
        // indices.
        if (!score.Staves[s])
            continue;
        const TStave& stave = score.Stave(s);
        if (stave.pagen != page) {
            page = stave.pagen;
            lines.push_back(Format("page %d", page));
        }
        lines.push_back(Format("stave %d y %d extent %d..%d x %d..%d bar %d%s", s, int(stave.sy), int(stave.miny),
                               int(stave.maxy), int(stave.minx), int(stave.maxx), int(stave.sbarn),
                               stave.join ? " joined" : ""));
        // Objects are 1-based; the clamp keeps an oversized nobj from reading past MaxObjects.
        for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i) {
            const TScoreObject& o = stave.objects[i];
            if (o.typ == otNothing)
                continue;
            // The range test comes before the ObjectKind lookup, so an unknown type byte prints
            // "?".
            std::string line = Format("  %d %s x %d y %d", i,
                                      o.typ < ObjectTypeCount ? ObjectKind(o.typ).keyword : "?", int(o.x), int(o.y));
            if (const TGeometryPassEntry* pass = GeometryPassOf(o))
                line += pass->text(score, s, i, o);
            else if (const RecordText text = RecordTextOf(o.typ))
                line += text(s, i, o);
            lines.push_back(line);
        }
    }
    return lines;
}
