#include "window/drawn_objects.h"

#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/hit_tests.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/strings.h"
#include "playback/octave_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace {
namespace drawn_detail {

std::int16_t Short(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }

constexpr const char* DrawnTooFarText =
    "A line or hairpin can run on from one system into the next, not further. Draw it in pieces: from its start to "
    "the end of a system, and on from the start of the next.";

// The stave takes `count` more objects; otherwise the user is told and
// nothing is stored.
bool HasRoom(const Score& score, int stave, int count)
{
    if (!StaveExists(score, stave))
        return false;
    if (score.Stave(stave).nobj + count <= AddLimit)
        return true;
    ErrorBox(LoadStr(kMsgStaveTooComplex));
    return false;
}

// Appends the records to their staves in one edit (packing then puts them
// in their places); false when refused: every stave must have room.
bool Append(Score& score, EditSession& session, const std::vector<std::pair<int, std::vector<TScoreObject>>>& pieces)
{
    int first = 0;
    int last = 0;
    for (const auto& [stave, records] : pieces) {
        if (records.empty())
            continue;
        if (!HasRoom(score, stave, int(records.size())))
            return false;
        first = first == 0 ? stave : std::min(first, stave);
        last = std::max(last, stave);
    }
    if (first == 0)
        return false;
    std::optional<EditTransaction> edit;
    try {
        edit.emplace(score, session, first == last ? UndoScope::Stave(first) : UndoScope::Staves(first, last));
    } catch (const std::system_error& error) {
        ErrorBox(error.what());
        return false;
    }
    for (const auto& [stave, records] : pieces)
        for (const TScoreObject& o : records)
            if (!AppendObject(score.Stave(stave), o, AddLimit))
                break;
    edit->Changed(first, last);
    edit->Commit();
    return true;
}

bool Append(Score& score, EditSession& session, int stave, const std::vector<TScoreObject>& records)
{
    return Append(score, session, {{stave, records}});
}

// A line or hairpin drawn from one system into the next: the two points,
// each against its own stave, and where the system break cuts it.
struct TBreak {
    int earlier = 0;        // the stave the drawing begins on in the earlier system
    int later = 0;          // the stave in its place in the later system
    Point from;             // the drawn point in the earlier system
    Point to;               // the drawn point in the later system
    int earlierEnd = 0;     // where the earlier stave ends
    int laterStart = 0;     // where the music of the later system starts
    bool drawnBackwards = false;   // the drawing began in the later system
};

// Whether the drawing from start (on the stave) to end crosses into another
// system: the stave nearest end belongs to another. Nothing when it stays in
// one; `tooFar` when it reaches past the next system (or the one before).
std::optional<TBreak> AcrossBreak(Score& score, int stave, Point start, Point end, bool& tooFar)
{
    tooFar = false;
    const StaveRange own = GetStaveGroup(score, stave);
    const int near = NearestStaveToPoint(score, score.Stave(stave).pagen, end.x, end.y);
    const StaveRange other = GetStaveGroup(score, near);
    if (!StaveExists(score, near) || (other.first == own.first && other.last == own.last))
        return std::nullopt;
    const bool next = other.first == own.last + 1;
    if (!next && other.last + 1 != own.first) {
        tooFar = true;
        return std::nullopt;
    }
    // The stave in the drawing's place in the other system.
    const int placed = std::min<int>(other.first + (stave - own.first), other.last);
    TBreak b;
    b.drawnBackwards = !next;
    b.earlier = next ? stave : placed;
    b.later = next ? placed : stave;
    b.from = next ? start : end;
    b.to = next ? end : start;
    b.earlierEnd = score.Stave(b.earlier).maxx;
    const StaveRange later = GetStaveGroup(score, b.later);
    b.laterStart = StavesMusicStart(score, later.first, later.last);
    return b;
}

// The height above each stave's line at the break, of a drawing whose ends
// lie fromDy and toDy from their staves' lines: as far between them as the
// break lies along the drawing.
int DyAtBreak(const TBreak& b, int fromDy, int toDy)
{
    const int before = std::max(0, b.earlierEnd - b.from.x);
    const int after = std::max(0, b.to.x - b.laterStart);
    if (before + after == 0)
        return fromDy;
    return fromDy + int(std::lround(double(toDy - fromDy) * before / (before + after)));
}

TScoreObject Blank(TObjectType type, Point at)
{
    TScoreObject o;
    ClearObject(o);
    o.typ = std::uint8_t(type);
    o.x = Short(at.x);
    o.y = at.y;
    o.sy = NoSymbol;
    return o;
}

} // namespace drawn_detail
} // namespace

using namespace drawn_detail;

bool CompleteLine(Score& score, EditSession& session, int stave, Point start, Point end, const TLineTool& tool)
{
    const auto line = [&tool](Point from, Point to) {
        TScoreObject o = Blank(otLine, from);
        o.line.relx = Short(to.x - from.x);
        o.line.rely = Short(to.y - from.y);
        o.line.ldep = std::uint8_t(std::clamp(tool.thickness, 0, 5));
        o.line.ltyp = tool.style;
        o.line.seg = tool.segment;
        o.line.gap = tool.gap;
        return o;
    };
    bool tooFar = false;
    const std::optional<TBreak> b = AcrossBreak(score, stave, start, end, tooFar);
    if (tooFar) {
        ErrorBox(DrawnTooFarText);
        return false;
    }
    if (!b)
        return Append(score, session, stave, {line(start, end)});

    // Two pieces, each level where the drawing was: the first to the end of
    // its system, the second on from where the next system's music starts.
    const int earlierY = score.Stave(b->earlier).sy;
    const int laterY = score.Stave(b->later).sy;
    const int breakDy = DyAtBreak(*b, b->from.y - earlierY, b->to.y - laterY);
    std::vector<TScoreObject> first;
    std::vector<TScoreObject> second;
    if (b->from.x < b->earlierEnd)
        first.push_back(line(b->from, {b->earlierEnd, earlierY + breakDy}));
    Point goesOn{b->laterStart, laterY + breakDy};
    // The line of an octave sign takes the sign along, so that the notes
    // under the second piece sound where the first piece's do.
    if (const int sign = OctaveSignBefore(score.Stave(b->earlier), b->from.x); sign != 0 && !first.empty()) {
        TScoreObject copy = score.Stave(b->earlier).objects[sign];
        const int lead = b->from.x - copy.x;
        copy.x = Short(b->laterStart);
        copy.y = laterY + (copy.y - earlierY);
        second.push_back(copy);
        goesOn.x = b->laterStart + lead;
    }
    if (goesOn.x < b->to.x)
        second.push_back(line(goesOn, b->to));
    return Append(score, session, {{b->earlier, first}, {b->later, second}});
}

bool CompleteHairpin(Score& score, EditSession& session, int stave, Point start, Point end, int thickness)
{
    const auto hairpin = [thickness](Point point, int openX, int high) {
        TScoreObject o = Blank(otHairpin, point);
        o.hairpin.hwid = Short(openX - point.x);
        o.hairpin.high = Short(high);
        o.hairpin.deep = std::uint8_t(std::clamp(thickness, 0, 5));
        o.hairpin.hvol = 127;
        return o;
    };
    bool tooFar = false;
    const std::optional<TBreak> b = AcrossBreak(score, stave, start, end, tooFar);
    if (tooFar) {
        ErrorBox(DrawnTooFarText);
        return false;
    }
    if (!b)
        return Append(score, session, stave, {hairpin(start, end.x, end.y - start.y)});

    // The opening is the open end's height over the point's, each against
    // its own stave. A crescendo (point in the earlier system) opens to the
    // end of that system and on from the start of the next to its end; a
    // diminuendo drawn back from its point closes the same way. The mouth
    // widens evenly along both pieces, so the second goes on with the
    // opening the first reached at the break: one hairpin, not two.
    const int earlierY = score.Stave(b->earlier).sy;
    const int laterY = score.Stave(b->later).sy;
    const int pointDy = b->drawnBackwards ? b->to.y - laterY : b->from.y - earlierY;
    const int openDy = b->drawnBackwards ? b->from.y - earlierY : b->to.y - laterY;
    const int high = openDy - pointDy;
    const int before = std::max(0, b->earlierEnd - b->from.x);
    const int after = std::max(0, b->to.x - b->laterStart);
    const int fromPoint = b->drawnBackwards ? after : before;
    int atBreak = before + after > 0 ? int(std::lround(double(high) * fromPoint / (before + after))) : high;
    // Open, however near the point the break comes, so that it reads as
    // going on.
    if (atBreak == 0 && high != 0)
        atBreak = high > 0 ? 1 : -1;
    TScoreObject first;
    TScoreObject second;
    if (!b->drawnBackwards) {
        first = hairpin(b->from, b->earlierEnd, atBreak);
        second = hairpin({b->laterStart, laterY + pointDy}, b->to.x, high);
        second.hairpin.hopen = Short(atBreak);
    } else {
        first = hairpin({b->earlierEnd, earlierY + pointDy}, b->from.x, high);
        first.hairpin.hopen = Short(atBreak);
        second = hairpin(b->to, b->laterStart, atBreak);
    }
    // A piece too short to show (as a tidy would remove it) is left out; the
    // other is then the whole hairpin.
    const auto shows = [](const TScoreObject& o) { return std::abs(o.hairpin.hwid) >= 2; };
    if (!shows(first) || !shows(second)) {
        for (TScoreObject* piece : {&first, &second}) {
            piece->hairpin.hopen = 0;
            piece->hairpin.high = Short(high);
        }
    }
    const auto kept = [&shows](const TScoreObject& o) {
        return shows(o) ? std::vector<TScoreObject>{o} : std::vector<TScoreObject>{};
    };
    return Append(score, session, {{b->earlier, kept(first)}, {b->later, kept(second)}});
}

bool CompleteShape(Score& score, EditSession& session, int stave, const TScoreObject& shape)
{
    TScoreObject o = shape;
    o.typ = otDrawobject;
    o.sy = NoSymbol;
    return Append(score, session, stave, {o});
}

void SizeShape(TScoreObject& shape, std::uint8_t code, Point to)
{
    const int dx = to.x - shape.x;
    const int dy = to.y - shape.y;
    switch (code) {
    case 2:
    case 3:
    case 6:
    case 7:
        shape.draw.p1x = Short(int(std::lround(std::hypot(double(dx), double(dy)))));
        break;
    case 0:
    case 1:
    case 4:
    case 5:
        shape.draw.p1x = Short(dx);
        shape.draw.p1y = Short(dy);
        break;
    default:
        break;
    }
}

bool CompleteSymbol(Score& score, EditSession& session, int stave, const TScoreObject& row, Point at)
{
    TScoreObject o = row;
    o.typ = otSymbolRow;
    o.x = Short(at.x);
    o.y = at.y;
    return Append(score, session, stave, {o});
}

bool TCurveDrawing::Add(const Score& score, int stave, Point p)
{
    if (!points_.empty() && (points_.back() == p || PointNearAny(p, int(points_.size()), points_.data())))
        return false;
    if (int(points_.size()) >= MaxCurvePoints
        || (StaveExists(score, stave) && score.Stave(stave).nobj + int(points_.size()) + 1 > AddLimit)) {
        ErrorBox(LoadStr(kMsgTooManyCurvePoints));
        return false;
    }
    points_.push_back(p);
    return true;
}

std::vector<Point> CurveOrder(std::vector<Point> points)
{
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    return points;
}

bool FinishCurve(Score& score, EditSession& session, int stave, const std::vector<Point>& points, const TCurveTool& tool)
{
    if (points.empty() || !StaveExists(score, stave))
        return false;
    const std::vector<Point> ordered = CurveOrder(points);
    // The links name the indices the points take after the stave's last
    // object; packing renumbers them with the points.
    const int a = score.Stave(stave).nobj;
    const int n = int(ordered.size());
    std::vector<TScoreObject> records;
    for (int i = 0; i < n; ++i) {
        TScoreObject o = Blank(otCurve, ordered[std::size_t(i)]);
        o.curve.cdep = std::uint8_t(std::clamp(tool.thickness, 0, 5));
        o.curve.catt = tool.style;
        o.curve.cgrad = 90;
        o.curve.c_lf = std::uint8_t(i > 0 ? a + i : 0);
        o.curve.c_rt = std::uint8_t(i < n - 1 ? a + i + 2 : 0);
        records.push_back(o);
    }
    return Append(score, session, stave, records);
}
