/*
 * Answers questions about the notes of a score: how a stave position sounds, which way a stem
 * goes, which note at or left of an x fits; it also makes the members of a chord agree. A position
 * p counts steps from the middle line, which is 0, upwards positive. Objects are numbered from 1,
 * so index searches answer 0 for none. Stems may be stored as automatic, and some searches compare
 * the stored value while others resolve it through StemDirection first. The one piece of shared
 * state is the chord layout set by SetChordLayout, which NormaliseChord consults through
 * ChordIsBeamed.
 */
#include "model/lookups.h"

#include "model/beam_links.h"
#include "model/program_settings.h"
#include "model/groups.h"
#include "model/object_access.h"
#include "model/utilities.h"
#include "model/score_window.h"
#include "model/symbols.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Floor division and modulo, for positions far below the stave.
int FloorDiv(int a, int b)
{
    // C++ division rounds towards zero, so a quotient with a remainder and operands of unlike sign
    // is one too high: -1 / 7 gives 0 and becomes -1.
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int FloorMod(int a, int b)
{
    // For a positive b the result lies in 0..b-1, fit to index a table: FloorMod(-1, 7) is -1 + 7
    // = 6.
    return a - FloorDiv(a, b) * b;
}

bool IsRealNote(const TScoreObject& o)
{
    return o.typ == otNote && !o.note.rest;
}

// Objects 1..nobj of a stave, or nothing for a stave that does not exist.
int ObjectCount(const Score& score, int stave)
{
    // Stave 0 passes when its pointer is set; a null pointer counts as no objects.
    if (stave < 0 || stave > score.NStaves || !score.Staves[stave])
        return 0;
    // The cap keeps loops inside the object array even when nobj is too large.
    return std::min<int>(score.Stave(stave).nobj, MaxObjects);
}

struct ClefPitchRow {
    // The letter of the middle line, counted from A modulo 7: -4 for the bass clef is 3, a D.
    int letterOffset;
    int middleLine;     // semitone of the middle line
    int steps[7];       // semitones of the seven positions above it
};

// Indexed by clef kind, so the rows must stay in that order. The first step of a row is 0, the
// middle line itself, and the pattern repeats every seven positions, 12 semitones higher.
constexpr ClefPitchRow ClefPitch[ClefKindCount] = {
    {1, 71, {0, 1, 3, 5, 6, 8, 10}},    // treble: B
    {-4, 50, {0, 2, 3, 5, 7, 9, 10}},   // bass: D
    {2, 60, {0, 2, 4, 5, 7, 9, 11}},    // alto: C
    {0, 57, {0, 2, 3, 5, 7, 8, 10}},    // tenor: A
    {1, 71, {0, 1, 3, 5, 6, 8, 10}},    // none
    {1, 71, {0, 1, 3, 5, 6, 8, 10}},    // percussion
    {1, 71, {0, 1, 3, 5, 6, 8, 10}},
};

const ClefPitchRow& PitchRow(int clef)
{
    // A clef outside the table reads as treble, so a bad value cannot index past the rows.
    return ClefPitch[clef >= 0 && clef < ClefKindCount ? clef : ckTreble];
}

// Not owned: nothing here deletes it, so it must outlive its use or be reset to null.
ChordLayout* g_chordLayout = nullptr;

bool ChordIsBeamed(const Score& score, int stave, int note, const TObjectSet& chord)
{
    // An installed layout decides alone; the members' own links count only without one. Then a
    // single member linked on either side makes the whole chord beamed.
    if (g_chordLayout)
        return g_chordLayout->LayoutChordNote(score, stave, note, chord);
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= ObjectCount(score, stave); ++i)
        if (chord.test(std::size_t(i)) && (s.objects[i].note.b_lf || s.objects[i].note.b_rt))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Pitch and note letters

char NoteLetter(int clef, int p)
{
    if (clef == ckNone)
        return '?';
    // The 49 is a multiple of 7 and leaves the letter unchanged. Treble at p -1 gives 1 - 1 + 49 =
    // 49, remainder 0, an A; bass at p 0 gives 45, remainder 3, a D.
    return char('A' + FloorMod(PitchRow(clef).letterOffset + p + 49, 7));
}

// Positive keys count sharps and negative ones flats, each in the order the signature adds them.
// Key 2 raises F and C; key -3 lowers B, E and A.
int KeyAlteration(int key, char letter)
{
    static constexpr char sharps[] = "FCGDAEB";
    static constexpr char flats[] = "BEADGCF";
    // The limit of seven keeps the loop inside the letter strings. The '?' that NoteLetter gives
    // without a clef also ends here as no alteration.
    if (key < -7 || key > 7 || letter < 'A' || letter > 'G')
        return 0;
    const char* order = key > 0 ? sharps : flats;
    const int count = std::abs(key);
    for (int i = 0; i < count; ++i)
        if (order[i] == letter)
            return key > 0 ? 1 : -1;
    return 0;
}

// The result is a float because quarter tones fall between the MIDI numbers. An accidental
// replaces the key's alteration and is not added to it; a code that is neither AccidentalFromKey
// nor 12..20 alters nothing.
float NoteMidiPitch(int p, int clef, int key, int accidental, int transposition)
{
    const ClefPitchRow& row = PitchRow(clef);
    double pitch = row.middleLine;
    if (p > 0) {
        // Treble at p 9 is one octave and two steps: 71 + 12 + 3 = 86.
        pitch += 12 * (p / 7) + row.steps[p % 7];
    } else if (p < 0) {
        // Below the middle line the position is lifted seven octaves, and the 84 semitones are
        // taken off again. Treble at p -1 gives q 48, so 72 - 84 + 10 = -2, and 71 becomes 69.
        const int q = p + 49;
        pitch += 12 * FloorDiv(q, 7) - 84 + row.steps[FloorMod(q, 7)];
    }
    // Semitones for codes 12 to 20 in order, so 12 lowers by one and a half and 16 is the natural.
    static constexpr double alterations[9] = {-1.5, -0.5, -2, -1, 0, 1, 2, 0.5, 1.5};
    if (accidental == AccidentalFromKey)
        pitch += KeyAlteration(key, NoteLetter(clef, p));
    else if (accidental >= 12 && accidental <= 20)
        pitch += alterations[accidental - 12];
    // The low byte is read as signed: a stored 254 transposes down by 2.
    pitch += std::int8_t(transposition);
    return float(pitch);
}

int ClefOctaveSemitones(const TClefData& clef)
{
    // When both marks are set, the octave down wins.
    if (clef.oct8dn)
        return -12;
    return clef.oct8up ? 12 : 0;
}

const char* AccidentalName(int code)
{
    switch (code) {
    case 0: return "Natural";
    case 1: return "Sharp";
    case 2: return "Double sharp";
    case -1: return "Flat";
    case -2: return "Double flat";
    default: return "???";
    }
}

std::uint8_t AccidentalGlyph(const TAccidentalData& accidental)
{
    const bool small = accidental.asz != 0;
    // Only flat, natural and sharp have a small form; the other types give the same glyph at
    // either size, and an unknown type gives 0.
    switch (accidental.atyp) {
    case -4: return 118;
    case -3: return 117;
    case -2: return 45;
    case -1: return small ? 121 : 44;
    case 0: return small ? 123 : 48;
    case 1: return small ? 122 : 46;
    case 2: return 47;
    case 3: return 228;
    case 4: return 229;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Stems

int StemDirection(const TNoteData& note)
{
    // A stored stem is returned as it is, whatever its value. Only an automatic one depends on the
    // position, and the middle line itself counts as down.
    if (note.s != stemAuto)
        return note.s;
    return note.p >= 0 ? stemDown : stemUp;
}

void ResolveStemAuto(TNoteData& note)
{
    // From here on the direction is fixed: a later change of position no longer turns the stem.
    note.s = std::uint8_t(StemDirection(note));
}

int AutomaticStem(const Score& score, const TNoteData& note)
{
    // In bagpipe scores an automatic stem follows the note's size, not its position: small notes
    // go up, full-sized ones down. Stored stems and rests take the ordinary rule.
    if (note.s != stemAuto || note.rest || !score.ScoreSettings.bagpipe)
        return StemDirection(note);
    return note.nsize != 0 ? stemUp : stemDown;
}

void ResolveAutomaticStem(const Score& score, TNoteData& note)
{
    note.s = std::uint8_t(AutomaticStem(score, note));
}

void SetNoteSize(TScoreObject& note, int size)
{
    TNoteData& n = note.note;
    n.nsize = std::uint8_t(size);
    n.validated = 0;
    // The symbol is chosen from the new size, so nsize has to be written first. Rests keep their
    // symbol, and a stem value above stemAuto is cut down to it.
    if (!n.rest)
        note.sy = NoteSymbol(n.d, std::min<int>(n.s, stemAuto), n.nsize);
}

// Gives a note beamed to the left the direction that suits the whole group, by counting how its
// notes lie around the middle line. The note may be a copy outside the stave, since it is reached
// by reference and only its links are followed.
int AutoStemDirection(const Score& score, int stave, const TNoteData& note)
{
    // Only an automatic stem with a link to the left is weighed as a group; a first note of a
    // beam, which has no such link, is judged alone. Bagpipe scores have their own rule.
    if (note.s != stemAuto || note.rest || score.ScoreSettings.bagpipe || note.d < 4 || note.b_lf == 0
        || !StaveExists(score, stave))
        return AutomaticStem(score, note);

    int below = 0, on = 0, above = 0;
    int lowest = note.p, highest = note.p;
    auto count = [&](const TNoteData& n) {
        if (n.p < 0)
            ++below;
        else if (n.p == 0)
            ++on;
        else
            ++above;
        lowest = std::min<int>(lowest, n.p);
        highest = std::max<int>(highest, n.p);
    };
    // The note itself is counted once here; the two walks add only its neighbours.
    count(note);

    // The walks stay on this stave: a link that leads to the stave above or
    // below ends them. The step limit guards against loops in damaged files.
    const TNoteData* n = &note;
    for (int steps = 0; steps < MaxObjects && n->b_lf && !n->b_bup && !n->b_bdn; ++steps) {
        const TScoreObject* prev = NotePtr(score, stave, n->b_lf);
        if (!prev || prev->note.boup || prev->note.bodn)
            break;
        n = &prev->note;
        count(*n);
    }
    // The second walk starts again from the note itself, not from where the first one ended.
    n = &note;
    for (int steps = 0; steps < MaxObjects && n->b_rt && !n->boup && !n->bodn; ++steps) {
        const TScoreObject* next = NotePtr(score, stave, n->b_rt);
        if (!next || next->note.b_bup || next->note.b_bdn)
            break;
        n = &next->note;
        count(*n);
    }

    const int total = below + on + above;
    // True when the lowest note lies farther from the middle line than the highest: with 2 and -5,
    // 2 is less than 5, so the stem goes up. Equal distances give false, and so down.
    const bool highestNearer = std::abs(highest) < std::abs(lowest);
    // The left link may lead to another stave or to no note, which leaves the note alone.
    if (total == 1)
        return StemDirection(note);
    if (total == 2) {
        if (below == 2)
            return stemUp;
        if (above == 2)
            return stemDown;
        if (above == 1 && below == 1)
            return highestNearer ? stemUp : stemDown;
        if (on == 1 && below == 1)
            return stemDown;
        if (on == 1 && above == 1)
            return stemUp;
        return stemDown;   // both on the middle line
    }
    // Notes on the middle line count with those above. Positions 3, 0, -1 and -2 make two against
    // two, so the outer notes decide: 3 is farther than -2 and the stem goes down.
    if (on + above > below)
        return stemDown;
    if (on + above < below)
        return stemUp;
    return highestNearer ? stemUp : stemDown;
}

// ---------------------------------------------------------------------------
// Notes at an x

int FindNoteAtX(const Score& score, const EditSession& session, int stave, int x, std::uint8_t stems, TNoteData& out, bool& found)
{
    found = false;
    int last = ObjectCount(score, stave);
    // On the current stave the last object is left out while an object is pending.
    if (session.ObjectPending && stave == session.CurStave)
        --last;
    int maxTbars = 0;
    TNoteData acc{};
    for (int i = 1; i <= last; ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        // The set has one bit for each stem value: bit 0 for stem 0, up to bit 7. Larger values
        // are refused before the shift.
        if (!IsRealNote(o) || o.x != x || o.note.s > 7 || !((stems >> o.note.s) & 1))
            continue;
        const TNoteData& n = o.note;
        if (!found) {
            acc = n;
        } else {
            // Fields not merged below, such as position and duration, come from the match with the
            // highest index. Dots and tbars keep the maximum, links and signs the latest nonzero
            // value, and flags are joined by or.
            TNoteData merged = n;
            merged.dots = std::max(acc.dots, n.dots);
            merged.tbars = std::max(acc.tbars, n.tbars);
            merged.b_lf = n.b_lf ? n.b_lf : acc.b_lf;
            merged.b_rt = n.b_rt ? n.b_rt : acc.b_rt;
            merged.stac = n.stac ? n.stac : acc.stac;
            merged.emp = n.emp ? n.emp : acc.emp;
            merged.b_bup = acc.b_bup || n.b_bup;
            merged.b_bdn = acc.b_bdn || n.b_bdn;
            merged.boup = acc.boup || n.boup;
            merged.bodn = acc.bodn || n.bodn;
            merged.strem = acc.strem || n.strem;
            merged.btrem = acc.btrem || n.btrem;
            acc = merged;
        }
        found = true;
        maxTbars = acc.tbars;
    }
    if (found)
        out = acc;
    return maxTbars;
}

bool NoteValueAtPitch(const Score& score, int stave, int x, int p, int& d)
{
    // The first match in index order decides, and d stays as it was when there is none.
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        if (IsRealNote(o) && o.x == x && o.note.p == p) {
            d = o.note.d;
            return true;
        }
    }
    return false;
}

bool HasSameNoteAt(const Score& score, int stave, int x, const TNoteData& note)
{
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        // Stems are compared as stored, so an automatic stem does not equal one fixed in the
        // direction it would take.
        if (IsRealNote(o) && o.x == x && o.note.s == note.s && o.note.p == note.p)
            return true;
    }
    return false;
}

// The outermost note at x: the highest when s is 0, otherwise the lowest. Stems are not compared,
// and of notes at the same position the one with the lowest index stays.
int ChordEndNote(const Score& score, int stave, int x, int s)
{
    int best = 0;
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        if (!IsRealNote(o) || o.x != x)
            continue;
        if (best == 0) {
            best = i;
            continue;
        }
        const int bestP = score.Stave(stave).objects[best].note.p;
        if (s == 0 ? o.note.p > bestP : o.note.p < bestP)
            best = i;
    }
    return best;
}

int FindChordNoteLike(const Score& score, int stave, int x, const TNoteData& note)
{
    if (ObjectCount(score, stave) == 0)
        return 0;
    const TObjectSet set = NotesAtX(score, stave, x);
    // The given note's stem is resolved but the members' are compared as stored, so a member still
    // on automatic never matches. It must also have a beam to its left.
    const int stem = StemDirection(note);
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        const TNoteData& n = score.Stave(stave).objects[i].note;
        if (set.test(std::size_t(i)) && n.s == stem && n.b_lf != 0)
            return i;
    }
    return 0;
}

namespace {

// The object nearest to the left of x (strictly) that passes the test; of
// several at one x the last in index order.
template <typename Test>
int NearestLeft(const Score& score, int stave, int x, Test test)
{
    int best = 0;
    int bestX = 0;
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        // The test on best is needed because bestX starts at 0, which would shut out objects at a
        // negative x.
        if (o.x < x && test(o) && (best == 0 || o.x >= bestX)) {
            best = i;
            bestX = o.x;
        }
    }
    return best;
}

} // namespace

int NearestNoteOnStave(const Score& score, int stave, int p, int x)
{
    // Rests are not filtered out here: one stored with this p counts too.
    return NearestLeft(score, stave, x, [p](const TScoreObject& o) { return o.typ == otNote && o.note.p == p; });
}

int NearestStemmedNoteLeft(const Score& score, const EditSession& session, int stave, int d, int x)
{
    // Searches only while a sounding note is pending. Found notes are compared by resolved
    // direction, so automatic stems take part.
    if (!session.ObjectPending || !IsRealNote(session.PendingObject))
        return 0;
    return NearestLeft(score, stave, x,
                       [d](const TScoreObject& o) { return IsRealNote(o) && StemDirection(o.note) == d; });
}

int FindBeamCandidateLeft(const Score& score, int stave, const TNoteData& note, int x)
{
    // A partner must be short enough to carry a beam, have its right side free and show its tail.
    auto beamable = [](const TScoreObject& o) { return o.note.d >= 4 && o.note.b_rt == 0 && o.note.showTail; };
    if (note.s == stemAuto) {
        // On automatic stems no stem is the note's own yet: it beams to the
        // note just before it (the chord there), whichever way either stem
        // would go alone, or to none when that one cannot take a beam.
        const int before = NearestLeft(score, stave, x, [&](const TScoreObject& o) {
            return IsRealNote(o) && o.note.nsize == note.nsize;
        });
        if (before == 0)
            return 0;
        // The second search is held to the x just found, so a chord may offer another of its
        // members, but nothing farther left. With a note too long to beam at x 100 and a beamable
        // one at 80, a note at 120 gets none.
        const int beforeX = score.Stave(stave).objects[before].x;
        return NearestLeft(score, stave, x, [&](const TScoreObject& o) {
            return IsRealNote(o) && o.x == beforeX && o.note.nsize == note.nsize && beamable(o);
        });
    }
    // With a fixed stem the search passes over notes that cannot take the beam, so in such a case
    // the one at 80 is found if stem and size agree.
    return NearestLeft(score, stave, x, [&](const TScoreObject& o) {
        return IsRealNote(o) && o.note.s == note.s && o.note.nsize == note.nsize && beamable(o);
    });
}

void ResolveBeamedStem(const Score& score, int stave, TNoteData& note)
{
    // A beam that stays on the stave takes over its left partner's stem. The link must therefore
    // be set, and the partner's stem settled, before this call; otherwise the note is judged
    // alone.
    if (note.s == stemAuto && note.b_lf && !note.b_bup && !note.b_bdn && !score.ScoreSettings.bagpipe) {
        const TScoreObject* partner = NotePtr(score, stave, note.b_lf);
        if (partner && (partner->note.s == stemUp || partner->note.s == stemDown)) {
            note.s = partner->note.s;
            return;
        }
    }
    ResolveAutomaticStem(score, note);
}

int FirstNoteAtPitch(const Score& score, int stave, int p)
{
    if (!StaveExists(score, stave))
        return 0;
    // First means lowest index, not leftmost; LastNoteAtPitch likewise goes by index.
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        if (IsRealNote(o) && o.note.p == p)
            return i;
    }
    return 0;
}

int LastNoteAtPitch(const Score& score, int stave, int p)
{
    if (!StaveExists(score, stave))
        return 0;
    for (int i = ObjectCount(score, stave); i >= 1; --i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        if (IsRealNote(o) && o.note.p == p)
            return i;
    }
    return 0;
}

int LastNoteInVoice(const Score& score, int stave, int s)
{
    for (int i = ObjectCount(score, stave); i >= 1; --i) {
        const TScoreObject& o = score.Stave(stave).objects[i];
        // The stored stem stands for the voice, so notes still on automatic are found only when s
        // is stemAuto.
        if (IsRealNote(o) && o.note.s == s)
            return i;
    }
    return 0;
}

bool SameNote(const TNoteData& a, const TNoteData& b)
{
    // An open stem, none or automatic, takes the other note's value and so matches anything; two
    // open ones match each other.
    int sa = a.s, sb = b.s;
    if (sa == stemNone || sa == stemAuto)
        sa = sb;
    if (sb == stemNone || sb == stemAuto)
        sb = sa;
    if (a.p != b.p || sa != sb || bool(a.rest) != bool(b.rest))
        return false;
    // Unequal durations still match when they lie on either side of the limit: 2 and 4 do, 3 and 4
    // do not.
    return a.d == b.d || ((a.d > 2) != (b.d > 2));
}

void ClearNoteValidated(Score& score, int stave)
{
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        TScoreObject& o = score.Stave(stave).objects[i];
        // Rests are cleared as well, since only the type is tested.
        if (o.typ == otNote)
            o.note.validated = 0;
    }
}

// ---------------------------------------------------------------------------
// Chords

void SetChordLayout(ChordLayout* layout)
{
    // Replaces the layout for all scores; null returns ChordIsBeamed to reading the links.
    g_chordLayout = layout;
}

// Moves the beam links of a chord's members to its end note, so that one note carries them.
// Returns whether a link moved; a chord of fewer than two members has nothing to gather.
bool GatherChordBeams(Score& score, int stave, int x, int s)
{
    if (!StaveExists(score, stave))
        return false;
    const TObjectSet chord = ChordMembers(score, stave, x, std::uint8_t(s));
    if (chord.count() < 2)
        return false;
    const int end = ChordEndNote(score, stave, x, s);
    if (end == 0)
        return false;
    TNoteData& e = score.Stave(stave).objects[end].note;
    bool moved = false;
    for (int i = 1; i <= ObjectCount(score, stave); ++i) {
        if (i == end || !chord.test(std::size_t(i)))
            continue;
        TNoteData& m = score.Stave(stave).objects[i].note;
        // The partner is pointed at the end note before the member's link is cleared, because the
        // link is what leads to it. With end 7 and member 4 linked on to 9, 9 then links back to
        // 7, 7 on to 9, and 4 to nothing.
        if (m.b_rt) {
            if (TScoreObject* p = NotePtr(score, BeamOnStave(score, stave, i), m.b_rt))
                p->note.b_lf = std::uint8_t(end);
            e.b_rt = m.b_rt;
            m.b_rt = 0;
            moved = true;
        }
        if (m.b_lf) {
            if (TScoreObject* p = NotePtr(score, BeamBackStave(score, stave, i), m.b_lf))
                p->note.b_rt = std::uint8_t(end);
            // If several members have a link on this side, the one with the highest index stays
            // with the end note.
            e.b_lf = m.b_lf;
            m.b_lf = 0;
            moved = true;
        }
    }
    return moved;
}

// Makes all members of the chord around note i alike. The first pass only reads and collects, the
// second writes, so no member is judged by values already changed.
void NormaliseChord(Score& score, int stave, int i)
{
    const TScoreObject* note = NotePtr(score, stave, i);
    if (!note || note->note.rest)
        return;
    const TObjectSet chord = ChordMembers(score, stave, note->x, note->note.s);
    TStave& st = score.Stave(stave);
    const int n = ObjectCount(score, stave);

    TNoteData common{};
    for (int k = 1; k <= n; ++k) {
        if (!chord.test(std::size_t(k)))
            continue;
        const TNoteData& m = st.objects[k].note;
        // The larger d is the shorter duration, so the shortest member sets the value. Members
        // with dots 0 and 1 and tbars 2 and 1 all end with dots 1 and tbars 2.
        common.d = std::max(common.d, m.d);
        common.dots = std::max(common.dots, m.dots);
        common.tbars = std::max(common.tbars, m.tbars);
        common.showTail = std::max(common.showTail, m.showTail);
        common.wrongSide = std::max(common.wrongSide, m.wrongSide);
        if (m.b_lf)
            common.b_lf = m.b_lf;
        if (m.b_rt)
            common.b_rt = m.b_rt;
        common.b_bup |= m.b_bup;
        common.b_bdn |= m.b_bdn;
        common.boup |= m.boup;
        common.bodn |= m.bodn;
        common.singleb |= m.singleb;
        common.btrem |= m.btrem;
        common.strem |= m.strem;
    }
    // Without a beam the collected links, stave crossings and beam flags must not be spread to the
    // other members.
    if (!ChordIsBeamed(score, stave, i, chord)) {
        common.b_lf = common.b_rt = 0;
        common.b_bup = common.b_bdn = common.boup = common.bodn = 0;
        common.singleb = common.btrem = common.strem = 0;
    }
    for (int k = 1; k <= n; ++k) {
        if (!chord.test(std::size_t(k)))
            continue;
        TNoteData& m = st.objects[k].note;
        m.d = common.d;
        m.dots = common.dots;
        m.tbars = common.tbars;
        m.showTail = common.showTail;
        m.wrongSide = common.wrongSide;
        m.b_lf = common.b_lf;
        m.b_rt = common.b_rt;
        m.b_bup = common.b_bup != 0;
        m.b_bdn = common.b_bdn != 0;
        m.boup = common.boup != 0;
        m.bodn = common.bodn != 0;
        m.singleb = common.singleb != 0;
        m.btrem = common.btrem != 0;
        m.strem = common.strem != 0;
    }
}

// Here note i leads and its values overwrite the others', where NormaliseChord takes the largest
// of all. Position and beam links are not copied.
void CopyNoteToChord(Score& score, int stave, int i)
{
    const TScoreObject* note = NotePtr(score, stave, i);
    if (!note)
        return;
    const TNoteData src = note->note;
    const TObjectSet chord = ChordMembers(score, stave, note->x, src.s);
    TStave& st = score.Stave(stave);
    const int n = ObjectCount(score, stave);
    int lastBack = 0, lastOn = 0;
    for (int k = 1; k <= n; ++k) {
        if (!chord.test(std::size_t(k)))
            continue;
        TNoteData& m = st.objects[k].note;
        if (k != i) {
            m.d = src.d;
            m.dots = src.dots;
            m.emp = src.emp;
            m.stac = src.stac;
            m.linc = src.linc;
            m.flatb = src.flatb;
            m.bar = src.bar;
            m.xautosh = src.xautosh;
        }
        // Note i is included, since the link to cut may be its own.
        if (m.b_lf)
            lastBack = k;
        if (m.b_rt)
            lastOn = k;
    }
    if (src.d > durCrotchet)
        return;
    // A crotchet or longer carries no beam: cut the chord's links on both
    // sides, the partners' matching links with them.
    if (lastBack)
        CutBeamBack(score, stave, lastBack);
    if (lastOn)
        CutBeamOn(score, stave, lastOn);
}

// ---------------------------------------------------------------------------
// Systems

int StavesPerSystem(const Score& score)
{
    // Answers 0 for a score without staves and -1 when systems differ in size: staves 1-4 and 5-8
    // give 4, while 1-4 and 5-7 give -1.
    if (score.NStaves == 0)
        return 0;
    const int size = StavesInSystem(score, 1);
    for (int first = 1; first <= score.NStaves;) {
        const StaveRange system = GetStaveGroup(score, first);
        if (system.last - system.first + 1 != size)
            return -1;
        first = system.last + 1;
    }
    return size;
}

// Keeps the right end in place and scales each distance to it. With maxx 500 and the start moved
// from 100 to 200 the ratio is 300 / 400, so a bar at 300 goes to 500 - 150 = 350. An empty result
// means there is nothing to rescale.
std::vector<int> RescaledBarPositions(int maxx, int oldStart, int newStart, std::vector<int> old)
{
    // A stave whose right end is at or left of the old start has no room
    // to scale (and would divide by zero).
    if (oldStart == newStart || maxx <= oldStart || old.size() < 2)
        return {};
    const double ratio = double(maxx - newStart) / double(maxx - oldStart);
    // Bars count from 1, and the first is put on the old start so that it lands on the new one.
    // The vector is a copy, so the caller's stays unchanged.
    old[1] = oldStart;
    std::vector<int> result(old.size(), 0);
    for (std::size_t k = 1; k < old.size(); ++k)
        result[k] = maxx - int(RoundHalfEven(double(maxx - old[k]) * ratio));
    return result;
}

// ---------------------------------------------------------------------------
// Ranges and drag bands

bool CurveWithinX(const Score& score, int stave, int i, int x1, int x2)
{
    const TScoreObject* o = ObjectPtr(score, stave, i);
    if (!o)
        return false;
    // Both ends of the range count as inside.
    auto inside = [x1, x2](const TScoreObject& p) { return x1 <= p.x && p.x <= x2; };
    if (!inside(*o))
        return false;
    if (o->typ != otCurve)
        return true;
    // A curve counts only with its whole chain, followed to the right and then to the left. A side
    // ends at a link to no curve, and the step limit ends a chain that loops.
    for (bool forward : {true, false}) {
        const TScoreObject* p = o;
        for (int steps = 0; steps < MaxObjects; ++steps) {
            const int next = forward ? p->curve.c_rt : p->curve.c_lf;
            p = ObjectPtr(score, stave, next);
            if (!p || p->typ != otCurve)
                break;
            if (!inside(*p))
                return false;
        }
    }
    return true;
}

Rect ObjectBandRect(Score& score, const EditSession& session, int stave, int i, Point point)
{
    const TScoreObject* o = ObjectPtr(score, stave, i);
    if (o && o->typ == otNote)
        return NoteBandRect(score, session, stave, i, point);
    const ScoreWindow& win = session.Window();
    Rect r{0, 0, win.PageImageWidth() - 5, win.PageImageHeight() - 5};
    const std::uint8_t level = session.Window().Options().UserLevel;
    // At these levels, and for a missing stave, the band is the whole page image less its margin.
    if (level == 3 || level == 4 || !StaveExists(score, stave))
        return r;
    const std::uint16_t page = session.CurrentPage();
    // The index tests come first, so the neighbour's height is read only where a neighbour on the
    // same page exists. A stave between neighbours at 200 and 400 gets the band 200 to 400.
    const bool pageTop = stave <= 1 || stave == firststaveonpage(score, page);
    const bool pageBottom = stave >= score.NStaves || stave == laststaveonpage(score, page);
    r.top = pageTop ? 0 : score.Stave(stave - 1).sy;
    if (!pageBottom)
        r.bottom = score.Stave(stave + 1).sy;
    return r;
}

Rect NoteBandRect(const Score& score, const EditSession& session, int stave, int i, Point point)
{
    const TScoreObject* o = NotePtr(score, stave, i);
    const ScoreWindow& win = session.Window();
    if (!o || !StaveExists(score, stave))
        return Rect{0, 0, win.PageImageWidth(), win.PageImageHeight()};
    const TStave& st = score.Stave(stave);
    const TNoteData& n = o->note;
    // A rest or an unbeamed note may move over the full width of its stave.
    if (n.rest || (n.b_lf == 0 && n.b_rt == 0))
        return Rect{st.minx, 0, st.maxx, win.PageImageHeight()};
    const bool small = n.nsize != 0;
    int right = st.maxx;
    if (n.b_rt) {
        // A beam may cross to another stave, so the partner's stave is looked up first. If the
        // partner is not found, the stave's edge stays the limit.
        if (const TScoreObject* p = ObjectPtr(score, BeamOnStave(score, stave, i), n.b_rt))
            right = p->x - (small ? 3 : 10);
    }
    int left = st.minx;
    if (n.b_lf) {
        if (const TScoreObject* p = ObjectPtr(score, BeamBackStave(score, stave, i), n.b_lf))
            left = p->x + (small ? 5 : 10);
    }
    // The band is for the pointer, which keeps its offset from the note on
    // both sides.
    const int d = point.x - o->x;
    // With partners at 100 and 200 a full-sized note may stand from 110 to 190; held 3 to the
    // right of its x, the pointer gets 113 to 193.
    return Rect{left + d, 0, right + d, win.PageImageHeight() - 4};
}
