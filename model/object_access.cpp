/*
 * Checks a (stave, index) pair before the record is reached; ObjectPtr holds the bounds tests, and
 * NotePtr and GetObject build on it.
 */
#include "model/object_access.h"

bool StaveExists(const Score& score, int n)
{
    return n >= 1 && n <= score.NStaves && n <= MaxStaves && score.Staves[n] != nullptr;
}

TScoreObject* ObjectPtr(const Score& score, int stave, int index)
{
    if (stave < 0 || stave > score.NStaves || stave > MaxStaves || !score.Staves[stave])
        return nullptr;
    TStave& s = *score.Staves[stave];
    if (index < 1 || index > s.nobj || index > MaxObjects)
        return nullptr;
    return &s.objects[index];
}

TScoreObject* NotePtr(const Score& score, int stave, int index)
{
    TScoreObject* o = ObjectPtr(score, stave, index);
    return o && o->typ == otNote ? o : nullptr;
}

void GetObject(const Score& score, int stave, int index, TScoreObject& out)
{
    // Only the type is reset on failure, so the other fields of out keep whatever the caller left
    // there.
    out.typ = otNothing;
    if (const TScoreObject* o = ObjectPtr(score, stave, index))
        out = *o;
}
