#include "model/object_access.h"

bool StaveExists(int n)
{
    return n >= 1 && n <= NStaves && n <= MaxStaves && Staves[n] != nullptr;
}

TScoreObject* ObjectPtr(int stave, int index)
{
    if (stave < 0 || stave > NStaves || stave > MaxStaves || !Staves[stave])
        return nullptr;
    TStave& s = *Staves[stave];
    if (index < 1 || index > s.nobj || index > MaxObjects)
        return nullptr;
    return &s.objects[index];
}

TScoreObject* NotePtr(int stave, int index)
{
    TScoreObject* o = ObjectPtr(stave, index);
    return o && o->typ == otNote ? o : nullptr;
}

void GetObject(int stave, int index, TScoreObject& out)
{
    out.typ = otNothing;
    if (const TScoreObject* o = ObjectPtr(stave, index))
        out = *o;
}
