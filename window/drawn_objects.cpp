#include "window/drawn_objects.h"

#include "model/edit_transaction.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/strings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

namespace {
namespace drawn_detail {

std::int16_t Short(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }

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

// Opens the edit of the stave; nullopt (after telling the user) when its
// undo record cannot be written, and then nothing is stored.
std::optional<EditTransaction> OpenEdit(Score& score, EditSession& session, int stave)
{
    try {
        return std::optional<EditTransaction>(std::in_place, score, session, UndoScope::Stave(stave));
    } catch (const std::system_error& error) {
        ErrorBox(error.what());
        return std::nullopt;
    }
}

// Appends the records to the stave in one edit (packing then puts them in
// their places); false when refused.
bool Append(Score& score, EditSession& session, int stave, const std::vector<TScoreObject>& records)
{
    const int count = int(records.size());
    if (count == 0 || !HasRoom(score, stave, count))
        return false;
    std::optional<EditTransaction> edit = OpenEdit(score, session, stave);
    if (!edit)
        return false;
    TStave& st = score.Stave(stave);
    for (const TScoreObject& o : records)
        if (!AppendObject(st, o, AddLimit))
            break;
    edit->Changed(stave);
    edit->Commit();
    return true;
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
    TScoreObject o = Blank(otLine, start);
    o.line.relx = Short(end.x - start.x);
    o.line.rely = Short(end.y - start.y);
    o.line.ldep = std::uint8_t(std::clamp(tool.thickness, 0, 5));
    o.line.ltyp = tool.style;
    o.line.seg = tool.segment;
    o.line.gap = tool.gap;
    return Append(score, session, stave, {o});
}

bool CompleteHairpin(Score& score, EditSession& session, int stave, Point start, Point end, int thickness)
{
    TScoreObject o = Blank(otHairpin, start);
    o.hairpin.hwid = Short(end.x - start.x);
    o.hairpin.high = Short(end.y - start.y);
    o.hairpin.deep = std::uint8_t(std::clamp(thickness, 0, 5));
    o.hairpin.hvol = 127;
    return Append(score, session, stave, {o});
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
