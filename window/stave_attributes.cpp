/*
 * Reads a stave's settings into a StaveAttributes and writes an edited set back.
 * ApplyStaveAttributes first works out how far the change reaches and saves that range, then
 * writes the fields, and only then runs the steps that depend on them: sound copying, rescaling,
 * joining, replication and pagination. Bar renumbering is left to the commit. The range reported
 * as changed follows the same wide or narrow choice as the range saved.
 */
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
void ReplicateToLaterSystems(Score& score, int n)
{
    const StaveRange own = GetStaveGroup(score, n);
    // The place counts from the system's first stave. For stave 5 in system 4..6 the place is 1
    // and the size 3, so system 7..9 is written at stave 8, and a system of two staves is passed
    // over.
    const int place = n - own.first;
    const int size = own.last - own.first + 1;
    for (int first = own.last + 1; first <= score.NStaves;) {
        const StaveRange system = GetStaveGroup(score, first);
        if (system.last - system.first + 1 == size) {
            const int target = system.first + place;
            CopyBracketFlags(score, n, target);
            score.Stave(target).showbn = score.Stave(n).showbn;
            score.Stave(target).sname = score.Stave(n).sname;
        }
        first = system.last + 1;
    }
}

} // namespace

StaveAttributes StaveAttributesOf(const Score& score, int n)
{
    const TStave& stave = score.Stave(n);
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
    // Ossia outranks the size flag, so a small ossia stave reads as 2 and not as 1.
    a.sizeItem = stave.ossia ? 2 : stave.size;
    a.transpose = stave.xpose;
    a.instrumentUp = stave.midiU;
    a.instrumentDown = stave.midiD;
    a.uniformVolume = stave.uvol;
    a.barNumbers = stave.showbn;
    return a;
}

void ApplyStaveAttributes(Score& score, EditSession& session, EditTransaction& edit, int n, const StaveAttributes& a, std::int32_t pageLength)
{
    if (n < 1 || n > score.NStaves)
        return;
    const bool pageBreakChanged = bool(score.Stave(n).pagebreak) != a.pageBreak;
    // The last stave has no next one to join, so the request is dropped there and does not count
    // as a change.
    const bool join = a.join && n < score.NStaves;
    const bool joinChanged = bool(score.Stave(n).join) != join;
    // A new system boundary numbers the bars of every later system afresh.
    const bool wide = pageBreakChanged || joinChanged || a.replicate;
    const int first = GetStaveGroup(score, n).first;
    // Reaches into the system of the next stave: with systems 1..3 and 4..6, stave 3 covers 1..6
    // and stave 2 only 1..3. The min keeps the last stave within the score.
    const int last = GetStaveGroup(score, std::min<int>(n + 1, score.NStaves)).last;
    // Must come before the first write below, or the saved state would already hold new values.
    edit.Save(wide ? UndoScope::AllStaves(score) : UndoScope::Staves(first, last));

    TStave& stave = score.Stave(n);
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
    // Cut before the comparison, so that a long name is judged in the form in which it is stored.
    // The sound is copied after the transposition and instruments are written, and before the name
    // is.
    const std::string name = a.name.substr(0, 255);
    if (name == stave.sname.str() && a.replicate)
        CopySoundToNamedStaves(score, stave, n);
    stave.sname = name;

    const int oldSize = stave.size;
    stave.size = a.sizeItem == 0 ? 0 : 1;
    stave.ossia = a.sizeItem >= 2;
    // Small and small ossia both store size 1, so switching between them moves no heights.
    if (stave.size != oldSize)
        RescaleStaveObjectsY(score, n, oldSize < stave.size);
    CopyBracketFlags(score, n, n);
    if (joinChanged)
        SetJoin(score, session, n, join);

    // Runs after the join is settled, because the systems it walks are found from the grouping as
    // it then stands.
    if (a.replicate)
        ReplicateToLaterSystems(score, n);
    if (pageBreakChanged)
        PaginateSystems(score, session, pageLength);
    // The lambda holds references, so score and session must live until the edit commits.
    edit.AtCommit([&score, &session] { RenumberAllBars(score, session, PerformanceTiming()); });
    if (wide) {
        edit.Changed(1, score.NStaves);
        edit.ChangedPage();
    } else {
        edit.Changed(first, GetStaveGroup(score, std::min<int>(n + 1, score.NStaves)).last);
    }
}
