/*
 * Fills the space between two selected notes with new ones to form a tuplet. TupletEnds turns the
 * selection into two note indices ordered from left to right, TupletBeamAllowed tells whether
 * those notes are short enough for a beam, and InsertTuplet does the work. It makes all its checks
 * before it opens the edit, then appends the notes at the end of the stave's object list, which
 * leaves the indices of the two ends valid.
 */
#include "window/tuplet_insertion.h"

#include "model/edit_transaction.h"
#include "model/kind_families.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/object_creation.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/tuplet_marks.h"
#include "model/utilities.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tuplets {

namespace {

// Room along the stave that each note of the tuplet needs.
constexpr int PixelsPerTupletNote = 12;

TScoreObject& NoteAt(TStave& stave, int object) { return stave.objects[object]; }

// Just beyond the notes from x1 to x2: above the highest for stems up,
// below the lowest otherwise.
int TupletPitch(const Score& score, int stave, int x1, int x2, bool stemUp)
{
    // Every note in the span counts, whatever its stem, but rests do not. For notes at 1 and 4 the
    // result is 6 with stems up and -1 with stems down.
    const TStave& st = score.Stave(stave);
    int highest = -128;
    int lowest = 127;
    for (int i = 1; i <= st.nobj; ++i) {
        const TScoreObject& o = st.objects[i];
        if (o.typ != otNote || o.note.rest || o.x < x1 || o.x > x2)
            continue;
        highest = std::max(highest, int(o.note.p));
        lowest = std::min(lowest, int(o.note.p));
    }
    return stemUp ? highest + 2 : lowest - 2;
}

// Beams a on to b on one stave; a beam a had on to another note of the
// stave is taken from that note too.
void BeamOn(Score& score, int stave, int a, int b)
{
    TStave& st = score.Stave(stave);
    TNoteData& from = st.objects[a].note;
    // The old partner is looked up only if the beam stays on this stave, and is released only if
    // it points back to a, so a beam it shares with another note survives.
    if (from.b_rt != 0 && !from.boup && !from.bodn)
        if (TScoreObject* old = NotePtr(score, stave, from.b_rt); old && old->note.b_lf == a && !old->note.b_bup
                                                           && !old->note.b_bdn)
            old->note.b_lf = 0;
    from.boup = 0;
    from.bodn = 0;
    BeamTwoNotes(score, st, a, b);
}

} // namespace

std::optional<TTupletEnds> TupletEnds(const Score& score, EditSession& session)
{
    // The entries used are 1 and 2, hence a size of at least 3.
    if (session.SelectionCount < 2 || session.Selection.size() < 3)
        return std::nullopt;
    const TSelectionEntry a = session.Selection[1];
    const TSelectionEntry b = session.Selection[2];
    const TScoreObject* na = NotePtr(score, a.stave, a.object);
    const TScoreObject* nb = NotePtr(score, b.stave, b.object);
    if (!na || !nb || a.stave != b.stave)
        return std::nullopt;
    if (na->note.s != nb->note.s) {
        ErrorBox("Stems must be in the same direction to operate this function");
        return std::nullopt;
    }
    // The swap is made in the session itself, so the result is read from there and not from a and
    // b. Their staves are equal, so a.stave still holds.
    if (nb->x < na->x)
        std::swap(session.Selection[1], session.Selection[2]);
    return TTupletEnds{a.stave, session.Selection[1].object, session.Selection[2].object};
}

bool TupletBeamAllowed(Score& score, const TTupletEnds& ends, bool includeLast)
{
    // A larger d is a shorter note. The second note matters only when it belongs to the tuplet.
    const auto short_ = [&](int object) { return NoteAt(score.Stave(ends.stave), object).note.d > durCrotchet; };
    return short_(ends.first) && (!includeLast || short_(ends.second));
}

bool InsertTuplet(Score& score, EditSession& session, const TTupletEnds& ends, const TTupletAnswers& answers)
{
    const int n = answers.count;
    // A triplet needs one new note when the second end is part of it, and two when it is not.
    const int k = answers.includeLast ? n - 2 : n - 1;
    const TScoreObject first = NoteAt(score.Stave(ends.stave), ends.first);
    const int x1 = first.x;
    const int x2 = NoteAt(score.Stave(ends.stave), ends.second).x;
    // With both ends in the tuplet and two notes in all there is nothing to
    // put in: the two notes become the tuplet.
    if (k > 0 && x2 - x1 < PixelsPerTupletNote * n) {
        ErrorBox("Not enough room to put in " + std::to_string(k) + " notes.");
        return false;
    }
    if (score.Stave(ends.stave).nobj + k > AddLimit) {
        ErrorBox("Too many objects on stave");
        return false;
    }

    // Opened after the refusals, so a false return has changed nothing in the score.
    EditTransaction edit(score, session, UndoScope::Stave(ends.stave));
    const std::uint16_t ratio = std::uint16_t(MakeTimeSig(n, answers.timeOf));
    // Taken before the loop, so the new notes do not affect it; all of them get this one position.
    const int p = TupletPitch(score, ends.stave, x1, x2, first.note.s == stemUp);
    TStave& st = score.Stave(ends.stave);
    int previous = ends.first;
    for (int i = 1; i <= k; ++i) {
        TScoreObject* made = AppendObject(st, AddLimit);
        if (!made)
            break;
        const int index = st.nobj;
        TScoreObject& note = *made;
        note.typ = otNote;
        // The k notes divide the span into k + 1 equal parts: from 100 to 160 with k = 2 they
        // stand at 120 and 140.
        note.x = std::int16_t(x1 + RoundHalfEven(double(x2 - x1) * i / (k + 1)));
        note.note.p = std::int8_t(p);
        note.y = StavePositionY(score, ends.stave, p);
        note.note.d = first.note.d;
        note.note.s = first.note.s;
        note.note.dm = ratio;
        if (answers.beamed)
            BeamOn(score, ends.stave, previous, index);
        previous = index;
    }
    // Closes the chain at the second end. With k = 0 no beam is made and the two notes keep what
    // they have.
    if (answers.beamed && answers.includeLast && k > 0)
        BeamOn(score, ends.stave, previous, ends.second);
    st.objects[ends.first].note.dm = ratio;
    ByteSet tuplet;
    tuplet.set(std::size_t(ends.first));
    // The new notes are the last k objects, which the check against AddLimit made room for: 20
    // objects and k = 2 give 21 and 22.
    for (int i = st.nobj - k + 1; i <= st.nobj; ++i)
        tuplet.set(std::size_t(i));
    if (answers.includeLast) {
        st.objects[ends.second].note.dm = ratio;
        tuplet.set(std::size_t(ends.second));
    }
    MarkTupletGroups(st, tuplet, n, answers.legLength);
    edit.Changed(ends.stave);
    session.SelectionCount = 0;
    return true;
}

} // namespace tuplets
