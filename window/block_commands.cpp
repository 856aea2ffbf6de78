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

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr PackedRatio TripletRatio = MakeRatio(3, 2);

// The entries that still name an object in use.
std::vector<TSelectionEntry> SelectedObjects()
{
    std::vector<TSelectionEntry> entries;
    for (int k = 1; k <= SelectionCount && std::size_t(k) < Selection.size(); ++k) {
        const TSelectionEntry e = Selection[std::size_t(k)];
        if (const TScoreObject* o = ObjectPtr(TheScore, e.stave, e.object); o && o->typ != otNothing)
            entries.push_back(e);
    }
    return entries;
}

} // namespace

bool DeleteSelectedObjects()
{
    const SelectionStaves range = SelectionStaveRange(TheSession);
    if (range.low > range.high)
        return false;
    const std::vector<TSelectionEntry> entries = SelectedObjects();
    EditTransaction edit(TheScore, TheSession, UndoScope::Staves(range.low, range.high));
    for (const TSelectionEntry& e : entries)
        DeleteObject(TheScore, e.stave, e.object);
    SelectionCount = 0;
    edit.Changed(range.low, range.high);
    return true;
}

bool AlignSelection(int direction, int anchorStave, int anchorObject)
{
    const SelectionStaves range = SelectionStaveRange(TheSession);
    if (range.low > range.high)
        return false;
    if (SelectionFind(TheSession, anchorStave, anchorObject) > 0) {
        AnchorStave = std::uint16_t(anchorStave);
        AnchorObject = std::uint8_t(anchorObject);
    } else {
        AnchorStave = std::uint16_t(Selection[1].stave);
        AnchorObject = std::uint8_t(Selection[1].object);
    }
    const bool oneX = direction == 1;
    EditTransaction edit(TheScore, TheSession, UndoScope::Staves(range.low, range.high));
    if (!AlignObjectsInBox(TheScore, TheSession, oneX, false)) {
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

bool MakeFocusTriplet()
{
    TScoreObject* note = NotePtr(TheScore, FocusStave, FocusObject);
    if (!note)
        return false;
    EditTransaction edit(TheScore, TheSession, UndoScope::Stave(FocusStave));
    note->note.dm = TripletRatio;
    edit.Repaint(FocusStave);
    return true;
}

bool MakeSelectedTriplets()
{
    const SelectionStaves range = SelectionStaveRange(TheSession);
    if (range.low > range.high)
        return false;
    EditTransaction edit(TheScore, TheSession, UndoScope::Staves(range.low, range.high));
    for (const TSelectionEntry& e : SelectedObjects())
        if (TScoreObject* note = NotePtr(TheScore, e.stave, e.object))
            note->note.dm = TripletRatio;
    TupletFromSelection(TheScore, TheSession, 3);
    SelectionCount = 0;
    edit.Changed(range.low, range.high);
    return true;
}
