/*
 * Hides the object in hand while a callback runs, by lowering the stave's count and cutting the
 * links to its slot, then undoes both.
 */
#include "model/reserved_slot.h"

#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/score.h"

void WithoutReservedSlot(Score& score, const EditSession& session, const std::function<void()>& work)
{
    // Slot 0 stands for nothing to hide: no object pending, no such stave, or an empty one.
    const int slot = session.ObjectPending && StaveExists(score, session.CurStave) ? score.Stave(session.CurStave).nobj : 0;
    if (!slot) {
        work();
        return;
    }
    TStave& stave = score.Stave(session.CurStave);
    // With 12 objects, slot 12 drops out and the search below covers 1 to 11.
    --stave.nobj;
    // The notes before it that are beamed or tied on to it hold no link to a
    // slot that is not there.
    TScoreObject* beamed = nullptr;
    TScoreObject* tied = nullptr;
    for (int i = 1; i <= stave.nobj; ++i) {
        TScoreObject& o = stave.objects[i];
        if (!beamed && (o.typ == otNote || IsMultiBarRest(o)) && o.note.b_rt == slot)
            beamed = &o;
        if (!tied && o.typ == otNote && o.note.t_rt == slot)
            tied = &o;
    }
    if (beamed)
        beamed->note.b_rt = 0;
    if (tied)
        tied->note.t_rt = 0;
    // Uses pointers into the stave and raises whatever count it finds, so work must leave the
    // stave's objects and count in place.
    const auto restore = [&] {
        if (beamed)
            beamed->note.b_rt = std::uint8_t(slot);
        if (tied)
            tied->note.t_rt = std::uint8_t(slot);
        ++stave.nobj;
    };
    try {
        work();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
