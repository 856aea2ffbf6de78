/*
 * Answers questions about the objects of one stave by scanning its records, and hands back object
 * indexes or sets of them. Indexes run from 1, so 0 is free to mean "none". The forms that take a
 * score fetch the stave and pass it to their counterpart ending in Of, where the scan is done.
 * Grace notes are defined through cue notes, and dotting a chord joins the chord and grace note
 * sets before it writes to the score. An index or set holds only until packing sorts and renumbers
 * the stave.
 */
#include "model/object_queries.h"

#include "model/horizontal_measures.h"
#include "model/object_access.h"
#include "model/object_kinds.h"
#include "model/text_objects.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The type is tested first, because the note fields mean something only in a note's record.
bool IsNoteAt(const TScoreObject& o, int x)
{
    return o.typ == otNote && !o.note.rest && o.x == x;
}

} // namespace

std::int32_t MinYOfObjectSet(const Score& score, int stave, const TObjectSet& set)
{
    std::int32_t y = MaxInt;
    // Bits of the set beyond the stave's object count are ignored, so a set holding only such bits
    // answers like an empty one.
    for (int i = 1; i <= ObjectCount(score.Stave(stave)); ++i)
        if (set.test(std::size_t(i))) {
            const std::int32_t objectY = score.Stave(stave).objects[i].y;   // a copy: the record is packed
            y = std::min(y, objectY);
        }
    return y;
}

std::int32_t MaxYOfObjectSet(const Score& score, int stave, const TObjectSet& set)
{
    std::int32_t y = -MaxInt;
    for (int i = 1; i <= ObjectCount(score.Stave(stave)); ++i)
        if (set.test(std::size_t(i))) {
            const std::int32_t objectY = score.Stave(stave).objects[i].y;   // a copy: the record is packed
            y = std::max(y, objectY);
        }
    return y;
}

std::uint8_t NextTremoloBars(const TNoteData& note)
{
    if (note.d >= durHemidemisemiquaver)
        return note.tbars;
    // The beams of the note value itself: a quaver's one and so on.
    const int own = note.d <= durCrotchet ? 0 : note.d - durCrotchet;
    // A semiquaver has own = 2: from 0 the count goes to 1, which its beams would hide, so it
    // becomes 3; then come 4 and 0 again.
    int next = note.tbars >= 4 ? 0 : note.tbars + 1;
    if (next > 0 && next <= own)
        next = own + 1;
    return std::uint8_t(next);
}

TObjectSet NotesAtXOf(const TStave& stave, int x)
{
    TObjectSet set;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i)
        if (IsNoteAt(stave.objects[i], x))
            set.set(std::size_t(i));
    return set;
}

TObjectSet NotesAtX(const Score& score, int stave, int x)
{
    return NotesAtXOf(score.Stave(stave), x);
}

// Size is not tested, so a small note with the same x and stem byte belongs to the chord too.
TObjectSet ChordMembersOf(const TStave& stave, int x, std::uint8_t stem)
{
    TObjectSet set;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (IsNoteAt(o, x) && o.note.s == stem)
            set.set(std::size_t(i));
    }
    return set;
}

TObjectSet ChordMembers(const Score& score, int stave, int x, std::uint8_t stem)
{
    return ChordMembersOf(score.Stave(stave), x, stem);
}

int AccidentalOfNote(const Score& score, int stave, int x, int p)
{
    if (!StaveExists(score, stave))
        return 0;
    const TStave& st = score.Stave(stave);
    const int count = ObjectCount(st);
    // The lead lets an accidental stand slightly right of its note and still sort before it. With
    // x = 100 and a lead of 5, places 80 to 104 qualify.
    const auto packLead = ObjectKind(otAccidental).packLead;
    int found = 0;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& a = st.objects[i];
        if (a.typ != otAccidental || a.accidental.ap != p || a.x < x - AccidentalReach
            || a.x >= x + (packLead ? packLead(a) : 0))
            continue;
        // Both ends are excluded, so other notes at x itself do not block the match; a rest in
        // between does.
        const int from = std::min<int>(a.x, x), to = std::max<int>(a.x, x);
        bool between = false;
        for (int j = 1; j <= count && !between; ++j) {
            const TScoreObject& n = st.objects[j];
            between = n.typ == otNote && n.x > from && n.x < to;
        }
        // The strict comparison leaves the lower index in place when two accidentals are equally
        // near.
        if (!between && (!found || std::abs(a.x - x) < std::abs(st.objects[found].x - x)))
            found = i;
    }
    return found;
}

// Unlike IsGraceNote, this goes by size alone, so a cue note at x is included.
TObjectSet GraceNotesAtXOf(const TStave& stave, int x)
{
    TObjectSet set;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (IsNoteAt(o, x) && (o.note.nsize == 1 || o.note.nsize == 5))
            set.set(std::size_t(i));
    }
    return set;
}

TObjectSet GraceNotesAtX(const Score& score, int stave, int x)
{
    return GraceNotesAtXOf(score.Stave(stave), x);
}

bool IsCueNote(const TStave& stave, int i, int barEnd)
{
    // Notes this close stand together (as neatening takes them).
    constexpr int Together = 3;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    if (i < 1 || i > count)
        return false;
    const TScoreObject& cue = stave.objects[i];
    if (cue.typ != otNote || cue.note.rest || cue.note.nsize != 1)
        return false;
    // Looks both ways along the stave, and a rest of normal size counts as well: for a cue at x =
    // 100, one at 97 or 103 rules it out.
    for (int j = 1; j <= count; ++j) {
        const TScoreObject& o = stave.objects[j];
        if (o.typ == otNote && o.note.nsize == 0 && std::abs(o.x - cue.x) <= Together)
            return false;
    }
    // Takes index order as left to right. The bar's end is tested before the note, so a note
    // exactly at barEnd already belongs to the next bar. Small notes are passed over.
    for (int j = i + 1; j <= count; ++j) {
        const TScoreObject& o = stave.objects[j];
        if (o.typ == otBarline || o.x >= barEnd)
            return true;
        if (o.typ == otNote && o.note.nsize == 0)
            return o.note.rest;
    }
    return true;
}

bool IsGraceNote(const TStave& stave, int i, int barEnd)
{
    if (i < 1 || i > std::min<int>(stave.nobj, MaxObjects))
        return false;
    const TScoreObject& o = stave.objects[i];
    // Small rests and notes of size 5 fail the cue test at once, and so count as grace notes here.
    return o.typ == otNote && o.note.nsize != 0 && !IsCueNote(stave, i, barEnd);
}

int SetChordDots(Score& score, int stave, int i, std::uint8_t dots)
{
    const TScoreObject* note = NotePtr(score, stave, i);
    if (!note)
        return 0;
    // The chord is limited to the note's own stem, while grace notes join whatever their stem.
    TObjectSet members = ChordMembers(score, stave, note->x, note->note.s);
    members |= GraceNotesAtX(score, stave, note->x);
    TStave& st = score.Stave(stave);
    int changed = 0;
    for (int k = 1; k <= st.nobj && k <= MaxObjects; ++k) {
        // Members that already have these dots are not counted, so 0 can also mean that nothing
        // needed changing.
        if (members.test(std::size_t(k)) && st.objects[k].note.dots != dots) {
            st.objects[k].note.dots = dots;
            ++changed;
        }
    }
    return changed;
}

std::string JoinedObjectTextOf(const TStave& stave, int index)
{
    std::string text;
    ByteSet visited;
    // The visited set ends a chain that links back on itself: 4 to 7 to 4 gives each text once. A
    // link of 0 ends it normally.
    while (index > 0 && index < ObjectSlots && !visited.test(std::size_t(index))) {
        visited.set(std::size_t(index));
        const TScoreObject& o = stave.objects[index];
        if (!IsTextPieceType(o.typ))
            break;
        text += TextOf(o);
        index = TextLinkOf(o);
    }
    if (text.size() > 255)
        text.resize(255);
    return text;
}

std::string JoinedObjectText(const Score& score, int stave, int index)
{
    return JoinedObjectTextOf(score.Stave(stave), index);
}

bool IsUnselectableText(const TScoreObject& object)
{
    return IsContinuationPiece(object);
}

bool IsSelectableObject(const TScoreObject& object)
{
    return object.typ != otNothing && !IsUnselectableText(object);
}

void PrepareCurvePoints(std::vector<TCurvePoint>& points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const TCurvePoint& a, const TCurvePoint& b) { return a.x < b.x; });
    std::vector<TCurvePoint> kept;
    kept.reserve(points.size());
    // Each point is measured against its neighbour in the sorted list, even one that was dropped:
    // x values 10, 11, 12, 13 leave only 10. Kept points are therefore at least 2 apart, and of
    // several at one x only the first given can stay.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (i == 0 || points[i].x - points[i - 1].x > 1)
            kept.push_back(points[i]);
    points = std::move(kept);
}
