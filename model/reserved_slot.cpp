#include "model/reserved_slot.h"

#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/score.h"

void WithoutReservedSlot(Score& score, EditSession& session, const std::function<void()>& work)
{
    const int slot = session.ObjectPending && StaveExists(score, session.CurStave) ? score.Stave(session.CurStave).nobj : 0;
    if (!slot) {
        work();
        return;
    }
    TStave& stave = score.Stave(session.CurStave);
    --stave.nobj;
    TScoreObject* linked = nullptr;
    for (int i = 1; i <= stave.nobj; ++i) {
        TScoreObject& o = stave.objects[i];
        if ((o.typ == otNote || IsMultiBarRest(o)) && o.note.b_rt == slot) {
            linked = &o;
            break;
        }
    }
    if (linked)
        linked->note.b_rt = 0;
    const auto restore = [&] {
        if (linked)
            linked->note.b_rt = std::uint8_t(slot);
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
