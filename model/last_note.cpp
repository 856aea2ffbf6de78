/*
 * Walks a stave's objects from the highest index down and keeps the position of the first sounding
 * note met, or 0 when none is left.
 */
#include "model/last_note.h"

#include "model/records.h"
#include "model/score.h"

#include <algorithm>

void TakeLastNoteFromWhatIsLeft(Score& score, int s)
{
    if (s < 1 || s > score.NStaves || !score.Staves[s])
        return;
    TStave& st = score.Stave(s);
    st.lastNote = 0;
    for (int k = std::min<int>(st.nobj, MaxObjects); k >= 1; --k) {
        const TScoreObject& o = st.objects[k];
        if (o.typ == otNote && !o.note.rest) {
            st.lastNote = o.note.p;
            return;
        }
    }
}
