/*
 * Moves staves together with what they carry, by adding one distance to each stored coordinate.
 * The routines that set a stave's y work out the distance and pass it to the ones that move by it,
 * so every vertical move runs through the same object loop. The left end has its own loop, as it
 * changes x values only.
 */
#include "model/stave_moves.h"

#include "model/primitives.h"
#include "model/text_objects.h"

#include <algorithm>

namespace {

// The records are packed, so their fields are taken by value, never by
// reference.
std::int32_t MovedIfSet(std::int32_t y, std::int32_t dy)
{
    return y != 0 ? y + dy : 0;
}

} // namespace

void MoveObjectBy(TScoreObject& object, std::int32_t dy)
{
    object.y += dy;
    if (object.typ != otNote || object.note.rest)
        return;
    TNoteData& note = object.note;
    note.stemStart.y = MovedIfSet(note.stemStart.y, dy);
    note.stemEnd.y = MovedIfSet(note.stemEnd.y, dy);
    note.beamPoint.y = MovedIfSet(note.beamPoint.y, dy);
    note.fby = MovedIfSet(note.fby, dy);
}

void MoveStaveRecordBy(TStave& stave, std::int32_t dy, bool withExtents)
{
    if (dy == 0)
        return;
    stave.sy += dy;
    if (withExtents) {
        stave.miny += dy;
        stave.maxy += dy;
    }
    // The loop is bounded by MaxObjects too, so a larger count cannot run it past the object
    // array.
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i)
        MoveObjectBy(stave.objects[i], dy);
}

void MoveStaveBy(Score& score, int n, std::int32_t dy)
{
    MoveStaveRecordBy(score.Stave(n), dy, true);
}

void SetStaveRecordY(TStave& stave, std::int32_t y)
{
    // With sy at 220 and y 300 the distance is 80, which everything on the stave then receives.
    MoveStaveRecordBy(stave, y - stave.sy, true);
}

void SetStaveY(Score& score, int n, std::int32_t y)
{
    SetStaveRecordY(score.Stave(n), y);
}

void SetStaveLeftEnd(TStave& stave, int x)
{
    // Taken before minx is overwritten: from 40 to 100 the objects shift by 60.
    const int dx = x - stave.minx;
    stave.minx = std::int16_t(x);
    for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i) {
        TScoreObject& o = stave.objects[i];
        if (IsTextPieceType(o.typ) || o.has(oaReplicate))
            continue;
        o.x = std::int16_t(o.x + dx);
        if (o.typ == otNote) {
            o.note.headX = std::int16_t(o.note.headX + dx);
            o.note.leftLimit = std::int16_t(o.note.leftLimit + dx);
            o.note.rightLimit = std::int16_t(o.note.rightLimit + dx);
        }
    }
}
