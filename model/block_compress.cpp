// Compressing the music of a system towards one side. The columns of the
// page image that glyphs cover are marked rigid; the compress then maps
// every column between the stave's end and the chosen object so that the
// object lands on the target x while rigid columns keep their width and
// only the space between glyphs scales. Objects beyond the chosen object
// keep their places.

#include "model/blocks.h"

#include "model/edit_transaction.h"
#include "model/horizontal_measures.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "model/score_window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

const char* const NothingToDoText = "Nothing to do!";
const char* const TooLittleSpaceText = "Cannot compress: too little space available";
const char* const NoDirectionText = "No objects in that direction to compress!";

// CompressObjects refuses to run while the array is empty, so emptying it here also ends the
// prepared state. clear alone would keep the memory allocated.
void ReleaseRigidColumns(EditSession& session)
{
    session.RigidColumns.clear();
    session.RigidColumns.shrink_to_fit();
}

// A column outside the array counts as not rigid, so callers may walk past either edge of the page
// image. The size is cast to a signed type so that a negative column does not wrap.
bool IsRigid(const EditSession& session, long long column)
{
    return column >= 0 && column < static_cast<long long>(session.RigidColumns.size()) && session.RigidColumns[std::size_t(column)];
}

// The position a compress measures an object by: a line by the end that
// faces the compress.
long long CompressPosition(const TScoreObject& o, int direction)
{
    if (o.typ != otLine)
        return o.x;
    // relx is signed, so either end can be the left one. With x 100 and relx -30 the ends are 100
    // and 70: a compress to the left measures by 100, one to the right by 70.
    const long long a = o.x, b = static_cast<long long>(o.x) + o.line.relx;
    return direction == cdLeft ? std::max(a, b) : std::min(a, b);
}

// The box edges are offsets from x and both count: x 50 with edges -3 and 4 marks columns 47 to
// 54. The loop runs in long long and tests the range before narrowing to int.
void MarkGlyphColumns(EditSession& session, long long x, const SymbolBox& box)
{
    for (long long c = x + box.left; c <= x + box.right; ++c)
        if (c >= INT_MIN && c <= INT_MAX)
            MarkSpreadColumn(session, int(c));
}

// The glyphs of all staves of the system are marked together, so one glyph on one stave makes its
// column rigid for the whole system. CompressObjects relies on this when it moves all staves
// through a single map.
void MarkRigidColumns(Score& score, EditSession& session, const StaveRange& system, int lineLength)
{
    // One cell for each column from 0 up to and including the image width, hence the + 1. Filling
    // with 0 also drops the marks of an earlier compress.
    session.RigidColumns.assign(std::size_t(std::max(session.Window().PageImageWidth(), 0)) + 1, 0);
    ClearSpreadMarks(session, score.Stave(system.first).minx, lineLength);
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            const TObjectKind& kind = ObjectKind(o.typ);
            // Kinds that stretch mark nothing, so the columns they cross stay free to scale.
            if (kind.stretches)
                continue;
            // A kind with its own rigidSpan names its columns itself; the others are measured by
            // the box of their symbol.
            if (kind.rigidSpan) {
                const TColumnSpan span = kind.rigidSpan(score, n, i, o);
                for (long long c = span.first; c <= span.last; ++c)
                    if (c >= INT_MIN && c <= INT_MAX)
                        MarkSpreadColumn(session, int(c));
            } else {
                MarkGlyphColumns(session, o.x, SymbolMetrics(o.sy));
            }
        }
    }
}

// Both ends are counted and may come in either order: 10 to 12 and 12 to 10 each look at three
// columns.
int CountRigid(const EditSession& session, long long from, long long to)
{
    int count = 0;
    for (long long c = std::min(from, to); c <= std::max(from, to); ++c)
        count += IsRigid(session, c) ? 1 : 0;
    return count;
}

} // namespace

// Finds the object nearest to x on the compress side, counts the rigid columns between that side's
// stave end and x, and leaves the marks, InsertX and CompressLimitX in the session for
// CompressCommand. No object moves here. ok turns false for a bad stave or direction, or when no
// object lies on that side.
void PrepareCompress(Score& score, EditSession& session, int stave, int direction, int x, bool showMessage, bool draw,
                     int lineLength, bool& ok)
{
    ok = true;
    if (!StaveExists(score, stave) || (direction != cdLeft && direction != cdRight)) {
        ok = false;
        return;
    }
    const StaveRange system = GetStaveGroup(score, stave);

    bool found = false;
    long long limit = 0;
    for (int n = system.first; n <= system.last; ++n) {
        const TStave& s = score.Stave(n);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            const TScoreObject& o = s.objects[i];
            // Continuation pieces of texts have no position of their own.
            if (!IsSelectableObject(o))
                continue;
            const long long p = CompressPosition(o, direction);
            const bool beyond = direction == cdLeft ? p < x : p > x;
            const bool nearer = direction == cdLeft ? p > limit : p < limit;
            // With x 200 and objects at 50, 120, 180 and 260, a compress to the left picks 180 and
            // one to the right picks 260. The found test lets the first candidate in, since the
            // starting limit of 0 is no real position.
            if (beyond && (!found || nearer)) {
                limit = p;
                found = true;
            }
        }
    }
    if (!found) {
        ok = false;
        return;
    }

    // The compress itself (CompressCommand) saves the system for undo, at
    // the drop.
    if (draw)
        session.Window().MovePointerTo(int(limit), score.Stave(stave).sy);

    MarkRigidColumns(score, session, system, lineLength);
    const TStave& top = score.Stave(system.first);
    const int count = direction == cdRight ? CountRigid(session, x, top.maxx) : CountRigid(session, top.minx, x);
    // ok stays true here, but the columns are released again, so a CompressObjects call that
    // follows returns false without moving anything.
    if (count == 0) {
        if (showMessage)
            InformationBox(NothingToDoText);
        ReleaseRigidColumns(session);
        return;
    }

    if (draw) {
        CurrentBlockView().SetCursor(direction == cdLeft ? bcCompressLeft : bcCompressRight);
        // The guide stands where the music would end if all free space vanished: with minx 20 and
        // 90 rigid columns, a compress to the left cannot get below 110.
        const int guideX = direction == cdRight ? top.maxx - count : top.minx + count;
        const int margin = DoubleStaveGap(score, stave);
        DrawCompressLine(guideX, top.sy - margin, score.Stave(system.last).sy + margin);
    }
    session.InsertX = x;
    session.CompressLimitX = std::int32_t(limit);
}

// Works in three passes: it derives one scale factor for the free columns, builds a table from old
// to new columns, then sends each object through the table. The marks must come from
// PrepareCompress for the same system. A false result means that no object was moved.
bool CompressObjects(Score& score, EditSession& session, int first, int last, int limitX, int direction, int targetX)
{
    if (session.RigidColumns.empty() || (direction != cdLeft && direction != cdRight))
        return false;
    if (!StaveExists(score, first)) {
        ReleaseRigidColumns(session);
        return false;
    }
    const long long left = score.Stave(first).minx, right = score.Stave(first).maxx;
    const bool towardsLeft = direction == cdLeft;
    // Example to the left: stave end 0, limitX 100, 40 rigid columns and targetX 70 give available
    // 60 and wanted 30, so the factor is 0.5. The 40 columns keep their width and the other 60
    // shrink to 30.
    const long long rigid = towardsLeft ? CountRigid(session, left, limitX) : CountRigid(session, limitX, right);
    const long long available = towardsLeft ? limitX - left - rigid : right - limitX - rigid;
    const long long wanted = towardsLeft ? targetX - left - rigid : right - targetX - rigid;
    // Without a free column nothing can shrink, and the division below needs a positive divisor.
    if (available <= 0) {
        ErrorBox(TooLittleSpaceText);
        ReleaseRigidColumns(session);
        return false;
    }
    // A target closer than the rigid columns allow makes wanted negative; 0 then closes up the
    // free space instead of reversing the order of columns. There is no upper bound, so a target
    // beyond limitX gives a factor above 1 and spreads the music.
    const double factor = std::max(0.0, double(wanted) / double(available));

    const long long width = static_cast<long long>(session.RigidColumns.size());
    std::vector<int> map(static_cast<std::size_t>(width));
    // The table starts as identity, which is what keeps columns beyond limitX in place.
    for (long long c = 0; c < width; ++c)
        map[std::size_t(c)] = int(c);
    auto inMap = [width](long long c) { return c >= 0 && c < width; };

    // The walk starts at the stave's end, which maps to itself because each entry is written
    // before the position advances. The position stays a double so that rounding errors do not add
    // up from column to column.
    double position = double(towardsLeft ? left : right);
    const long long step = towardsLeft ? 1 : -1;
    for (long long c = towardsLeft ? left : right;; c += step) {
        if (inMap(c))
            map[std::size_t(c)] = int(RoundHalfEven(position));
        const double advance = IsRigid(session, c) ? 1.0 : factor;
        position += towardsLeft ? advance : -advance;
        // The test comes after the column is mapped, so limitX itself gets an entry. The second
        // half ends the walk when limitX lies on the far side of the stave's end and would never
        // be met.
        if (c == limitX || (towardsLeft ? c > limitX : c < limitX))
            break;
    }

    // Positions outside the page image have no column and stay where they are.
    auto mapped = [&](long long v) { return inMap(v) ? static_cast<long long>(map[std::size_t(v)]) : v; };
    // These fields are 16 bits wide; a value out of range stops at the limit instead of wrapping.
    auto clampX = [](long long v) { return std::int16_t(std::clamp<long long>(v, INT16_MIN, INT16_MAX)); };
    for (int n = first; n <= last; ++n) {
        if (!StaveExists(score, n))
            continue;
        TStave& s = score.Stave(n);
        for (int i = 1; i <= ObjectCount(s); ++i) {
            TScoreObject& o = s.objects[i];
            if (o.typ == otNothing || IsImmobileText(o) || !IsSelectableObject(o))
                continue;
            const long long x = o.x;
            const long long newX = mapped(x);
            // Both ends go through the map and the new length is their difference: if 40 maps to
            // 30 and 60 to 45, a relx of 20 becomes 15. The far end is computed from the old x, so
            // o.x is written last.
            if (o.typ == otLine)
                o.line.relx = clampX(mapped(x + o.line.relx) - newX);
            else if (o.typ == otPageText && o.piece.emel > 0)
                o.piece.emel = clampX(mapped(x + o.piece.emel) - newX);
            else if (o.typ == otFulltext && o.fulltext.fmel > 0)
                o.fulltext.fmel = clampX(mapped(x + o.fulltext.fmel) - newX);
            o.x = clampX(newX);
        }
    }
    ReleaseRigidColumns(session);
    return true;
}

// Carries out the compress that PrepareCompress set up, at the drop. Cursor and mode return to
// normal whether or not anything moved.
void CompressCommand(Score& score, EditSession& session, int targetX)
{
    if (session.CompressDirection == cdNone) {
        CurrentBlockView().SetCursor(bcDefault);
        session.Window().SetMode(emMusic);
        ErrorBox(NoDirectionText);
        session.Window().ShowCurrentStave();
        return;
    }
    if (!StaveExists(score, session.CurStave))
        return;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    // Opened before CompressObjects so that the undo records hold the positions from before the
    // move.
    EditTransaction edit(score, session, UndoScope::Staves(system.first, system.last));
    const bool done = CompressObjects(score, session, system.first, system.last, session.CompressLimitX, session.CompressDirection, targetX);
    session.InsertX = session.CompressLimitX;
    CurrentBlockView().SetCursor(bcDefault);
    session.Window().SetMode(emMusic);
    // Nothing moved: the undo records go and the score stays unmodified.
    if (!done)
        edit.Cancel();
    // Repaints after a cancel too, since the guide line has been drawn across the system.
    edit.Repaint(system.first, system.last);
}

void AbandonCompress(Score& score, EditSession& session)
{
    // Read before the direction is reset below, because it decides whether the system needs
    // repainting.
    const bool guideShown = session.CompressDirection != cdNone;
    ReleaseRigidColumns(session);
    session.CompressDirection = cdNone;
    CurrentBlockView().SetCursor(bcDefault);
    session.Window().SetMode(emMusic);
    if (guideShown && StaveExists(score, session.CurStave)) {
        const StaveRange system = GetStaveGroup(score, session.CurStave);
        session.Window().Repaint(EditDamage::Staves(system.first, system.last));
    }
}

void DrawCompressLine(int x, int y1, int y2)
{
    CurrentBlockView().DrawLine(x, y1, x, y2, 255, 1, 2);
}
