#include "window/neaten_commands.h"

#include "layout/justify.h"
#include "layout/neaten.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/note_columns.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/symbols.h"

#include <algorithm>

namespace {

constexpr const char* NoNotesText = "No notes to neaten on these staves!";

bool RangeHasNotes(int first, int last)
{
    for (int s = first; s <= last; ++s) {
        const TStave& st = Stave(s);
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNote || (o.typ == otSymbolRow && o.sy == SymMultiBarRest))
                return true;
        }
    }
    return false;
}

StaveRange NoStaves()
{
    StaveRange none;
    none.first = 1;
    none.last = 0;
    return none;
}

} // namespace

StaveRange NeatenRange(int extent)
{
    if (NStaves < 1 || !StaveExists(TheScore, CurStave))
        return NoStaves();
    StaveRange range;
    switch (extent) {
    case neThisSystem:
        return GetStaveGroup(TheScore, CurStave);
    case neThisPage: {
        const std::uint16_t page = Frame().CurrentPage();
        range.first = firststaveonpage(TheScore, page);
        range.last = laststaveonpage(TheScore, page);
        return range.first >= 1 && range.first <= range.last ? range : NoStaves();
    }
    case neAllButLast: {
        const StaveRange lastSystem = GetStaveGroup(TheScore, NStaves);
        range.first = 1;
        range.last = std::uint16_t(lastSystem.first - 1);
        return range.last >= 1 ? range : NoStaves();
    }
    default:
        range.first = 1;
        range.last = NStaves;
        return range;
    }
}

bool NeatenRangeHasNotes(int extent)
{
    const StaveRange range = NeatenRange(extent);
    return range.first <= range.last && RangeHasNotes(range.first, range.last);
}

bool NeatenNotes(const XToTimeQuery& times, int extent, bool justifyFirst, double ratio, NeatenStepDisplay* steps)
{
    const StaveRange range = NeatenRange(extent);
    if (!NeatenRangeHasNotes(extent)) {
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", NoNotesText);
        return false;
    }
    EditTransaction edit(TheScore, TheSession, UndoScope::Staves(range.first, range.last));
    for (int s = range.first; s <= range.last; ++s) {
        if (!IsSystemTop(TheScore, s))
            continue;
        if (justifyFirst)
            Justify(TheScore, edit, s, 0, false);
        NeatenSystem(TheScore, TheSession, times, s, ScoreSettings.proximity, ratio, steps);
    }
    edit.Changed(range.first, range.last);
    if (extent != neThisSystem)
        edit.ChangedPage();
    return true;
}

int AlignNotes(int extent, int proximity, bool grace, bool average)
{
    if (!StaveExists(TheScore, CurStave))
        return 0;
    if (extent == aeThisStave) {
        EditTransaction edit(TheScore, TheSession, UndoScope::Stave(CurStave));
        const int moved = AlignNoteColumns(TheScore, TheSession, CurStave, CurStave, proximity, average, grace, false);
        edit.Changed(CurStave);
        return moved;
    }
    const StaveRange range = extent == aeThisSystem ? GetStaveGroup(TheScore, CurStave) : NeatenRange(neWholeScore);
    EditTransaction edit(TheScore, TheSession, UndoScope::Staves(range.first, range.last));
    int moved = 0;
    for (int s = range.first; s <= range.last; ++s)
        if (IsSystemTop(TheScore, s))
            moved += AlignNoteColumnsInSystem(TheScore, TheSession, s, proximity, average, grace, false);
    edit.Changed(range.first, range.last);
    if (extent == aeWholeScore)
        edit.ChangedPage();
    return moved;
}
