#include "window/stave_attributes.h"

#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "model/groups.h"
#include "model/score.h"
#include "playback/performance_timing.h"

#include <algorithm>

namespace {

// The stave at the same place of every later system with as many staves
// as the system of stave n takes its binding, bar-number flag and name.
void ReplicateToLaterSystems(int n)
{
    const StaveRange own = GetStaveGroup(TheScore, n);
    const int place = n - own.first;
    const int size = own.last - own.first + 1;
    for (int first = own.last + 1; first <= NStaves;) {
        const StaveRange system = GetStaveGroup(TheScore, first);
        if (system.last - system.first + 1 == size) {
            const int target = system.first + place;
            CopyBracketFlags(TheScore, n, target);
            Stave(target).showbn = Stave(n).showbn;
            Stave(target).sname = Stave(n).sname;
        }
        first = system.last + 1;
    }
}

} // namespace

StaveAttributes StaveAttributesOf(int n)
{
    const TStave& stave = Stave(n);
    StaveAttributes a;
    a.name = stave.sname.str();
    a.join = stave.join;
    a.brace = stave.join && stave.brace;
    a.squareBrace = stave.sqbrace;
    a.barlineThrough = stave.join && stave.bthru;
    a.bracket = stave.bracket;
    a.bracketWithNext = stave.join && stave.brackdown;
    a.pageBreak = stave.pagebreak;
    a.invisible = stave.invisible;
    a.lines = stave.lines;
    a.sizeItem = stave.ossia ? 2 : stave.size;
    a.transpose = stave.xpose;
    a.instrumentUp = stave.midiU;
    a.instrumentDown = stave.midiD;
    a.uniformVolume = stave.uvol;
    a.barNumbers = stave.showbn;
    return a;
}

void ApplyStaveAttributes(EditTransaction& edit, int n, const StaveAttributes& a, std::int32_t pageLength)
{
    if (n < 1 || n > NStaves)
        return;
    const bool pageBreakChanged = bool(Stave(n).pagebreak) != a.pageBreak;
    const bool join = a.join && n < NStaves;
    const bool joinChanged = bool(Stave(n).join) != join;
    // A new system boundary numbers the bars of every later system afresh.
    const bool wide = pageBreakChanged || joinChanged || a.replicate;
    const int first = GetStaveGroup(TheScore, n).first;
    const int last = GetStaveGroup(TheScore, std::min<int>(n + 1, NStaves)).last;
    edit.Save(wide ? UndoScope::AllStaves(TheScore) : UndoScope::Staves(first, last));

    TStave& stave = Stave(n);
    stave.brackdown = a.bracketWithNext;
    stave.bracket = a.bracket;
    stave.brace = a.brace;
    stave.sqbrace = a.brace && a.squareBrace;
    stave.bthru = a.barlineThrough;
    stave.pagebreak = a.pageBreak;
    stave.invisible = a.invisible;
    if (a.lines == 5 || a.lines == 1)
        stave.lines = std::uint8_t(a.lines);
    stave.xpose = std::int8_t(std::clamp(a.transpose, -24, 24));
    stave.midiU = std::uint8_t(std::clamp(a.instrumentUp, 0, 129));
    stave.midiD = std::uint8_t(std::clamp(a.instrumentDown, 0, 129));
    stave.uvol = a.uniformVolume;
    stave.showbn = a.barNumbers;
    const std::string name = a.name.substr(0, 255);
    if (name == stave.sname.str() && a.replicate)
        CopySoundToNamedStaves(TheScore, stave, n);
    stave.sname = name;

    const int oldSize = stave.size;
    stave.size = a.sizeItem == 0 ? 0 : 1;
    stave.ossia = a.sizeItem >= 2;
    if (stave.size != oldSize)
        RescaleStaveObjectsY(TheScore, n, oldSize < stave.size);
    CopyBracketFlags(TheScore, n, n);
    if (joinChanged)
        SetJoin(TheScore, TheSession, n, join);

    if (a.replicate)
        ReplicateToLaterSystems(n);
    if (pageBreakChanged)
        PaginateSystems(TheScore, TheSession, pageLength);
    edit.AtCommit([] { RenumberAllBars(TheScore, TheSession, PerformanceTiming()); });
    if (wide) {
        edit.Changed(1, NStaves);
        edit.ChangedPage();
    } else {
        edit.Changed(first, GetStaveGroup(TheScore, std::min<int>(n + 1, NStaves)).last);
    }
}
