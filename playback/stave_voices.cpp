/*
 * Tells apart the upper and lower voice among notes and rests that share an x, by their stem
 * bytes, and finds the time signature a stave inherits from staves above it. The chord functions
 * compare a note with its neighbours inside the window from SameXRun, so they depend on a packed
 * stave. Two of them write stems in place, which can change what the chord queries answer
 * afterwards. The signature lookup only reads the score and remembers what it finds for each
 * stave.
 */
#include "playback/stave_voices.h"

#include "model/groups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/symbols.h"
#include "model/text_compare.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace playback {

TStave* StaveOrNull(Score& score, int n)
{
    return n >= 1 && n <= score.NStaves ? score.Staves[n].get() : nullptr;
}

const TStave* StaveOrNull(const Score& score, int n)
{
    return n >= 1 && n <= score.NStaves ? score.Staves[n].get() : nullptr;
}

bool IsFullBarRest(const Score& score, const TNoteData& note)
{
    return note.rest && note.d == score.ScoreSettings.fullbarrest && note.dots == 0;
}

bool IsMultiRestObject(const TScoreObject& object)
{
    return object.typ == otSymbolRow && object.sy == SymMultiBarRest;
}

IndexRun SameXRun(const TStave& stave, int i)
{
    // Packing sorts by x less at most 20: once an object lies more than 20
    // units left (right) of x, no earlier (later) object can stand at x.
    constexpr int MaxPackShift = 20;
    const int x = stave.objects[i].x;
    // The window can also hold objects at other positions: for x 100 it takes left neighbours from
    // 80 up and right ones up to 120, so callers compare x again.
    IndexRun run{i, i};
    while (run.first > 1 && stave.objects[run.first - 1].x >= x - MaxPackShift)
        --run.first;
    const int count = ObjectCount(stave);
    while (run.last < count && stave.objects[run.last + 1].x <= x + MaxPackShift)
        ++run.last;
    return run;
}

int StaveChordsMixed(const Score& score, int stave, bool withSmall)
{
    const TStave* st = StaveOrNull(score, stave);
    if (!st)
        return 0;
    bool examined = false;
    int lastX = 0;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        const TScoreObject& o = st->objects[i];
        // A chord is judged at its first note and passed over at the next ones. The examined flag
        // keeps a first note at x 0 from matching the starting lastX.
        if (o.typ != otNote || (!withSmall && o.note.nsize != 0) || (examined && o.x == lastX))
            continue;
        examined = true;
        lastX = o.x;
        bool rests = false, ups = false, downs = false;
        const IndexRun run = SameXRun(*st, i);
        for (int j = i; j <= run.last; ++j) {
            const TScoreObject& m = st->objects[j];
            if (m.typ != otNote || m.x != o.x)
                continue;
            if (m.note.rest)
                rests = true;
            else if (m.note.s == stemUp)
                ups = true;
            else if (m.note.s == stemDown)
                downs = true;
        }
        // Two of the three kinds are enough, so a rest beside a stem-up note already gives 2.
        if (int(rests) + int(ups) + int(downs) >= 2)
            return 2;
    }
    return examined ? 1 : 0;
}

void OrientRestsInChords(Score& score, int stave)
{
    TStave* st = StaveOrNull(score, stave);
    if (!st)
        return;
    for (int i = 1; i <= ObjectCount(*st); ++i) {
        TScoreObject& rest = st->objects[i];
        if (rest.typ != otNote || !rest.note.rest)
            continue;
        // The first non-rest note at the rest's x.
        int r = 0;
        // The search covers the whole window because the note may stand before the rest in index
        // order.
        const IndexRun run = SameXRun(*st, i);
        for (int j = run.first; j <= run.last && r == 0; ++j) {
            const TScoreObject& m = st->objects[j];
            if (m.typ == otNote && !m.note.rest && m.x == rest.x)
                r = j;
        }
        if (r == 0) {
            rest.note.s = rest.note.p < 0 ? stemDown : stemUp;
            continue;
        }
        TScoreObject& note = st->objects[r];
        // A breve or semibreve has no stem to keep on its side.
        const bool stemless = note.note.d < durMinim;
        // The lower pitch takes the lower voice: a rest at -3 with a semibreve at 2 turns down and
        // the semibreve up.
        if (rest.note.p < note.note.p) {
            rest.note.s = stemDown;
            if (stemless)
                note.note.s = stemUp;
        } else if (rest.note.p > note.note.p) {
            rest.note.s = stemUp;
            if (stemless)
                note.note.s = stemDown;
        } else {
            // At equal pitch the heights decide, and the note keeps its stem.
            rest.note.s = rest.y >= note.y ? stemDown : stemUp;
        }
    }
}

void ResolveAutoVoices(Score& score, int first, int last)
{
    for (int s = std::max(first, 1); s <= last; ++s) {
        TStave* st = StaveOrNull(score, s);
        if (!st)
            continue;
        for (int i = 1; i <= ObjectCount(*st); ++i) {
            TScoreObject& o = st->objects[i];
            if (o.typ != otNote || o.note.s != stemNone)
                continue;
            // The extremes take in rests and notes that already have stems. With pitches -2, 1 and
            // 4 at one x, -2 goes down, 4 goes up and 1, being above 0, goes down. A note alone is
            // its own lowest and goes down.
            int low = o.note.p, high = o.note.p;
            const IndexRun run = SameXRun(*st, i);
            for (int j = run.first; j <= run.last; ++j) {
                const TScoreObject& m = st->objects[j];
                if (m.typ == otNote && m.x == o.x) {
                    low = std::min<int>(low, m.note.p);
                    high = std::max<int>(high, m.note.p);
                }
            }
            if (o.note.p == low)
                o.note.s = stemDown;
            else if (o.note.p == high)
                o.note.s = stemUp;
            else
                o.note.s = o.note.p > 0 ? stemDown : stemUp;
        }
    }
}

// Object i must be in use, as its x is read unchecked. Rests count by their stem byte too.
bool BothVoicesAt(const TStave& stave, int i, bool withSmall)
{
    const int x = stave.objects[i].x;
    bool up = false, down = false;
    const IndexRun run = SameXRun(stave, i);
    for (int j = run.first; j <= run.last; ++j) {
        const TScoreObject& o = stave.objects[j];
        if (o.typ != otNote || o.x != x || (!withSmall && o.note.nsize != 0))
            continue;
        up = up || o.note.s == stemUp;
        down = down || o.note.s == stemDown;
    }
    return up && down;
}

StaveStartSignatures::StaveStartSignatures(const Score& score) : score_(score), links_(FindPartLinks(score)) {}

std::uint32_t StaveStartSignatures::Before(int stave)
{
    if (stave < 1 || stave > score_.NStaves)
        return 0;
    // -1 marks a stave not looked up yet, because 0 is a real answer. The 64-bit entries hold -1
    // beside the full 32-bit range.
    if (before_.size() < std::size_t(score_.NStaves) + 1)
        before_.resize(std::size_t(score_.NStaves) + 1, -1);
    if (before_[std::size_t(stave)] < 0)
        before_[std::size_t(stave)] = Find(stave);
    return std::uint32_t(before_[std::size_t(stave)]);
}

std::uint32_t StaveStartSignatures::Last(int stave)
{
    if (last_.size() < std::size_t(score_.NStaves) + 1)
        last_.resize(std::size_t(score_.NStaves) + 1, -1);
    std::int64_t& cached = last_[std::size_t(stave)];
    if (cached < 0) {
        // Stored before the search, so a stave without a time signature is not scanned again.
        cached = 0;
        if (const TStave* st = StaveOrNull(score_, stave))
            for (int i = ObjectCount(*st); i >= 1; --i)
                if (st->objects[i].typ == otTimesig) {
                    cached = PackTimeSig(st->objects[i].timesig);
                    break;
                }
    }
    return std::uint32_t(cached);
}

std::uint32_t StaveStartSignatures::Find(int stave)
{
    const TStave* self = StaveOrNull(score_, stave);
    if (!self)
        return 0;
    // Its part in earlier systems, nearest first. Links lead to earlier
    // staves; the bound covers damaged ones.
    int s = stave;
    for (int steps = 0; steps < score_.NStaves; ++steps) {
        s = std::size_t(s) < links_.prev.size() ? links_.prev[std::size_t(s)] : 0;
        // A missing link, or one that does not lead above the starting stave, leaves the answer to
        // the searches below.
        if (s < 1 || s >= stave)
            break;
        if (Last(s) != 0)
            return Last(s);
    }
    // Staves of the same system never supply the answer: for a system of staves 5 and 6, both
    // searches run from 4 down to 1.
    const int top = GetStaveGroup(score_, stave).first;
    for (int i = top - 1; i >= 1; --i) {
        const TStave* above = StaveOrNull(score_, i);
        if (above && (above->brace != 0) == (self->brace != 0) && SameTextTrimmed(above->sname.view(), self->sname.view())
            && Last(i) != 0)
            return Last(i);
    }
    for (int i = top - 1; i >= 1; --i)
        if (Last(i) != 0)
            return Last(i);
    return 0;
}

// Finds the part links anew on each call, so a loop over many staves is cheaper with one
// StaveStartSignatures.
std::uint32_t TimeSigBeforeStave(const Score& score, int stave)
{
    return StaveStartSignatures(score).Before(stave);
}

} // namespace playback
