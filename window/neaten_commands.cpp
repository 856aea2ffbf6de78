/*
 * Turns an extent into a range of staves and runs the neatening or alignment engines over it.
 * NeatenRange does the translation from the session's current stave and page, and an empty range
 * means there is nothing to do. Both commands open one EditTransaction over the whole range before
 * they change anything, then call the engine once for each system, at its top stave.
 */
#include "window/neaten_commands.h"

#include "layout/justify.h"
#include "layout/neaten.h"
#include "model/edit_transaction.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/note_columns.h"
#include "model/object_access.h"
#include "model/score.h"
#include "model/symbols.h"

#include <algorithm>

namespace {

constexpr const char* NoNotesText = "No notes to neaten on these staves!";

bool RangeHasNotes(const Score& score, int first, int last)
{
    for (int s = first; s <= last; ++s) {
        const TStave& st = score.Stave(s);
        // The count is capped at MaxObjects so that the scan stays within the objects a stave can
        // hold.
        for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otNote || IsMultiBarRest(o))
                return true;
        }
    }
    return false;
}

// With first 1 and last 0, loops from first to last do not run and the test first <= last fails.
StaveRange NoStaves()
{
    StaveRange none;
    none.first = 1;
    none.last = 0;
    return none;
}

} // namespace

int WholeScoreNeatenExtent(const Score& score)
{
    // The system of the last stave begins at stave 1 only when it is the sole system.
    const bool oneSystem = score.NStaves >= 1 && GetStaveGroup(score, score.NStaves).first <= 1;
    return oneSystem ? neWholeScore : neAllButLast;
}

StaveRange NeatenRange(Score& score, const EditSession& session, int extent)
{
    // The current stave must exist for every extent, the whole score included.
    if (score.NStaves < 1 || !StaveExists(score, session.CurStave))
        return NoStaves();
    StaveRange range;
    switch (extent) {
    case neThisSystem:
        return GetStaveGroup(score, session.CurStave);
    case neThisPage: {
        const std::uint16_t page = session.CurrentPage();
        range.first = firststaveonpage(score, page);
        range.last = laststaveonpage(score, page);
        return range.first >= 1 && range.first <= range.last ? range : NoStaves();
    }
    case neAllButLast: {
        const StaveRange lastSystem = GetStaveGroup(score, score.NStaves);
        range.first = 1;
        // If the last system is staves 5 to 6, the range is 1 to 4. In a score of one system it
        // would end at 0, which gives no staves.
        range.last = std::uint16_t(lastSystem.first - 1);
        return range.last >= 1 ? range : NoStaves();
    }
    // Any extent other than the three above covers the whole score.
    default:
        range.first = 1;
        range.last = score.NStaves;
        return range;
    }
}

bool NeatenRangeHasNotes(Score& score, const EditSession& session, int extent)
{
    const StaveRange range = NeatenRange(score, session, extent);
    return range.first <= range.last && RangeHasNotes(score, range.first, range.last);
}

bool NeatenNotes(Score& score, EditSession& session, const XToTimeQuery& times, int extent, bool justifyFirst, double ratio, NeatenStepDisplay* steps)
{
    const StaveRange range = NeatenRange(score, session, extent);
    // Tested before the transaction opens, so a refusal records no edit. Without message boxes it
    // is silent and just returns false.
    if (!NeatenRangeHasNotes(score, session, extent)) {
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", NoNotesText);
        return false;
    }
    EditTransaction edit(score, session, UndoScope::Staves(range.first, range.last));
    for (int s = range.first; s <= range.last; ++s) {
        // The engines take a whole system from its top stave; calling them for the other staves
        // too would repeat the work.
        if (!IsSystemTop(score, s))
            continue;
        // The range is saved for undo above: the neatening is one step.
        if (justifyFirst)
            Justify(score, edit, s, 0, false, false);
        NeatenSystem(score, session, times, s, score.ScoreSettings.proximity, ratio, steps);
    }
    edit.Changed(range.first, range.last);
    // Beyond the current system the page as a whole is reported as changed, not just the range.
    if (extent != neThisSystem)
        edit.ChangedPage();
    return true;
}

int AlignNotes(Score& score, EditSession& session, int extent, int proximity, bool grace, bool average)
{
    if (!StaveExists(score, session.CurStave))
        return 0;
    if (extent == aeThisStave) {
        EditTransaction edit(score, session, UndoScope::Stave(session.CurStave));
        // The same stave is passed as first and last, so notes on the system's other staves play
        // no part.
        const int moved = AlignNoteColumns(score, session, session.CurStave, session.CurStave, proximity, average, grace, false);
        edit.Changed(session.CurStave);
        return moved;
    }
    // NeatenRange is borrowed for the whole score and gives 1 to NStaves here, as the current
    // stave is known to exist.
    const StaveRange range = extent == aeThisSystem ? GetStaveGroup(score, session.CurStave) : NeatenRange(score, session, neWholeScore);
    EditTransaction edit(score, session, UndoScope::Staves(range.first, range.last));
    int moved = 0;
    for (int s = range.first; s <= range.last; ++s)
        if (IsSystemTop(score, s))
            moved += AlignNoteColumnsInSystem(score, session, s, proximity, average, grace, false);
    edit.Changed(range.first, range.last);
    if (extent == aeWholeScore)
        edit.ChangedPage();
    return moved;
}
