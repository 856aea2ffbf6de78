/*
 * Keeps the list of selected objects in an editing session, tests and summarises it, and joins or
 * breaks beams between the selected notes. An entry holds only a stave and a slot number, so the
 * object is looked up on the score each time it is needed, and Count bounds the loops over the
 * entries, which start at index 1. Adding an entry sorts the list by x and drops duplicates;
 * removing the last one switches the window to emMusic. The getters reduce one attribute to a
 * single value, with a special value for a mixed selection. The beam functions write to the
 * score's notes even though they take it as const, because NotePtr hands out writable notes.
 */
#include "model/selection.h"

#include "model/block_state.h"
#include "model/frame.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/score_window.h"
#include "model/text_objects.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The first allocation adds one to this for the unused index 0, giving 501 elements and room for
// 500 entries.
constexpr std::size_t GrowBy = 500;

// Entries that are in use, clamped to the array in case a builder left the
// count beyond it.
int Count(const EditSession& session)
{
    if (session.SelectionCount <= 0 || session.Selection.empty())
        return 0;
    // Index 0 is unused, so an array of 501 elements holds at most 500 entries: a count of 600 is
    // read as 500.
    return std::min<int>(session.SelectionCount, int(session.Selection.size()) - 1);
}

TScoreObject EntryObject(const Score& score, const EditSession& session, int k)
{
    // The result is a copy, so changing it does not change the score. It is cleared first, so a k
    // outside the list gives a blank object.
    TScoreObject o;
    ClearObject(o);
    if (k >= 1 && k <= Count(session))
        GetObject(score, session.Selection[std::size_t(k)].stave, session.Selection[std::size_t(k)].object, o);
    return o;
}

// The x of an entry's object; stale entries sort as x 0.
int EntryX(const Score& score, const TSelectionEntry& e)
{
    const TScoreObject* o = ObjectPtr(score, e.stave, e.object);
    return o ? o->x : 0;
}

bool SameEntry(const TSelectionEntry& a, const TSelectionEntry& b)
{
    return a.stave == b.stave && a.object == b.object;
}

// The font of a text object (the kinds that hold text).
const TFont& FontOf(const Score& score, const TScoreObject& o)
{
    // The slot pointer is not checked for null, so o must be a text kind. CommonTextValue filters
    // by type before it calls the functions that come here.
    return score.FontTable[*TextFontSlot(o)];
}

// The first object's value when every selected object agrees, else
// `various`; `empty` for an empty selection.
template <typename Value>
int CommonValue(const Score& score, const EditSession& session, Value value, int various, int empty)
{
    const int n = Count(session);
    if (n == 0)
        return empty;
    const int first = value(EntryObject(score, session, 1));
    // One entry alone always agrees with itself. The loop stops at the first entry that differs.
    for (int k = 2; k <= n; ++k)
        if (value(EntryObject(score, session, k)) != first)
            return various;
    return first;
}

// The same over the selected texts only: 1 when all agree (value in out),
// 2 when they differ, 0 when no text is selected.
template <typename T, typename Value>
int CommonTextValue(const Score& score, const EditSession& session, T& out, Value value)
{
    std::optional<T> first;
    for (int k = 1; k <= Count(session); ++k) {
        const TScoreObject o = EntryObject(score, session, k);
        if (!IsTextPieceType(o.typ))
            continue;
        T v = value(o);
        if (!first)
            first = v;
        else if (!(v == *first))
            return 2;
    }
    if (!first)
        return 0;
    // Written only when the texts agree; on a result of 0 or 2 the caller's variable keeps its old
    // value.
    out = *first;
    return 1;
}

// Sorts the entries in use by x, or by stave and then x. Entries with equal keys keep their order,
// and neither the count nor index 0 is touched.
void StableSortEntries(const Score& score, EditSession& session, bool byStave)
{
    const int n = Count(session);
    if (n < 2)
        return;
    struct Keyed {
        TSelectionEntry entry;
        int x;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(n));
    // Each x is looked up once here, so the comparison needs no access to the score.
    for (int k = 1; k <= n; ++k)
        keyed.push_back({session.Selection[std::size_t(k)], EntryX(score, session.Selection[std::size_t(k)])});
    std::stable_sort(keyed.begin(), keyed.end(), [byStave](const Keyed& a, const Keyed& b) {
        if (byStave && a.entry.stave != b.entry.stave)
            return a.entry.stave < b.entry.stave;
        return a.x < b.x;
    });
    // keyed counts from 0 and the selection from 1, hence the shift.
    for (int k = 1; k <= n; ++k)
        session.Selection[std::size_t(k)] = keyed[std::size_t(k - 1)].entry;
}

} // namespace

// ---------------------------------------------------------------------------
// List operations

void SelectionAdd(Score& score, EditSession& session, int stave, int index)
{
    // Built on the clamped count, so a SelectionCount beyond the array is put right by the next
    // addition.
    const int count = Count(session) + 1;
    // The size must exceed count, not just equal it, because the new entry goes in at index count.
    while (session.Selection.size() <= std::size_t(count))
        session.Selection.resize(session.Selection.empty() ? GrowBy + 1 : session.Selection.size() + GrowBy);
    session.Selection[std::size_t(count)] = {std::uint16_t(stave), std::uint8_t(index)};
    session.SelectionCount = count;
    // The first object of a selection is also copied to PendingObject. This comes before the sort,
    // while the new entry is known to be at index 1.
    if (count == 1)
        session.PendingObject = EntryObject(score, session, 1);
    // The sort also drops duplicates: adding an object that is already among 3 entries makes the
    // count 4 here and 3 again afterwards.
    SortSelectionByX(score, session);
    Frame().ShowModeText();
    session.Window().ShowSelectionCount();
}

// Gives the entry's index, or 0 when it is not there, which no entry can have since they start at
// 1.
int SelectionFind(const EditSession& session, int stave, int index)
{
    const TSelectionEntry wanted{std::uint16_t(stave), std::uint8_t(index)};
    // Without the upper limit, index 256 would narrow to 0 and could match an entry for slot 0.
    if (stave < 0 || index < 0 || index > 255)
        return 0;
    for (int k = 1; k <= Count(session); ++k)
        if (SameEntry(session.Selection[std::size_t(k)], wanted))
            return k;
    return 0;
}

int SelectionFind2(const EditSession& session, int stave, int index)
{
    return SelectionFind(session, stave, index);
}

bool SelectionContains(const EditSession& session, int stave, int index)
{
    return SelectionFind(session, stave, index) > 0;
}

void SelectionRemove(EditSession& session, int k)
{
    const int n = Count(session);
    // An index of 0 does nothing, so a failed SelectionFind can be passed straight in.
    if (k <= 0 || k > n)
        return;
    // The later entries move down one place and keep their order: removing 2 of 4 moves 3 to 2 and
    // 4 to 3.
    for (int j = k; j < n; ++j)
        session.Selection[std::size_t(j)] = session.Selection[std::size_t(j + 1)];
    session.SelectionCount = n - 1;
    // Taking out the last entry ends the selection, so the mode changes instead of the count being
    // shown.
    if (n == 1)
        session.Window().SetMode(emMusic);
    else
        session.Window().ShowSelectionCount();
}

void SelectionToggle(EditSession& session, int stave, int index)
{
    // Only takes an entry out: an object that is not selected gives 0 here, and the list stays as
    // it was.
    SelectionRemove(session, SelectionFind(session, stave, index));
    Frame().ShowModeText();
}

void SortSelectionByX(const Score& score, EditSession& session)
{
    StableSortEntries(score, session, false);
    // Duplicates share their x but need not be next to each other when
    // other objects stand at that x too, so look back over the whole run of
    // equal x rather than at the one entry before.
    const int n = Count(session);
    // The list is compacted in place. kept never passes k, so no entry is overwritten before it is
    // read. With A and B both at x 10 and C at 30, the order A, B, A, C becomes A, B, C: the
    // second A is found in the run 1..2, and C starts a new run at 3.
    int kept = 0;
    int runStart = 1;
    int runX = 0;
    for (int k = 1; k <= n; ++k) {
        const TSelectionEntry e = session.Selection[std::size_t(k)];
        const int x = EntryX(score, e);
        if (kept == 0 || x != runX) {
            runStart = kept + 1;
            runX = x;
        }
        bool duplicate = false;
        for (int j = runStart; j <= kept && !duplicate; ++j)
            duplicate = SameEntry(session.Selection[std::size_t(j)], e);
        if (!duplicate)
            session.Selection[std::size_t(++kept)] = e;
    }
    session.SelectionCount = kept;
}

void SortSelectionByStaveX(const Score& score, EditSession& session)
{
    // Duplicates stay in the list here, unlike in SortSelectionByX.
    StableSortEntries(score, session, true);
}

TScoreObject GetSelectedObject(const Score& score, const EditSession& session, int k)
{
    return EntryObject(score, session, k);
}

TScoreObject GetCursorObject(const Score& score, const EditSession& session)
{
    TScoreObject o;
    ClearObject(o);
    GetObject(score, session.FocusStave, session.FocusObject, o);
    return o;
}

// Clears the selected block and its target only; the list of selected objects and the anchor stay
// as they are.
void ResetSelectionBox(EditSession& session)
{
    session.BlockTopLeft = {};
    session.BlockBottomRight = {};
    session.TargetTopLeft = {};
    session.TargetBottomRight = {};
    session.BlockFirstStave = 0;
    session.BlockLastStave = 0;
    session.TargetFirstStave = 0;
    session.TargetLastStave = 0;
}

SelectionStaves SelectionStaveRange(const EditSession& session)
{
    SelectionStaves r;
    // An empty selection skips the loop and returns the starting values of SelectionStaves, which
    // the caller has to recognise.
    for (int k = 1; k <= Count(session); ++k) {
        const int s = session.Selection[std::size_t(k)].stave;
        r.low = std::min(r.low, s);
        r.high = std::max(r.high, s);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Tests on the selection

namespace {

bool IsPlainNote(const TScoreObject& o)
{
    // A rest is an otNote with its rest field set, so the type alone does not tell the two apart.
    return o.typ == otNote && !o.note.rest;
}

// The two entries in list order with copies of their objects. The tests that use it work out left
// and right for themselves and do not rely on a sorted list.
struct TwoEntries {
    TSelectionEntry a, b;
    TScoreObject oa, ob;
};

std::optional<TwoEntries> ExactlyTwo(const Score& score, const EditSession& session)
{
    if (Count(session) != 2)
        return std::nullopt;
    return TwoEntries{session.Selection[1], session.Selection[2], EntryObject(score, session, 1), EntryObject(score, session, 2)};
}

} // namespace

bool SelectedNotesOnNeighbourStaves(const Score& score, const EditSession& session)
{
    const auto two = ExactlyTwo(score, session);
    if (!two)
        return false;
    const auto& [a, b, oa, ob] = *two;
    // A difference of 0 passes too, so both notes may be on one stave.
    if (std::abs(int(a.stave) - int(b.stave)) > 1)
        return false;
    if (!IsPlainNote(oa) || !IsPlainNote(ob) || oa.note.d != ob.note.d)
        return false;
    // Notes 19 apart are refused, 20 apart accepted.
    if (std::abs(oa.x - ob.x) < 20)
        return false;
    // A beam link must be free or already lead to the other note's slot. Only the slot number is
    // compared, not the stave.
    auto linksOnlyTo = [](const TNoteData& n, int other) {
        return (n.b_lf == 0 || n.b_lf == other) && (n.b_rt == 0 || n.b_rt == other);
    };
    return linksOnlyTo(oa.note, b.object) && linksOnlyTo(ob.note, a.object);
}

bool SelectedNotesOnSameStave(const Score& score, const EditSession& session)
{
    const auto two = ExactlyTwo(score, session);
    if (!two)
        return false;
    const auto& [a, b, oa, ob] = *two;
    if (a.stave != b.stave || !IsPlainNote(oa) || !IsPlainNote(ob))
        return false;
    if (oa.note.d < 4 || ob.note.d < 4)
        return false;
    // Order on the stave is taken from the slot numbers, not from x. For slots 5 and 9, b_rt of 5
    // and b_lf of 9 must be free; their outer links may be in use.
    const TNoteData& lower = a.object < b.object ? oa.note : ob.note;
    const TNoteData& higher = a.object < b.object ? ob.note : oa.note;
    return lower.b_rt == 0 && higher.b_lf == 0;
}

bool SelectedNotesOnAdjacentStaves(const Score& score, const EditSession& session)
{
    const auto two = ExactlyTwo(score, session);
    if (!two)
        return false;
    const auto& [a, b, oa, ob] = *two;
    if (std::abs(int(a.stave) - int(b.stave)) != 1)
        return false;
    if (!IsPlainNote(oa) || !IsPlainNote(ob) || oa.note.d < 4 || ob.note.d < 4)
        return false;
    if (!oa.note.showTail || !ob.note.showTail)
        return false;
    // A pair already beamed together is accepted at once; the join, the distance and the free
    // links matter only for a new beam.
    if (IsBeamPair(score, a.stave, a.object, b.stave, b.object))
        return true;
    // The stave with the smaller number holds the join flag for the pair. It is checked for
    // existence before Stave dereferences it.
    const int upper = std::min(a.stave, b.stave);
    if (!StaveExists(score, upper) || !score.Stave(upper).join || std::abs(oa.x - ob.x) <= 10)
        return false;
    // The x values differ by more than 10 at this point, so left and right are never in doubt.
    const TNoteData& left = oa.x < ob.x ? oa.note : ob.note;
    const TNoteData& right = oa.x < ob.x ? ob.note : oa.note;
    return left.b_rt == 0 && right.b_lf == 0;
}

bool IsBeamPair(const Score& score, int s1, int i1, int s2, int i2)
{
    const TScoreObject* n1 = NotePtr(score, s1, i1);
    const TScoreObject* n2 = NotePtr(score, s2, i2);
    if (!n1 || !n2 || n1->note.d < 4 || n2->note.d < 4)
        return false;
    const TNoteData& a = n1->note;
    const TNoteData& b = n2->note;
    // On one stave both notes must point at each other, in either direction; a link held by one
    // side only is not a pair.
    if (s1 == s2)
        return (a.b_rt == i2 && b.b_lf == i1) || (b.b_rt == i1 && a.b_lf == i2);
    // Across staves only the note on the smaller-numbered stave is read. With notes at stave 3
    // slot 7 and stave 4 slot 9, the first needs bodn with b_rt 9, or b_bdn with b_lf 9.
    if (s2 == s1 + 1)
        return (a.bodn && a.b_rt == i2) || (a.b_bdn && a.b_lf == i2);
    // The same test with the notes given in the other order, so swapping the arguments does not
    // change the answer.
    if (s1 == s2 + 1)
        return (b.bodn && b.b_rt == i1) || (b.b_bdn && b.b_lf == i1);
    return false;
}

bool SelectionIsBeamable(const Score& score, const EditSession& session)
{
    const int n = Count(session);
    if (n == 0)
        return false;
    const TScoreObject first = EntryObject(score, session, 1);
    // The first object sets the pattern: its s must be 0 or 1, and the others must match it and
    // lie on the same stave.
    if (first.typ != otNote || first.note.s > 1 || first.note.d < 4)
        return false;
    for (int k = 2; k <= n; ++k) {
        const TScoreObject o = EntryObject(score, session, k);
        if (session.Selection[std::size_t(k)].stave != session.Selection[1].stave || o.typ != otNote
            || o.note.s != first.note.s || o.note.d < 4)
            return false;
    }
    return true;
}

bool IsBeamedBackTo(const Score& score, int s1, int i1, int s2, int i2)
{
    const TScoreObject* n1 = NotePtr(score, s1, i1);
    const TScoreObject* n2 = NotePtr(score, s2, i2);
    if (!n1 || !n2 || s1 != s2)
        return false;
    if (n1->note.btrem || n2->note.btrem || n1->note.d < 4 || n2->note.d < 4)
        return false;
    // The order of the arguments matters: only the second note's left link is read, and it must
    // lead to the first.
    return n2->note.b_lf == i1;
}

bool IsFlaggedStemNote(const Score& score, int stave, int index)
{
    const TScoreObject* o = NotePtr(score, stave, index);
    return o && o->note.s <= 1 && o->note.showTail;
}

bool NotesCoincide(const TNoteData& a, const TNoteData& b)
{
    // The rest fields are compared as yes or no, so two different non-zero values count as equal.
    // Position is not compared; SelectionHasCoincidentNotes tests that first.
    return a.d == b.d && a.p == b.p && a.dots == b.dots && a.s == b.s && a.b_lf == b.b_lf
        && a.b_rt == b.b_rt && (a.rest != 0) == (b.rest != 0);
}

bool SelectionHasCoincidentNotes(const Score& score, const EditSession& session)
{
    std::vector<TScoreObject> notes;
    for (int k = 1; k <= Count(session); ++k) {
        TScoreObject o = EntryObject(score, session, k);
        if (IsPlainNote(o))
            notes.push_back(o);
    }
    // Works on copies, so the order of the selection itself does not change.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TScoreObject& a, const TScoreObject& b) { return a.x < b.x; });
    // Sorting by x lets the inner loop stop at the first note 5 or more to the right. At x 10, 13
    // and 16, the first is compared with the second only, and the second with the third.
    for (std::size_t i = 0; i < notes.size(); ++i)
        for (std::size_t j = i + 1; j < notes.size() && notes[j].x - notes[i].x < 5; ++j)
            if (NotesCoincide(notes[i].note, notes[j].note))
                return true;
    return false;
}

// ---------------------------------------------------------------------------
// Beaming the selection

void BeamSelectedNotes(const Score& score, EditSession& session)
{
    // Puts the notes in order from left to right, so that each link made below leads to the next
    // note. The sort stays even when the function then returns without beaming.
    SortSelectionByX(score, session);
    const int n = Count(session);
    if (n == 0)
        return;
    const int stave = session.Selection[1].stave;
    for (int k = 2; k <= n; ++k)
        if (session.Selection[std::size_t(k)].stave != stave)
            return;
    // A single note has no partner in the selection, so it becomes the focus object and the
    // window's ToggleBeam handles it.
    if (n == 1) {
        session.FocusStave = stave;
        session.FocusObject = session.Selection[1].object;
        session.Window().ToggleBeam();
        return;
    }
    int k = 1;
    // Entries before the first note with a flag and a stem are passed over; without such a note
    // nothing is linked.
    while (k <= n && !IsFlaggedStemNote(score, stave, session.Selection[std::size_t(k)].object))
        ++k;
    if (k > n)
        return;
    int anchor = session.Selection[std::size_t(k)].object;
    for (++k; k <= n; ++k) {
        const int index = session.Selection[std::size_t(k)].object;
        // IsFlaggedStemNote comes before the rest test because it is what ensures that NotePtr is
        // not null there.
        if (index == anchor || !IsFlaggedStemNote(score, stave, index) || NotePtr(score, stave, index)->note.rest)
            continue;
        // Each link is written on both notes, as IsBeamPair expects on one stave. For slots 4, 6
        // and 9 with 6 a rest, 4 gets b_rt 9 and 9 gets b_lf 4. The first note's left link and the
        // last note's right link are not changed.
        NotePtr(score, stave, anchor)->note.b_rt = std::uint8_t(index);
        NotePtr(score, stave, index)->note.b_lf = std::uint8_t(anchor);
        anchor = index;
    }
}

void BreakSelectedBeamsBack(const Score& score, const EditSession& session)
{
    // Only the beam to the left of each selected note is broken; a link to its right goes only
    // when the note it leads to is selected too.
    for (int k = 1; k <= Count(session); ++k) {
        const int stave = session.Selection[std::size_t(k)].stave;
        TScoreObject* o = NotePtr(score, stave, session.Selection[std::size_t(k)].object);
        if (!o || o->note.rest || o->note.b_lf == 0)
            continue;
        TNoteData& n = o->note;
        // The partner may be on a neighbouring stave: from stave 5, b_bup leads to 4 and b_bdn to
        // 6. This has to be read before the flags are cleared below.
        const int partnerStave = n.b_bup ? stave - 1 : n.b_bdn ? stave + 1 : stave;
        if (TScoreObject* p = NotePtr(score, partnerStave, n.b_lf)) {
            p->note.b_rt = 0;
            p->note.boup = 0;
            p->note.bodn = 0;
        }
        // Cleared even when no partner was found, so a link that leads nowhere is removed as well.
        n.b_lf = 0;
        n.b_bup = 0;
        n.b_bdn = 0;
    }
}

// ---------------------------------------------------------------------------
// Attribute getters

int GetSelectionGlobalFlag(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.gaset & 1); }, 2, 2);
}

int GetSelectionTextFlag(const Score& score, const EditSession& session, int bit)
{
    // The first entry must be a text, but later objects of other kinds are skipped. A text
    // followed by a note gives the text's flag; a note followed by a text gives 2.
    if (Count(session) == 0 || !IsTextPieceType(EntryObject(score, session, 1).typ) || bit < 0 || bit > 7)
        return 2;
    int value = 0;
    return CommonTextValue(score, session, value, [bit](const TScoreObject& o) { return (TextFlagsOf(o) >> bit) & 1; }) == 1
               ? value
               : 2;
}

int GetSelectionFontSize(const Score& score, const EditSession& session, int& size)
{
    // Returns whether the sizes agree (1), differ (2) or no text is selected (0); the size itself
    // comes back through the reference.
    return CommonTextValue(score, session, size, [&score](const TScoreObject& o) { return FontOf(score, o).size; });
}

int GetSelectionFontName(const Score& score, const EditSession& session, std::string& name)
{
    return CommonTextValue(score, session, name, [&score](const TScoreObject& o) { return FontOf(score, o).name; });
}

int GetSelectionFontStyle(const Score& score, const EditSession& session, std::uint8_t& style)
{
    return CommonTextValue(score, session, style, [&score](const TScoreObject& o) { return FontOf(score, o).style; });
}

int GetSelectionFontStyleBit(const Score& score, const EditSession& session, int bit)
{
    if (bit < 0 || bit > 7)
        return 2;
    int value = 0;
    // No text and differing texts both come out as 2. The first entry need not be a text here.
    return CommonTextValue(score, session, value, [&score, bit](const TScoreObject& o) { return (FontOf(score, o).style >> bit) & 1; }) == 1
               ? value
               : 2;
}

int SelectionAllRests(const Score& score, const EditSession& session)
{
    const int n = Count(session);
    if (n == 0)
        return 0;
    for (int k = 1; k <= n; ++k)
        if (!EntryObject(score, session, k).note.rest)
            return 0;
    // Returns the first object's own rest value, which is non-zero at this point but need not be
    // 1.
    return EntryObject(score, session, 1).note.rest;
}

int GetSelectionDuration(const Score& score, const EditSession& session)
{
    // Here 8 stands for both a mixed and an empty selection. Neither this getter nor the note
    // getters below test the object's type, so they are meant for selections of notes.
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.d); }, 8, 8);
}

int GetSelectionStem(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.s); }, 4, 4);
}

int GetSelectionDots(const Score& score, const EditSession& session)
{
    // Zero dots is a real answer, so a mixed or empty selection gives -1.
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.dots); }, -1, -1);
}

int GetSelectionStemLengthIncr(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.linc); }, VariousStemLengthIncr,
                       VariousStemLengthIncr);
}

int GetSelectionHeadStyle(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.head); }, 15, 15);
}

int GetSelectionNoteSize(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.nsize); }, 6, 6);
}

int GetSelectionStaccato(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.stac); }, 5, 5);
}

int GetSelectionEmphasis(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return int(o.note.emp); }, 7, 7);
}

int GetSelectionNoShorten(const Score& score, const EditSession& session)
{
    // The dialog lists "shorten" first: xautosh 0 is radio index 1.
    return CommonValue(score, session, [](const TScoreObject& o) { return o.note.xautosh == 0 ? 1 : 0; }, 2, 2);
}

int GetSelectionWhiteHead(const Score& score, const EditSession& session)
{
    return CommonValue(score, session, [](const TScoreObject& o) { return o.note.white ? 1 : 0; }, 2, 2);
}

int GetSelectionTieState(const Score& score, const EditSession& session)
{
    const int n = Count(session);
    if (n == 0)
        return 3;
    // The partner note is looked up on the entry's stave. CommonValue passes on the object alone,
    // so the loop is written out here.
    const int first = TieState(score, session.Selection[1].stave, EntryObject(score, session, 1).note);
    for (int k = 2; k <= n; ++k)
        if (TieState(score, session.Selection[std::size_t(k)].stave, EntryObject(score, session, k).note) != first)
            return 3;
    return first;
}

int GetSelectionSlurState(const Score& score, const EditSession& session)
{
    const int n = Count(session);
    if (n == 0)
        return 3;
    const int first = SlurState(score, session.Selection[1].stave, EntryObject(score, session, 1).note);
    // Notes without a slur count as state 0, so one slurred and one plain note give 3.
    for (int k = 2; k <= n; ++k)
        if (SlurState(score, session.Selection[std::size_t(k)].stave, EntryObject(score, session, k).note) != first)
            return 3;
    return first;
}

namespace {

// 1 overhand, 2 underhand when the note continues a non-rest Note whose
// pitch matches (samePitch) or differs (!samePitch); else 0.
int ContinuationState(const Score& score, int stave, const TNoteData& note, bool samePitch)
{
    if (note.t_lf == 0)
        return 0;
    const int overOrUnder = note.t_ov ? 1 : 2;
    if (note.t_lf == CrossSystemTie)
        // The partner lies in the previous system and is found there by its
        // pitch, so a link across the break is always a tie.
        return samePitch ? overOrUnder : 0;
    const TScoreObject* partner = NotePtr(score, stave, note.t_lf);
    // A missing partner or a rest gives 0 for tie and slur alike. Otherwise equal p makes a tie
    // and different p a slur, so a note never has both states.
    if (!partner || partner->note.rest || (partner->note.p == note.p) != samePitch)
        return 0;
    return overOrUnder;
}

} // namespace

int TieState(const Score& score, int stave, const TNoteData& note)
{
    return ContinuationState(score, stave, note, true);
}

int SlurState(const Score& score, int stave, const TNoteData& note)
{
    return ContinuationState(score, stave, note, false);
}

// ---------------------------------------------------------------------------
// Texts

std::string ObjectFlagsText(std::uint8_t flags)
{
    static const char* const names[6] = {", Global", ", Immobile", ", Transposable",
                                         ", Boxed", ", Even pages only", ", Odd pages only"};
    std::string text;
    // Bits 6 and 7 have no name and are ignored, so a value of 64 alone gives "(none)".
    for (int b = 0; b < 6; ++b)
        if (flags & (1u << b))
            text += names[b];
    // Each name starts with a comma and a space, and the first pair is cut off: flags 9 has bits 0
    // and 3 and gives "Global, Boxed".
    return text.empty() ? "(none)" : text.substr(2);
}

std::string UpperNoAmpersand(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Every ampersand is dropped, doubled ones too: "&Cut" becomes "CUT" and "A && B" loses
        // both.
        if (c == '&')
            continue;
        // Only a to z are raised; other bytes, such as those of accented letters, pass through
        // unchanged.
        out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return out;
}
