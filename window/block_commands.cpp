/*
 * Turns the block selection or the focus note into edits of the score. A selection command takes
 * the stave range first, and an empty range (low above high) ends it before a transaction is
 * opened. The transaction then covers that range, the objects are changed, and it is told which
 * staves to pack or just to repaint. Selection and focus name objects by index, so a command that
 * packs has to empty the selection or look for its note again.
 */
#include "window/block_commands.h"

#include "model/block_state.h"
#include "model/blocks.h"
#include "model/edit_transaction.h"
#include "model/object_access.h"
#include "model/object_creation.h"
#include "model/primitives.h"
#include "model/ratio.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/tuplet_marks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr PackedRatio TripletRatio = MakeRatio(3, 2);

// The entries that still name an object in use.
std::vector<TSelectionEntry> SelectedObjects(const Score& score, const EditSession& session)
{
    // Entries count from 1, so slot 0 is never read. The second bound of the loop keeps a count
    // larger than the vector from reading past its end.
    std::vector<TSelectionEntry> entries;
    for (int k = 1; k <= session.SelectionCount && std::size_t(k) < session.Selection.size(); ++k) {
        const TSelectionEntry e = session.Selection[std::size_t(k)];
        if (const TScoreObject* o = ObjectPtr(score, e.stave, e.object); o && o->typ != otNothing)
            entries.push_back(e);
    }
    return entries;
}

} // namespace

bool DeleteSelectedObjects(Score& score, EditSession& session)
{
    const SelectionStaves range = SelectionStaveRange(session);
    if (range.low > range.high)
        return false;
    const std::vector<TSelectionEntry> entries = SelectedObjects(score, session);
    EditTransaction edit(score, session, UndoScope::Staves(range.low, range.high));
    for (const TSelectionEntry& e : entries)
        DeleteObject(score, e.stave, e.object);
    session.SelectionCount = 0;
    edit.Changed(range.low, range.high);
    return true;
}

bool AlignSelection(Score& score, EditSession& session, int direction, int anchorStave, int anchorObject)
{
    const SelectionStaves range = SelectionStaveRange(session);
    if (range.low > range.high)
        return false;
    // AlignObjectsInBox has no parameter for the anchor, so it has to be in the session before
    // that call.
    if (SelectionFind(session, anchorStave, anchorObject) > 0) {
        session.AnchorStave = std::uint16_t(anchorStave);
        session.AnchorObject = std::uint8_t(anchorObject);
    } else {
        session.AnchorStave = std::uint16_t(session.Selection[1].stave);
        session.AnchorObject = std::uint8_t(session.Selection[1].object);
    }
    // Any direction other than 1 is treated as 0.
    const bool oneX = direction == 1;
    EditTransaction edit(score, session, UndoScope::Staves(range.low, range.high));
    if (!AlignObjectsInBox(score, session, oneX, false)) {
        edit.Cancel();
        return false;
    }
    // Objects moved along x may stand out of order now: the staves are
    // packed. A move along y keeps every index.
    if (oneX)
        edit.Changed(range.low, range.high);
    else
        edit.Repaint(range.low, range.high);
    return true;
}

bool MakeFocusTriplet(Score& score, EditSession& session)
{
    const int stave = session.FocusStave;
    TScoreObject* note = NotePtr(score, stave, session.FocusObject);
    if (!note)
        return false;
    // A copy, not the pointer: after packing, the slot may hold another object.
    const TScoreObject made = *note;
    {
        // The inner block ends the transaction before the search below, which must see the stave
        // as the finished edit leaves it.
        EditTransaction edit(score, session, UndoScope::Stave(stave));
        note->note.dm = TripletRatio;
        MarkTupletsAlongBeam(score.Stave(stave), session.FocusObject);
        edit.Changed(stave);
    }
    // Packing may put a new mark before the note: the focus follows it.
    const TStave& st = score.Stave(stave);
    // The loop has no break, so the last of several equal notes gets the focus; without a match
    // the index stays as it was.
    for (int i = 1; i <= ObjectCount(st); ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ == otNote && o.x == made.x && o.note.p == made.note.p && o.note.s == made.note.s && o.note.rest == made.note.rest)
            session.FocusObject = i;
    }
    return true;
}

bool MakeSelectedTriplets(Score& score, EditSession& session, int legLength)
{
    const SelectionStaves range = SelectionStaveRange(session);
    if (range.low > range.high)
        return false;
    EditTransaction edit(score, session, UndoScope::Staves(range.low, range.high));
    for (const TSelectionEntry& e : SelectedObjects(score, session))
        if (TScoreObject* note = NotePtr(score, e.stave, e.object))
            note->note.dm = TripletRatio;
    // Reads the selection, so the count may be reset only after this call.
    TupletFromSelection(score, session, 3, legLength);
    session.SelectionCount = 0;
    edit.Changed(range.low, range.high);
    return true;
}
