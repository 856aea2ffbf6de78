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

constexpr std::size_t GrowBy = 500;

// Entries that are in use, clamped to the array in case a builder left the
// count beyond it.
int Count()
{
    if (SelectionCount <= 0 || Selection.empty())
        return 0;
    return std::min<int>(SelectionCount, int(Selection.size()) - 1);
}

TScoreObject EntryObject(int k)
{
    TScoreObject o;
    ClearObject(o);
    if (k >= 1 && k <= Count())
        GetObject(Selection[std::size_t(k)].stave, Selection[std::size_t(k)].object, o);
    return o;
}

// The x of an entry's object; stale entries sort as x 0.
int EntryX(const TSelectionEntry& e)
{
    const TScoreObject* o = ObjectPtr(e.stave, e.object);
    return o ? o->x : 0;
}

bool SameEntry(const TSelectionEntry& a, const TSelectionEntry& b)
{
    return a.stave == b.stave && a.object == b.object;
}

// The font of a text object (the kinds that hold text).
const TFont& FontOf(const TScoreObject& o)
{
    return FontTable[*TextFontSlot(o)];
}

// The first object's value when every selected object agrees, else
// `various`; `empty` for an empty selection.
template <typename Value>
int CommonValue(Value value, int various, int empty)
{
    const int n = Count();
    if (n == 0)
        return empty;
    const int first = value(EntryObject(1));
    for (int k = 2; k <= n; ++k)
        if (value(EntryObject(k)) != first)
            return various;
    return first;
}

// The same over the selected texts only: 1 when all agree (value in out),
// 2 when they differ, 0 when no text is selected.
template <typename T, typename Value>
int CommonTextValue(T& out, Value value)
{
    std::optional<T> first;
    for (int k = 1; k <= Count(); ++k) {
        const TScoreObject o = EntryObject(k);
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
    out = *first;
    return 1;
}

void StableSortEntries(bool byStave)
{
    const int n = Count();
    if (n < 2)
        return;
    struct Keyed {
        TSelectionEntry entry;
        int x;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(n));
    for (int k = 1; k <= n; ++k)
        keyed.push_back({Selection[std::size_t(k)], EntryX(Selection[std::size_t(k)])});
    std::stable_sort(keyed.begin(), keyed.end(), [byStave](const Keyed& a, const Keyed& b) {
        if (byStave && a.entry.stave != b.entry.stave)
            return a.entry.stave < b.entry.stave;
        return a.x < b.x;
    });
    for (int k = 1; k <= n; ++k)
        Selection[std::size_t(k)] = keyed[std::size_t(k - 1)].entry;
}

} // namespace

// ---------------------------------------------------------------------------
// List operations

void SelectionAdd(int stave, int index)
{
    const int count = Count() + 1;
    while (Selection.size() <= std::size_t(count))
        Selection.resize(Selection.empty() ? GrowBy + 1 : Selection.size() + GrowBy);
    Selection[std::size_t(count)] = {std::uint16_t(stave), std::uint8_t(index)};
    SelectionCount = count;
    if (count == 1)
        PendingObject = EntryObject(1);
    SortSelectionByX();
    Frame().ShowModeText();
    ScoreWin().ShowSelectionCount();
}

int SelectionFind(int stave, int index)
{
    const TSelectionEntry wanted{std::uint16_t(stave), std::uint8_t(index)};
    if (stave < 0 || index < 0 || index > 255)
        return 0;
    for (int k = 1; k <= Count(); ++k)
        if (SameEntry(Selection[std::size_t(k)], wanted))
            return k;
    return 0;
}

int SelectionFind2(int stave, int index)
{
    return SelectionFind(stave, index);
}

bool SelectionContains(int stave, int index)
{
    return SelectionFind(stave, index) > 0;
}

void SelectionRemove(int k)
{
    const int n = Count();
    if (k <= 0 || k > n)
        return;
    for (int j = k; j < n; ++j)
        Selection[std::size_t(j)] = Selection[std::size_t(j + 1)];
    SelectionCount = n - 1;
    if (n == 1)
        ScoreWin().SetMode(emMusic);
    else
        ScoreWin().ShowSelectionCount();
}

void SelectionToggle(int stave, int index)
{
    SelectionRemove(SelectionFind(stave, index));
    Frame().ShowModeText();
}

void SortSelectionByX()
{
    StableSortEntries(false);
    // Duplicates share their x but need not be next to each other when
    // other objects stand at that x too, so look back over the whole run of
    // equal x rather than at the one entry before.
    const int n = Count();
    int kept = 0;
    int runStart = 1;
    int runX = 0;
    for (int k = 1; k <= n; ++k) {
        const TSelectionEntry e = Selection[std::size_t(k)];
        const int x = EntryX(e);
        if (kept == 0 || x != runX) {
            runStart = kept + 1;
            runX = x;
        }
        bool duplicate = false;
        for (int j = runStart; j <= kept && !duplicate; ++j)
            duplicate = SameEntry(Selection[std::size_t(j)], e);
        if (!duplicate)
            Selection[std::size_t(++kept)] = e;
    }
    SelectionCount = kept;
}

void SortSelectionByStaveX()
{
    StableSortEntries(true);
}

TScoreObject GetSelectedObject(int k)
{
    return EntryObject(k);
}

TScoreObject GetCursorObject()
{
    TScoreObject o;
    ClearObject(o);
    GetObject(FocusStave, FocusObject, o);
    return o;
}

void ResetSelectionBox()
{
    BlockTopLeft = {};
    BlockBottomRight = {};
    TargetTopLeft = {};
    TargetBottomRight = {};
    BlockFirstStave = 0;
    BlockLastStave = 0;
    TargetFirstStave = 0;
    TargetLastStave = 0;
}

SelectionStaves SelectionStaveRange()
{
    SelectionStaves r;
    for (int k = 1; k <= Count(); ++k) {
        const int s = Selection[std::size_t(k)].stave;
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
    return o.typ == otNote && !o.note.rest;
}

struct TwoEntries {
    TSelectionEntry a, b;
    TScoreObject oa, ob;
};

std::optional<TwoEntries> ExactlyTwo()
{
    if (Count() != 2)
        return std::nullopt;
    return TwoEntries{Selection[1], Selection[2], EntryObject(1), EntryObject(2)};
}

} // namespace

bool SelectedNotesOnNeighbourStaves()
{
    const auto two = ExactlyTwo();
    if (!two)
        return false;
    const auto& [a, b, oa, ob] = *two;
    if (std::abs(int(a.stave) - int(b.stave)) > 1)
        return false;
    if (!IsPlainNote(oa) || !IsPlainNote(ob) || oa.note.d != ob.note.d)
        return false;
    if (std::abs(oa.x - ob.x) < 20)
        return false;
    auto linksOnlyTo = [](const TNoteData& n, int other) {
        return (n.b_lf == 0 || n.b_lf == other) && (n.b_rt == 0 || n.b_rt == other);
    };
    return linksOnlyTo(oa.note, b.object) && linksOnlyTo(ob.note, a.object);
}

bool SelectedNotesOnSameStave()
{
    const auto two = ExactlyTwo();
    if (!two)
        return false;
    const auto& [a, b, oa, ob] = *two;
    if (a.stave != b.stave || !IsPlainNote(oa) || !IsPlainNote(ob))
        return false;
    if (oa.note.d < 4 || ob.note.d < 4)
        return false;
    const TNoteData& lower = a.object < b.object ? oa.note : ob.note;
    const TNoteData& higher = a.object < b.object ? ob.note : oa.note;
    return lower.b_rt == 0 && higher.b_lf == 0;
}

bool SelectedNotesOnAdjacentStaves()
{
    const auto two = ExactlyTwo();
    if (!two)
        return false;
    const auto& [a, b, oa, ob] = *two;
    if (std::abs(int(a.stave) - int(b.stave)) != 1)
        return false;
    if (!IsPlainNote(oa) || !IsPlainNote(ob) || oa.note.d < 4 || ob.note.d < 4)
        return false;
    if (!oa.note.showTail || !ob.note.showTail)
        return false;
    if (IsBeamPair(a.stave, a.object, b.stave, b.object))
        return true;
    const int upper = std::min(a.stave, b.stave);
    if (!StaveExists(upper) || !Stave(upper).join || std::abs(oa.x - ob.x) <= 10)
        return false;
    const TNoteData& left = oa.x < ob.x ? oa.note : ob.note;
    const TNoteData& right = oa.x < ob.x ? ob.note : oa.note;
    return left.b_rt == 0 && right.b_lf == 0;
}

bool IsBeamPair(int s1, int i1, int s2, int i2)
{
    const TScoreObject* n1 = NotePtr(s1, i1);
    const TScoreObject* n2 = NotePtr(s2, i2);
    if (!n1 || !n2 || n1->note.d < 4 || n2->note.d < 4)
        return false;
    const TNoteData& a = n1->note;
    const TNoteData& b = n2->note;
    if (s1 == s2)
        return (a.b_rt == i2 && b.b_lf == i1) || (b.b_rt == i1 && a.b_lf == i2);
    if (s2 == s1 + 1)
        return (a.bodn && a.b_rt == i2) || (a.b_bdn && a.b_lf == i2);
    if (s1 == s2 + 1)
        return (b.bodn && b.b_rt == i1) || (b.b_bdn && b.b_lf == i1);
    return false;
}

bool SelectionIsBeamable()
{
    const int n = Count();
    if (n == 0)
        return false;
    const TScoreObject first = EntryObject(1);
    if (first.typ != otNote || first.note.s > 1 || first.note.d < 4)
        return false;
    for (int k = 2; k <= n; ++k) {
        const TScoreObject o = EntryObject(k);
        if (Selection[std::size_t(k)].stave != Selection[1].stave || o.typ != otNote
            || o.note.s != first.note.s || o.note.d < 4)
            return false;
    }
    return true;
}

bool IsBeamedBackTo(int s1, int i1, int s2, int i2)
{
    const TScoreObject* n1 = NotePtr(s1, i1);
    const TScoreObject* n2 = NotePtr(s2, i2);
    if (!n1 || !n2 || s1 != s2)
        return false;
    if (n1->note.btrem || n2->note.btrem || n1->note.d < 4 || n2->note.d < 4)
        return false;
    return n2->note.b_lf == i1;
}

bool IsFlaggedStemNote(int stave, int index)
{
    const TScoreObject* o = NotePtr(stave, index);
    return o && o->note.s <= 1 && o->note.showTail;
}

bool NotesCoincide(const TNoteData& a, const TNoteData& b)
{
    return a.d == b.d && a.p == b.p && a.dots == b.dots && a.s == b.s && a.b_lf == b.b_lf
        && a.b_rt == b.b_rt && (a.rest != 0) == (b.rest != 0);
}

bool SelectionHasCoincidentNotes()
{
    std::vector<TScoreObject> notes;
    for (int k = 1; k <= Count(); ++k) {
        TScoreObject o = EntryObject(k);
        if (IsPlainNote(o))
            notes.push_back(o);
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TScoreObject& a, const TScoreObject& b) { return a.x < b.x; });
    for (std::size_t i = 0; i < notes.size(); ++i)
        for (std::size_t j = i + 1; j < notes.size() && notes[j].x - notes[i].x < 5; ++j)
            if (NotesCoincide(notes[i].note, notes[j].note))
                return true;
    return false;
}

// ---------------------------------------------------------------------------
// Beaming the selection

void BeamSelectedNotes()
{
    SortSelectionByX();
    const int n = Count();
    if (n == 0)
        return;
    const int stave = Selection[1].stave;
    for (int k = 2; k <= n; ++k)
        if (Selection[std::size_t(k)].stave != stave)
            return;
    if (n == 1) {
        FocusStave = stave;
        FocusObject = Selection[1].object;
        ScoreWin().ToggleBeam();
        return;
    }
    int k = 1;
    while (k <= n && !IsFlaggedStemNote(stave, Selection[std::size_t(k)].object))
        ++k;
    if (k > n)
        return;
    int anchor = Selection[std::size_t(k)].object;
    for (++k; k <= n; ++k) {
        const int index = Selection[std::size_t(k)].object;
        if (index == anchor || !IsFlaggedStemNote(stave, index) || NotePtr(stave, index)->note.rest)
            continue;
        NotePtr(stave, anchor)->note.b_rt = std::uint8_t(index);
        NotePtr(stave, index)->note.b_lf = std::uint8_t(anchor);
        anchor = index;
    }
}

void BreakSelectedBeamsBack()
{
    for (int k = 1; k <= Count(); ++k) {
        const int stave = Selection[std::size_t(k)].stave;
        TScoreObject* o = NotePtr(stave, Selection[std::size_t(k)].object);
        if (!o || o->note.rest || o->note.b_lf == 0)
            continue;
        TNoteData& n = o->note;
        const int partnerStave = n.b_bup ? stave - 1 : n.b_bdn ? stave + 1 : stave;
        if (TScoreObject* p = NotePtr(partnerStave, n.b_lf)) {
            p->note.b_rt = 0;
            p->note.boup = 0;
            p->note.bodn = 0;
        }
        n.b_lf = 0;
        n.b_bup = 0;
        n.b_bdn = 0;
    }
}

// ---------------------------------------------------------------------------
// Attribute getters

int GetSelectionGlobalFlag()
{
    return CommonValue([](const TScoreObject& o) { return int(o.gaset & 1); }, 2, 2);
}

int GetSelectionTextFlag(int bit)
{
    if (Count() == 0 || !IsTextPieceType(EntryObject(1).typ) || bit < 0 || bit > 7)
        return 2;
    int value = 0;
    return CommonTextValue(value, [bit](const TScoreObject& o) { return (TextFlagsOf(o) >> bit) & 1; }) == 1
               ? value
               : 2;
}

int GetSelectionFontSize(int& size)
{
    return CommonTextValue(size, [](const TScoreObject& o) { return FontOf(o).size; });
}

int GetSelectionFontName(std::string& name)
{
    return CommonTextValue(name, [](const TScoreObject& o) { return FontOf(o).name; });
}

int GetSelectionFontStyle(std::uint8_t& style)
{
    return CommonTextValue(style, [](const TScoreObject& o) { return FontOf(o).style; });
}

int GetSelectionFontStyleBit(int bit)
{
    if (bit < 0 || bit > 7)
        return 2;
    int value = 0;
    return CommonTextValue(value, [bit](const TScoreObject& o) { return (FontOf(o).style >> bit) & 1; }) == 1
               ? value
               : 2;
}

int SelectionAllRests()
{
    const int n = Count();
    if (n == 0)
        return 0;
    for (int k = 1; k <= n; ++k)
        if (!EntryObject(k).note.rest)
            return 0;
    return EntryObject(1).note.rest;
}

int GetSelectionDuration()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.d); }, 8, 8);
}

int GetSelectionStem()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.s); }, 4, 4);
}

int GetSelectionDots()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.dots); }, -1, -1);
}

int GetSelectionStemLengthIncr()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.linc); }, VariousStemLengthIncr,
                       VariousStemLengthIncr);
}

int GetSelectionHeadStyle()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.head); }, 15, 15);
}

int GetSelectionNoteSize()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.nsize); }, 6, 6);
}

int GetSelectionStaccato()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.stac); }, 5, 5);
}

int GetSelectionEmphasis()
{
    return CommonValue([](const TScoreObject& o) { return int(o.note.emp); }, 7, 7);
}

int GetSelectionNoShorten()
{
    // The dialog lists "shorten" first: xautosh 0 is radio index 1.
    return CommonValue([](const TScoreObject& o) { return o.note.xautosh == 0 ? 1 : 0; }, 2, 2);
}

int GetSelectionWhiteHead()
{
    return CommonValue([](const TScoreObject& o) { return o.note.white ? 1 : 0; }, 2, 2);
}

int GetSelectionTieState()
{
    const int n = Count();
    if (n == 0)
        return 3;
    const int first = TieState(Selection[1].stave, EntryObject(1).note);
    for (int k = 2; k <= n; ++k)
        if (TieState(Selection[std::size_t(k)].stave, EntryObject(k).note) != first)
            return 3;
    return first;
}

int GetSelectionSlurState()
{
    const int n = Count();
    if (n == 0)
        return 3;
    const int first = SlurState(Selection[1].stave, EntryObject(1).note);
    for (int k = 2; k <= n; ++k)
        if (SlurState(Selection[std::size_t(k)].stave, EntryObject(k).note) != first)
            return 3;
    return first;
}

namespace {

// 1 overhand, 2 underhand when the note continues a non-rest Note whose
// pitch matches (samePitch) or differs (!samePitch); else 0.
int ContinuationState(int stave, const TNoteData& note, bool samePitch)
{
    if (note.t_lf == 0)
        return 0;
    const int overOrUnder = note.t_ov ? 1 : 2;
    if (note.t_lf == CrossSystemTie)
        // The partner lies in the previous system and is found there by its
        // pitch, so a link across the break is always a tie.
        return samePitch ? overOrUnder : 0;
    const TScoreObject* partner = NotePtr(stave, note.t_lf);
    if (!partner || partner->note.rest || (partner->note.p == note.p) != samePitch)
        return 0;
    return overOrUnder;
}

} // namespace

int TieState(int stave, const TNoteData& note)
{
    return ContinuationState(stave, note, true);
}

int SlurState(int stave, const TNoteData& note)
{
    return ContinuationState(stave, note, false);
}

// ---------------------------------------------------------------------------
// Texts

std::string ObjectFlagsText(std::uint8_t flags)
{
    static const char* const names[6] = {", Global", ", Immobile", ", Transposable",
                                         ", Boxed", ", Even pages only", ", Odd pages only"};
    std::string text;
    for (int b = 0; b < 6; ++b)
        if (flags & (1u << b))
            text += names[b];
    return text.empty() ? "(none)" : text.substr(2);
}

std::string UpperNoAmpersand(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            continue;
        out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return out;
}
