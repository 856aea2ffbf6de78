#include "model/stave_moves.h"

namespace {

void MoveIfSet(std::int32_t& y, std::int32_t dy)
{
    if (y != 0)
        y += dy;
}

} // namespace

void MoveObjectBy(TScoreObject& object, std::int32_t dy)
{
    object.y += dy;
    if (object.typ != otNote || object.note.rest)
        return;
    TNoteData& note = object.note;
    MoveIfSet(note.stemStart.y, dy);
    MoveIfSet(note.stemEnd.y, dy);
    MoveIfSet(note.beamPoint.y, dy);
    MoveIfSet(note.fby, dy);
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
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i)
        MoveObjectBy(stave.objects[i], dy);
}

void MoveStaveBy(int n, std::int32_t dy)
{
    MoveStaveRecordBy(Stave(n), dy, true);
}

void SetStaveRecordY(TStave& stave, std::int32_t y)
{
    MoveStaveRecordBy(stave, y - stave.sy, true);
}

void SetStaveY(int n, std::int32_t y)
{
    SetStaveRecordY(Stave(n), y);
}
