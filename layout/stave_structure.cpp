/*
 * Inserts, deletes, joins, braces, resizes and copies staves while keeping systems, bar lines and
 * pages in step. Inserting staves, and copying or deleting a system, follow one path: check, save
 * the undo record, stack the staves in one column, shift the stave slots, and cut the column into
 * pages again with Repaginate. A system is a run of staves chained by join, and its bar lines
 * stand on its first stave, so a change of first stave has to hand them on. Staves count from 1,
 * and entry 0 of the columns and page lists is a filler. Edits to a join, brace or size save only
 * the staves around them and do not repaginate.
 */
#include "layout/stave_structure.h"

#include "layout/pagination.h"
#include "layout/stave_starts.h"
#include "model/beam_links.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/stave_moves.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/text_utils.h"
#include "model/undo_ring.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int MsgBindLastStave = 915;
constexpr int MsgNoStaveToBind = 916;
constexpr int MsgOnlyStave = 966;
constexpr int MsgTopStaveTooFull = 977;
constexpr int MsgNoStavesLeft = 980;
constexpr int MsgInsertInSystem = 1104;

// The start of a line spaced as usual (not tight, not broad).
constexpr int StandardSpacing = 1;

// Cuts every beam that joins a note of stave `upper` to one of the stave
// below it.
void CutBeamsToStaveBelow(Score& score, int upper)
{
    if (upper < 1 || upper >= score.NStaves)
        return;
    TStave& stave = score.Stave(upper);
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& object = stave.objects[i];
        if (object.typ != otNote || object.note.rest)
            continue;
        if (object.note.bodn)
            CutBeamOn(score, upper, i);
        if (object.note.b_bdn)
            CutBeamBack(score, upper, i);
    }
}

// The distance to leave between a stave inserted after stave `after` and
// the one before it, in the stacked column.
std::int32_t InsertionGap(const std::vector<StaveColumnEntry>& stacked, int after)
{
    // With staves at 100, 220 and 400 the gap is 100 for after 0, 120 for after 1, and 180 for
    // after 2 or 3.
    const int count = int(stacked.size()) - 1;
    if (after == 0)
        return stacked[1].sy;
    if (after < count)
        return stacked[after + 1].sy - stacked[after].sy;
    // Below the last stave: the distance the last two staves keep, or the
    // stave's own height when it is the only one, so that the new stave
    // never lies over it.
    if (after > 1)
        return stacked[after].sy - stacked[after - 1].sy;
    const StaveColumnEntry& only = stacked[after];
    return std::max<std::int32_t>(only.maxy - only.miny, 2 * (2 * StaveGapTable[0] + StaveMarginTable[0]));
}

// The extents an empty normal stave takes, above and below its centre.
std::pair<std::int32_t, std::int32_t> EmptyStaveReach(const Score& score)
{
    auto empty = std::make_unique<TStave>();
    InitStave(*empty);
    empty->lines = 5;
    RecalcStaveExtents(score, *empty);
    return {empty->sy - empty->miny, empty->maxy - empty->sy};
}

// What the column of staves looks like for pagination after an insertion
// of one stave after `after`, as InsertOne makes it. oldPage follows the
// entries (0 for the new stave).
void InsertIntoColumn(std::vector<StaveColumnEntry>& column, std::vector<std::uint16_t>& oldPage, int after,
                      bool copyFromNext, std::int32_t gap, std::pair<std::int32_t, std::int32_t> reach)
{
    // Works on the plan and not on the score, so that the undo record can be chosen before
    // anything changes. The column must be stacked already, because gap is a distance within one
    // column.
    for (std::size_t n = std::size_t(after) + 1; n < column.size(); ++n) {
        column[n].sy += gap;
        column[n].miny += gap;
        column[n].maxy += gap;
    }
    StaveColumnEntry fresh;
    if (after == 0) {
        fresh.sy = gap;
    } else {
        // The new stave takes the join of the stave above when that one is joined, else that of
        // the stave below if copyFromNext asks for it and there is one. This has to match the
        // choice in InsertOne, or the predicted pages would differ from the real ones.
        const bool fromNext = copyFromNext && std::size_t(after) + 1 < column.size() && !column[std::size_t(after)].join;
        fresh.join = column[std::size_t(fromNext ? after + 1 : after)].join;
        fresh.sy = column[std::size_t(after)].sy + gap;
    }
    fresh.miny = fresh.sy - reach.first;
    fresh.maxy = fresh.sy + reach.second;
    fresh.pagen = 1;
    column.insert(column.begin() + after + 1, fresh);
    oldPage.insert(oldPage.begin() + after + 1, 0);
}

// True when paginating the column would put a stave that has a page now
// (oldPage not 0) on another page. Then the staves below a change do not
// move back together: its undo record must hold each of them.
bool PagesWouldChange(const std::vector<StaveColumnEntry>& column, const std::vector<std::uint16_t>& oldPage, int pageLength)
{
    const PagePlan plan = PlanPages(column, pageLength);
    for (std::size_t n = 1; n < column.size(); ++n)
        if (oldPage[n] != 0 && plan.page[n] != oldPage[n])
            return true;
    return false;
}

// The caller makes sure that NStaves is below MaxStaves and that all staves lie stacked on one
// page.
void InsertOne(Score& score, int after, bool copyFromNext, std::int32_t gap)
{
    ++score.NStaves;
    score.Staves[score.NStaves] = std::make_unique<TStave>();
    // Only the owning pointers turn, not the records. With 5 staves and after 2, the new one is
    // made in slot 6 and goes to 3, while 3 to 5 become 4 to 6, so a stave number taken earlier
    // may now mean another stave.
    std::rotate(score.Staves + after + 1, score.Staves + score.NStaves, score.Staves + score.NStaves + 1);
    TStave& fresh = score.Stave(after + 1);
    InitStave(fresh);
    for (int n = after + 2; n <= score.NStaves; ++n)
        MoveStaveBy(score, n, gap);

    if (after == 0) {
        const TStave& below = score.Stave(2);
        fresh.minx = below.minx;
        fresh.maxx = below.maxx;
        fresh.sy = gap;
        const std::int32_t reach = 2 * StaveGapTable[0] + StaveMarginTable[0];
        fresh.miny = gap - reach;
        fresh.maxy = gap + reach;
    } else {
        // After the rotation the next stave has the number after + 2. Margins and bracket come
        // from source, the flags that bind downwards from binding.
        const TStave& source = score.Stave(copyFromNext && after + 2 <= score.NStaves ? after + 2 : after);
        // Between two staves of one system the new stave binds to the next
        // as the stave above it did (also above the system's last stave).
        const TStave& binding = score.Stave(after).join ? score.Stave(after) : source;
        fresh.join = binding.join;
        fresh.brackdown = binding.brackdown;
        fresh.bracket = source.bracket;
        fresh.bthru = binding.bthru;
        fresh.minx = source.minx;
        fresh.maxx = source.maxx;
        const TStave& above = score.Stave(after);
        fresh.sy = above.sy + gap;
        fresh.miny = above.miny + gap;
        fresh.maxy = above.maxy + gap;
    }
    fresh.pagen = 1;
    fresh.lines = 5;
    fresh.size = 0;
}

// Comes last, once the staves have their final order and spacing: it replaces the single stacked
// page with pages of the height the window gives.
void Repaginate(Score& score, EditSession& session)
{
    PaginateSystems(score, session, session.Window().PageImageHeight());
}

// The join of stave n changes to `joined`, with the bar-line moves that keep
// each system's bar lines on its first stave. The caller saved the system
// from its first stave to n + 1.

bool LastStaveOfItsPage(const Score& score, int n)
{
    return n >= score.NStaves || score.Stave(n + 1).pagen != score.Stave(n).pagen;
}

} // namespace

void SetJoin(Score& score, const EditSession& session, int n, bool joined)
{
    // Stave n + 1 must exist. first depends on the joins above n, so it is the same before and
    // after the change.
    const int first = GetStaveGroup(score, n).first;
    if (joined) {
        score.Stave(n).join = 1;
        // Until now the lower stave was the top of its own system. Its bar lines are copied up
        // before they are deleted there; the other way round they would be lost. On a split the
        // new lower system gets a copy and the upper one keeps its set.
        CopyBarlinesBetween(score, n + 1, first, false);
        DeleteBarlines(score, session, n + 1);
    } else {
        score.Stave(n).join = 0;
        CopyBarlinesBetween(score, first, n + 1, false);
    }
}

bool InsertStaves(Score& score, EditSession& session, EditTransaction& edit, int after, bool copyFromNext, bool saveUndo, int count)
{
    // The checks and the question all come before anything is saved or changed, so a refusal
    // leaves the score as it was.
    if (after < 0 || after > score.NStaves || count < 1)
        return false;
    if (score.NStaves + count > MaxStaves) {
        ErrorBox(LoadStr(MsgNoStavesLeft));
        return false;
    }
    if (after >= 1 && after < score.NStaves && score.Stave(after).join
        && ShowWarningOnce(MsgInsertInSystem, WarnEveryone, true) != mrOK)
        return false;
    return InsertStavesUnasked(score, session, edit, after, copyFromNext, saveUndo, count);
}

bool InsertStavesUnasked(Score& score, EditSession& session, EditTransaction& edit, int after, bool copyFromNext, bool saveUndo, int count)
{
    if (after < 0 || after > score.NStaves || count < 1 || score.NStaves + count > MaxStaves)
        return false;

    // now keeps the pages as they are, column holds the same staves stacked. The gap is measured
    // once, before a stave is added, and serves for all count staves.
    const std::vector<StaveColumnEntry> now = StaveColumn(score);
    std::vector<StaveColumnEntry> column = StackedColumn(now);
    const std::int32_t gap = InsertionGap(column, after);
    if (saveUndo && !LiesAsPaginated(score, session.Window().PageImageHeight())) {
        // The pages are cut below anew: every stave comes back as it lay.
        edit.Save(UndoScope::WholeScore(score));
    } else if (saveUndo) {
        std::vector<std::uint16_t> oldPage(column.size());
        for (std::size_t n = 1; n < now.size(); ++n)
            oldPage[n] = now[n].pagen;
        const auto reach = EmptyStaveReach(score);
        for (int k = 0; k < count; ++k)
            InsertIntoColumn(column, oldPage, after + k, copyFromNext, gap, reach);
        edit.Save(UndoScope::Insert(after, count, PagesWouldChange(column, oldPage, session.Window().PageImageHeight())));
    }
    edit.ChangedPage();
    // The stave after the gap opens its system unless the staves meet inside one.
    const bool belowOpensSystem = after == 0 || !score.Stave(after).join;
    // Cut while the two staves are still neighbours; once a new stave lies between them, after + 1
    // is no longer the stave the beams go to.
    if (after >= 1 && score.Stave(after).join)
        CutBeamsToStaveBelow(score, after);
    StackStavesOnOnePage(score);
    for (int k = 0; k < count; ++k)
        InsertOne(score, after + k, copyFromNext, gap);
    // A new stave bound to it opens that system now: the system's bar lines
    // go over to its new first stave here, within the insertion, and not at
    // whatever packs the old first stave next.
    const int below = after + count + 1;
    if (belowOpensSystem && below <= score.NStaves) {
        // With after 2 and count 1 the old stave 3 is now 4. If the new stave 3 is joined to it,
        // first is less than 4 and the bar lines move there; otherwise first equals below and
        // there is nothing to move.
        const int first = GetStaveGroup(score, below).first;
        if (first < below)
            MergeBarlinesIntoStave(score, session, first, below);
    }
    Repaginate(score, session);
    return true;
}

bool DeleteCurrentStaveRecord(Score& score, EditSession& session, EditTransaction& edit)
{
    const int cur = session.CurStave;
    if (cur < 1 || cur > score.NStaves)
        return false;
    if (score.NStaves <= 1) {
        ErrorBox(LoadStr(MsgOnlyStave));
        return false;
    }
    const StaveRange system = GetStaveGroup(score, cur);
    std::vector<StaveColumnEntry> column = StaveColumn(score);
    std::vector<std::uint16_t> oldPage(column.size());
    for (std::size_t n = 1; n < column.size(); ++n)
        oldPage[n] = column[n].pagen;
    // The column is changed the way the deletion will leave the score: when a bottom stave goes,
    // its system ends at the stave above.
    if (cur == system.last && system.first < cur)
        column[std::size_t(cur - 1)].join = false;
    // Index n means stave n in both lists, so both lose the same entry.
    column.erase(column.begin() + cur);
    oldPage.erase(oldPage.begin() + cur);
    // Pages left uncut are cut below anew: every stave comes back as it lay.
    if (!LiesAsPaginated(score, session.Window().PageImageHeight()))
        edit.Save(UndoScope::WholeScore(score));
    else
        edit.Save(UndoScope::Delete(cur, PagesWouldChange(column, oldPage, session.Window().PageImageHeight())));
    edit.ChangedPage();

    TStave& gone = score.Stave(cur);
    for (int i = 1; i <= gone.nobj && i <= MaxObjects; ++i)
        if (gone.objects[i].typ == otNote && !gone.objects[i].note.rest)
            UnlinkNotePartners(score, cur, i);

    bool barlinesHanded = false;
    // The system's bar lines stand on the stave being deleted, so they go to the next one first.
    // When that fails the user is warned and the deletion still goes on.
    if (cur == system.first && system.last > cur) {
        if (!HandSystemBarlinesOver(score, cur, cur + 1))
            WarningBoxRes2(MsgTopStaveTooFull, 0);
        barlinesHanded = true;
    }
    // The bottom stave goes, so the stave above now ends the system and must not stay bound to the
    // stave that moves up below it.
    if (cur == system.last && system.first < cur) {
        TStave& above = score.Stave(cur - 1);
        above.brackdown = 0;
        above.bthru = 0;
        above.brace = 0;
        above.join = 0;
    } else if (cur > system.first && gone.join) {
        // An inner stave goes and its neighbours meet. The one above takes the next one's bracket
        // value if its own brackdown is set, and the next one's brace value if the deleted stave
        // had a brace.
        TStave& above = score.Stave(cur - 1);
        const TStave& next = score.Stave(cur + 1);
        if (above.brackdown)
            above.bracket = next.bracket;
        if (gone.brace)
            above.brace = next.brace;
    }

    // The record leaves its slot first and is freed after the others have closed up; the old last
    // slot ends up empty.
    std::unique_ptr<TStave> freed = std::move(score.Staves[cur]);
    std::move(score.Staves + cur + 1, score.Staves + score.NStaves + 1, score.Staves + cur);
    --score.NStaves;
    freed.reset();
    // The stave that received the bar lines was cur + 1 and has moved to cur.
    if (barlinesHanded)
        PackStave(score, session, cur, true);
    if (session.CurStave > score.NStaves)
        session.CurStave = score.NStaves;
    Repaginate(score, session);
    return true;
}

bool ToggleJoinToNext(Score& score, EditSession& session, EditTransaction& edit)
{
    const int cur = session.CurStave;
    if (cur < 1 || cur > score.NStaves)
        return false;
    if (cur == score.NStaves) {
        ErrorBox2(LoadStr(MsgBindLastStave), LoadStr(MsgNoStaveToBind));
        return false;
    }
    const int first = GetStaveGroup(score, cur).first;
    // SetJoin changes bar lines on the system's first stave and on cur + 1, so the saved range has
    // to span both.
    edit.Save(UndoScope::Staves(first, cur + 1));
    SetJoin(score, session, cur, !score.Stave(cur).join);
    edit.Changed(first, cur + 1);
    // The end of the lower system is the same before and after the change, so this covers both
    // halves of a split as well as a newly joined system.
    edit.Repaint(first, GetStaveGroup(score, cur + 1).last);
    return true;
}

bool JoinToStaveBelow(Score& score, EditSession& session, EditTransaction& edit)
{
    const int cur = session.CurStave;
    if (cur < 1 || cur > score.NStaves || LastStaveOfItsPage(score, cur) || score.Stave(cur).join)
        return false;
    const int first = GetStaveGroup(score, cur).first;
    const int last = GetStaveGroup(score, cur + 1).last;
    edit.Save(UndoScope::Staves(first, cur + 1));
    SetJoin(score, session, cur, true);
    edit.Changed(first, cur + 1);
    edit.Repaint(first, last);
    return true;
}

bool SeparateFromStaveBelow(Score& score, EditSession& session, EditTransaction& edit)
{
    const int cur = session.CurStave;
    if (cur < 1 || cur > score.NStaves)
        return false;
    const StaveRange system = GetStaveGroup(score, cur);
    const int last = std::min<int>(cur + 2, score.NStaves);
    edit.Save(UndoScope::Staves(system.first, last));
    TStave& stave = score.Stave(cur);
    if (!IsPageTop(score, cur) && !score.Stave(cur - 1).bracket)
        stave.bracket = 0;
    if (stave.join && cur < score.NStaves)
        SetJoin(score, session, cur, false);
    stave.join = 0;
    stave.brackdown = 0;
    stave.brace = 0;
    // LastStaveOfItsPage also guards the reads: it is true when cur is the last stave or the one
    // before it, and then no number past the end is used.
    if (!LastStaveOfItsPage(score, cur + 1) && !score.Stave(cur + 2).brace)
        score.Stave(cur + 1).brace = 0;
    edit.Changed(system.first, last);
    edit.Repaint(system.first, system.last);
    return true;
}

bool BraceWithStaveBelow(Score& score, EditSession& session, EditTransaction& edit, bool brace)
{
    const int cur = session.CurStave;
    if (cur < 1 || cur > score.NStaves)
        return false;
    TStave& stave = score.Stave(cur);
    // A brace needs a stave joined below. A stave already in the wanted state is left alone, so no
    // undo record arises without a change.
    if (!stave.join || bool(stave.brace) == brace)
        return false;
    edit.Save(UndoScope::Stave(cur));
    stave.brace = brace ? 1 : 0;
    const StaveRange system = GetStaveGroup(score, cur);
    edit.Repaint(system.first, system.last);
    return true;
}

bool ToggleStaveSize(Score& score, EditSession& session, EditTransaction& edit)
{
    const int cur = session.CurStave;
    if (cur < 1 || cur > score.NStaves)
        return false;
    edit.Save(UndoScope::Stave(cur));
    TStave& stave = score.Stave(cur);
    // small is the new state: size 0 becomes 1, any other size goes back to 0. It is also the
    // result, so false means either normal size again or no valid current stave. The size is set
    // before RescaleStaveObjectsY, which looks up the gap by it.
    const bool small = stave.size == 0;
    stave.size = small ? 1 : 0;
    RescaleStaveObjectsY(score, cur, small);
    edit.Changed(cur);
    const StaveRange system = GetStaveGroup(score, cur);
    edit.Repaint(system.first, system.last);
    return small;
}

void RescaleStaveObjectsY(Score& score, int n, bool becomesSmall)
{
    TStave& stave = score.Stave(n);
    const int gap = StaveGapTable[std::min<int>(stave.size, 2)];
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        TScoreObject& object = stave.objects[i];
        // Each object kind brings its own function for this; objects of a kind without one are
        // left as they are.
        if (const auto follow = ObjectKind(object.typ).followStaveSize)
            follow(object, stave.sy, gap, becomesSmall);
    }
    ClearNoteValidated(score, n);
}

void CopyBracketFlags(Score& score, int from, int to)
{
    const TStave& source = score.Stave(from);
    TStave& target = score.Stave(to);
    target.brackdown = source.brackdown;
    target.bracket = source.bracket;
    target.bthru = source.bthru;
    target.brace = source.brace;
    target.sqbrace = source.sqbrace;
    // A bracket that runs down carries its value along while brackdown is set and the next stave's
    // value differs. With bracket 1 on stave 2, bracket 0 on 3 and 4, and brackdown on 2 and 3,
    // staves 3 and 4 both get 1. The walk ends at the first stave that has the value already.
    if (target.brackdown)
        for (int n = to; n < score.NStaves && score.Stave(n).brackdown && score.Stave(n).bracket != score.Stave(n + 1).bracket; ++n)
            score.Stave(n + 1).bracket = score.Stave(n).bracket;
    // A bracket does not run down from above into a stave that has none.
    if (to > 1 && score.Stave(to - 1).brackdown && !target.bracket)
        score.Stave(to - 1).brackdown = 0;
}

void CopySoundToNamedStaves(Score& score, const TStave& named, int from)
{
    const std::string wanted = UpperTrim(named.sname.str());
    const TStave& source = score.Stave(from);
    for (int n = from; n <= score.NStaves; ++n) {
        TStave& stave = score.Stave(n);
        if (UpperTrim(stave.sname.str()) != wanted)
            continue;
        stave.midiU = source.midiU;
        stave.midiD = source.midiD;
        stave.xpose = source.xpose;
    }
}

bool StaveHasObjectType(const Score& score, int n, int type)
{
    const TStave& stave = score.Stave(n);
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i)
        if (stave.objects[i].typ == type)
            return true;
    return false;
}

bool DuplicateSystem(Score& score, EditSession& session, EditTransaction& edit, int a, int b, bool above)
{
    // a is any stave of the system to copy, and b is the stave the copy follows, 0 for the top of
    // the score. above says that the copy lies before its source and has to agree with b.
    if (a < 1 || a > score.NStaves || b < 0 || b > score.NStaves)
        return false;
    StaveRange system = GetStaveGroup(score, a);
    const int n = system.last - system.first + 1;
    if (score.NStaves + n > MaxStaves) {
        ErrorBox(LoadStr(MsgNoStavesLeft));
        return false;
    }
    const std::int16_t minx = score.Stave(a).minx;
    const std::int16_t maxx = score.Stave(a).maxx;
    // The copy may move any system to another page.
    edit.Save(UndoScope::WholeScore(score));
    edit.ChangedPage();
    StackStavesOnOnePage(score);
    for (int k = 0; k < n; ++k)
        InsertOne(score, b + k, false, InsertionGap(StaveColumn(score), b + k));
    if (above) {
        // The insertion pushed the source down: staves 3 and 4 copied after stave 2 stand at 5 and
        // 6 afterwards.
        system.first = std::uint16_t(system.first + n);
        system.last = std::uint16_t(system.last + n);
    }

    for (int k = 1; k <= n; ++k) {
        const TStave& source = score.Stave(system.first + k - 1);
        TStave& copy = score.Stave(b + k);
        // Only settings are copied here, not the objects. The copy's last stave stays unjoined,
        // whatever InsertOne gave it, so that the copy does not run into the stave below.
        const bool inside = k < n;
        copy.join = inside ? 1 : 0;
        copy.brackdown = inside ? source.brackdown : 0;
        copy.bthru = inside ? source.bthru : 0;
        copy.brace = inside ? source.brace : 0;
        copy.bracket = source.bracket;
        copy.sname = source.sname;
        copy.xpose = source.xpose;
        copy.midiU = source.midiU;
        copy.midiD = source.midiD;
        copy.size = source.size;
        copy.pagebreak = 0;
        copy.minx = minx;
        copy.maxx = maxx;
    }
    // The copy keeps the distances of its system; the staves after it close
    // up by what its inner staves moved.
    const int nf = b + 1;
    const int nl = b + n;
    std::int32_t moved = 0;
    for (int k = 2; k <= n; ++k) {
        // dy is the wanted place less the present one. With source staves at 100 and 220 and the
        // copy starting at 500, its second stave belongs at 620; lying at 600, it moves by 20.
        const std::int32_t dy =
            score.Stave(nf).sy + (score.Stave(system.first + k - 1).sy - score.Stave(system.first).sy) - score.Stave(nf + k - 1).sy;
        MoveStaveBy(score, nf + k - 1, dy);
        if (k < n)
            moved += dy;
    }
    for (int s = nl + 1; s <= score.NStaves; ++s)
        MoveStaveBy(score, s, moved);
    // Each new stave starts with the last clef and the key in force on its
    // stave of the system before it.
    if (nf > 1) {
        const StaveRange before = GetStaveGroup(score, nf - 1);
        // Staves are paired by their place in the system, so a copy with more staves than the
        // system before it leaves the extra ones without a start. The 0 passed as time signature
        // has a lower number of 0, so none is written.
        for (int k = 1; k <= n && before.first + k - 1 <= before.last; ++k) {
            const int from = before.first + k - 1;
            int musicStart = 0;
            AddStaveStart(score.Stave(nf + k - 1), GetStaveLastClef(score, from), StaveKeySig(score, from), 0, StandardSpacing,
                          musicStart);
        }
    }
    Repaginate(score, session);
    return true;
}

bool DeleteSystem(Score& score, EditSession& session, EditTransaction& edit, int s)
{
    if (s < 1 || s > score.NStaves)
        return false;
    const StaveRange system = GetStaveGroup(score, s);
    const int n = system.last - system.first + 1;
    // The stave to select, in the numbers that hold after the deletion: the one that moves into
    // the gap, or the one above when the last system goes. For a score of a single system this
    // gives 0 and the call is refused.
    const int current = system.last == score.NStaves ? system.first - 1 : system.first;
    if (current < 1 || current > score.NStaves || n >= score.NStaves)
        return false;
    // The staves after it move up and may change page.
    edit.Save(UndoScope::WholeScore(score));
    edit.ChangedPage();
    StackStavesOnOnePage(score);
    // Taken before the records are freed. With the system's top at 300 and the next stave at 600,
    // dy is -300, so the next system starts where the deleted one did.
    const std::int32_t dy = system.last < score.NStaves ? score.Stave(system.first).sy - score.Stave(system.last + 1).sy : 0;
    for (int r = system.first; r <= system.last; ++r)
        score.Staves[r].reset();
    std::move(score.Staves + system.last + 1, score.Staves + score.NStaves + 1, score.Staves + system.first);
    score.NStaves = std::uint16_t(score.NStaves - n);
    for (int r = system.first; r <= score.NStaves; ++r)
        MoveStaveBy(score, r, dy);
    session.CurStave = std::uint16_t(current);
    Repaginate(score, session);
    return true;
}
