#include "model/tuplet_marks.h"

#include "model/object_creation.h"
#include "model/ratio.h"
#include "model/symbols.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The italic digits of tuplet numbers, 0 to 9.
constexpr int FirstTupletDigit = TupletDigitCode(0);
constexpr int LastTupletDigit = TupletDigitCode(9);
// How far a bracket's ends lie from its first and last notes, at most.
constexpr int BracketReach = 20;
// How far a number's centre lies beside its notes: a bracket runs 12 past
// the outer note on one side, a beam's stem end 5.
constexpr int NumberReach = 12;

bool IsNote(const TStave& stave, int i) { return i >= 1 && i <= ObjectCount(stave) && stave.objects[i].typ == otNote; }
bool BeamedBackHere(const TNoteData& n) { return n.b_lf != 0 && !n.b_bup && !n.b_bdn; }
bool BeamedOnHere(const TNoteData& n) { return n.b_rt != 0 && !n.boup && !n.bodn; }
bool Beamed(const TNoteData& n) { return n.b_lf != 0 || n.b_rt != 0; }

// The centre of a tuplet number's inked box, as AddTupletMark places it.
int NumberCentreX(const TScoreObject& number)
{
    const SymbolBox& box = SymbolMetrics(number.sy);
    return number.x - 20 + (box.left + box.right) / 2;
}

// The notes of the set in x order (index order among equals).
std::vector<int> NotesByX(const TStave& stave, const ByteSet& set)
{
    std::vector<int> notes;
    for (int i = 1; i <= ObjectCount(stave); ++i)
        if (set.test(std::size_t(i)) && stave.objects[i].typ == otNote)
            notes.push_back(i);
    std::stable_sort(notes.begin(), notes.end(), [&](int a, int b) { return stave.objects[a].x < stave.objects[b].x; });
    return notes;
}

void Mark(TStave& stave, const ByteSet& group, int n, int legLength)
{
    const std::vector<int> notes = NotesByX(stave, group);
    if (notes.empty())
        return;
    ClearTupletMark(stave, stave.objects[notes.front()].x, stave.objects[notes.back()].x);
    if (n >= 2)
        AddTupletMark(stave, group, n, legLength);
}

} // namespace

std::vector<ByteSet> TupletGroups(const TStave& stave, const ByteSet& notes)
{
    const std::vector<int> order = NotesByX(stave, notes);
    std::vector<ByteSet> groups;
    ByteSet group;
    bool groupBeamed = false;
    for (std::size_t k = 0; k < order.size();) {
        // The notes at one x (a chord) go together.
        std::size_t end = k;
        bool linkedBack = false;
        bool beginsBeam = false;
        bool beamed = false;
        for (; end < order.size() && stave.objects[order[end]].x == stave.objects[order[k]].x; ++end) {
            const TNoteData& n = stave.objects[order[end]].note;
            linkedBack = linkedBack || (BeamedBackHere(n) && group.test(n.b_lf));
            beginsBeam = beginsBeam || BeamedOnHere(n);
            beamed = beamed || Beamed(n);
        }
        if (!group.empty() && groupBeamed && beginsBeam && !linkedBack) {
            groups.push_back(group);
            group.clear();
            groupBeamed = false;
        }
        for (; k < end; ++k)
            group.set(std::size_t(order[k]));
        groupBeamed = groupBeamed || beamed;
    }
    if (!group.empty())
        groups.push_back(group);
    return groups;
}

bool ClearTupletMark(TStave& stave, int x1, int x2)
{
    bool cleared = false;
    int left = x1 - NumberReach;
    int right = x2 + NumberReach;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ != otLine)
            continue;
        const int a = o.x;
        const int b = o.x + o.line.relx;
        const auto near = [](int p, int q) { return std::abs(p - q) <= BracketReach; };
        if ((near(a, x1) && near(b, x2)) || (near(b, x1) && near(a, x2))) {
            left = std::min({left, a, b});
            right = std::max({right, a, b});
            ClearObject(o);
            cleared = true;
            break;
        }
    }
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        TScoreObject& o = stave.objects[i];
        if (o.typ != otSymbolRow || o.sy < FirstTupletDigit || o.sy > LastTupletDigit)
            continue;
        const int centre = NumberCentreX(o);
        if (centre >= left && centre <= right) {
            ClearObject(o);
            cleared = true;
        }
    }
    return cleared;
}

void MarkTupletGroups(TStave& stave, const ByteSet& notes, int n, int legLength)
{
    for (const ByteSet& group : TupletGroups(stave, notes))
        Mark(stave, group, n, legLength);
}

void MarkTupletsAlongBeam(TStave& stave, int note)
{
    if (!IsNote(stave, note))
        return;
    const std::uint16_t ratio = stave.objects[note].note.dm;
    const int n = ratio & 0xFF;
    if (!HasTuplet(ratio) || n < 2 || !Beamed(stave.objects[note].note))
        return;
    // The beam from its first note on this stave; a damaged beam that
    // loops ends where it comes round.
    ByteSet seen;
    int first = note;
    seen.set(std::size_t(first));
    while (BeamedBackHere(stave.objects[first].note) && IsNote(stave, stave.objects[first].note.b_lf)
           && !seen.test(stave.objects[first].note.b_lf)) {
        first = stave.objects[first].note.b_lf;
        seen.set(std::size_t(first));
    }
    std::vector<int> beam;
    seen.clear();
    for (int cur = first; IsNote(stave, cur) && !seen.test(std::size_t(cur));) {
        beam.push_back(cur);
        seen.set(std::size_t(cur));
        if (!BeamedOnHere(stave.objects[cur].note))
            break;
        cur = stave.objects[cur].note.b_rt;
    }
    // The notes in a row that carry the ratio, up to and past the note.
    const auto at = std::find(beam.begin(), beam.end(), note);
    if (at == beam.end())
        return;
    const auto carries = [&](int i) { return SameFraction(stave.objects[i].note.dm, ratio); };
    auto runStart = at;
    while (runStart != beam.begin() && carries(*(runStart - 1)))
        --runStart;
    auto runEnd = at;
    while (runEnd != beam.end() && carries(*runEnd))
        ++runEnd;
    const std::ptrdiff_t offset = (at - runStart) / n * n;
    if (runEnd - runStart < offset + n)
        return;
    ByteSet group;
    for (auto i = runStart + offset; i != runStart + offset + n; ++i)
        group.set(std::size_t(*i));
    // Notes under one beam take no bracket, so no leg length.
    Mark(stave, group, n, 0);
}
