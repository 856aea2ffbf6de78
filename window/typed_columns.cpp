/*
 * Lines up notes typed on one stave with the music of its system, taking the x of a musical time
 * from ColumnOfTime. The pending note is held in the session and copied to its slot once moved,
 * while its accidentals and small notes are moved directly in the stave. The checks that can
 * refuse a move come before the first position is changed.
 */
#include "window/typed_columns.h"

#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/measures.h"
#include "model/records.h"
#include "model/score.h"
#include "playback/value_timing.h"
#include "window/placing.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

bool NormalNote(const TScoreObject& o)
{
    return o.typ == otNote && o.note.nsize == 0;
}

} // namespace

bool TakePendingNoteToItsColumn(Score& score, EditSession& session)
{
    const int slot = PendingSlot(score, session);
    if (!slot || !NormalNote(session.PendingObject))
        return false;
    const int stave = session.CurStave;
    const StaveRange system = GetStaveGroup(score, stave);
    if (system.first == system.last)
        return false;
    TStave& st = score.Stave(stave);
    const int x = session.PendingObject.x;
    int before = INT_MIN;
    int after = INT_MAX;
    // Finds the nearest normal notes on either side among the objects below the slot; the INT_MIN
    // and INT_MAX defaults mean that side is unbounded.
    for (int i = 1; i < slot; ++i) {
        const TScoreObject& o = st.objects[i];
        if (!NormalNote(o))
            continue;
        if (o.x == x)
            return false;
        if (o.x < x)
            before = std::max<int>(before, o.x);
        else
            after = std::min<int>(after, o.x);
    }
    // No column falls back to x itself, which counts as no move. Landing on a neighbour is refused
    // too, so the order of the notes holds.
    const int to = ColumnOfTime(score, session, stave, x).value_or(x);
    if (to == x || to <= before || to >= after)
        return false;

    // What was typed for the note goes along: shifted with it, or where
    // that would take it past the note before, spread over the room left.
    std::vector<int> along;
    int lowest = x;
    for (int i = 1; i < slot; ++i) {
        const TScoreObject& o = st.objects[i];
        if ((o.typ == otAccidental || (o.typ == otNote && o.note.nsize != 0)) && o.x > before && o.x <= x) {
            along.push_back(i);
            lowest = std::min<int>(lowest, o.x);
        }
    }
    // The leftmost companion decides for them all. With before 100, x 120, to 105 and an
    // accidental at 112, shifting gives 97, past the note before, so it is spread instead: 100 +
    // 12 * 5 / 20 = 103. Spreading implies a note before, left of x, so the divisor is positive.
    const bool shift = before == INT_MIN || lowest + (to - x) > before;
    for (int i : along) {
        TScoreObject& o = st.objects[i];
        o.x = std::int16_t(shift ? o.x + (to - x) : before + (long long)(o.x - before) * (to - before) / (x - before));
    }
    session.PendingObject.x = std::int16_t(to);
    CopyPendingToSlot(score, session);
    session.InsertX = to;
    return true;
}

std::optional<int> ColumnAfterNote(Score& score, const EditSession& session, int stave, const TScoreObject& note)
{
    if (!NormalNote(note))
        return std::nullopt;
    const std::optional<int> x = ColumnOfTime(score, session, stave, note.x, NoteLength(note.note));
    if (!x || *x <= note.x)
        return std::nullopt;
    return x;
}

int HomeX(Score& score, int n)
{
    const int start = TypingStartX(score, n);
    const StaveRange system = GetStaveGroup(score, n);
    bool own = false;
    bool other = false;
    for (int s = system.first; s <= system.last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i)
            if (NormalNote(st.objects[i]) && st.objects[i].x == start)
                (s == n ? own : other) = true;
    }
    return other && !own ? start - 1 : start;
}
