/*
 * Exercises the queries that editing relies on: pitch from clef and key, stem directions, notes
 * found by x, voice or pitch, chord and beam upkeep, systems, and the rectangles that limit a
 * drag. Objects are named by stave and an index from 1, and an index of 0 means none, both in
 * results and in beam links. A beam is a pair of links, b_rt on the left note and b_lf on the
 * right one, with bodn and b_bup set when the two stand on different staves. Tests that need a
 * score use the Lookups fixture; the others work on plain values.
 */
#include "model/lookups.h"
#include "model/program_settings.h"
#include "model/score_window.h"

#include "notes_fixture.h"

#include <string>
#include <vector>

namespace {

// Adds nothing to its base but gives the suite its name. GoogleTest wants one fixture per suite,
// so the tests without a score use other suite names.
class Lookups : public NotesTest {};

} // namespace

// ---------------------------------------------------------------------------
// Pitch and note letters

TEST(NotePitch, LettersUnderEachClef)
{
    // p counts steps from the middle line, which is B in the treble clef, and letters repeat each
    // seven steps. The remainder has to be taken upwards for negative p: -100 is 5 above -105, and
    // five steps up from B is G. In the bass clef 127 is 1 above 126, so D becomes E.
    struct Case {
        int clef, p;
        char letter;
    };
    const Case cases[] = {
        {ckTreble, 0, 'B'}, {ckBass, 0, 'D'},  {ckAlto, 0, 'C'},     {ckTenor, 0, 'A'},
        {ckTreble, -7, 'B'}, {ckTreble, 1, 'C'}, {ckTreble, -3, 'F'}, {ckNone, 0, '?'},
        {ckPercussion1, 0, 'B'}, {ckTreble, -100, 'G'}, {ckBass, 127, 'E'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoteLetter(c.clef, c.p), c.letter) << "clef " << c.clef << " p " << c.p;
}

TEST(NotePitch, MidiPitches)
{
    struct Case {
        const char* name;
        int p, clef, key, accidental, transposition;
        float pitch;
    };
    // An accidental argument of 0 means none, so the key applies: B in F major gives 70.
    // AccidentalCode(0) is a real natural and gives 71. Quarter tones come out as halves, which is
    // why the pitch is a float. A transposition of 255 is read as -1, and without a clef the
    // position reads as in the treble but the key's F sharp is left out.
    const Case cases[] = {
        {"treble middle line", 0, ckTreble, 0, 0, 0, 71},
        {"bass p 1", 1, ckBass, 0, 0, 0, 52},
        {"treble p -1", -1, ckTreble, 0, 0, 0, 69},
        {"quarter sharp", 0, ckTreble, 0, AccidentalCode(3), 0, 71.5f},
        {"three-quarter flat", 0, ckTreble, 0, AccidentalCode(-4), 0, 69.5f},
        {"double sharp", 0, ckTreble, 0, AccidentalCode(2), 0, 73},
        {"F sharp in G major", -3, ckTreble, 1, 0, 0, 66},
        {"F in C major", -3, ckTreble, 0, 0, 0, 65},
        {"B flat in F major", 0, ckTreble, -1, 0, 0, 70},
        {"natural overrides the key", 0, ckTreble, -1, AccidentalCode(0), 0, 71},
        {"other code ignores the key", 0, ckTreble, -1, 5, 0, 71},
        {"octave above", 7, ckTreble, 0, 0, 0, 83},
        {"octave below", -7, ckTreble, 0, 0, 0, 59},
        {"an octave and a step below", -8, ckTreble, 0, 0, 0, 57},
        {"an octave and a step above", 8, ckTreble, 0, 0, 0, 84},
        {"bass p -1", -1, ckBass, 0, 0, 0, 48},
        {"alto middle line", 0, ckAlto, 0, 0, 0, 60},
        {"tenor middle line", 0, ckTenor, 0, 0, 0, 57},
        {"transposed up", 0, ckTreble, 0, 0, 1, 72},
        {"transposition is a signed byte", 0, ckTreble, 0, 0, 255, 70},
        {"no clef takes no key", -3, ckNone, 1, 0, 0, 65},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(NoteMidiPitch(c.p, c.clef, c.key, c.accidental, c.transposition), c.pitch) << c.name;
}

TEST(NotePitch, KeyAlterations)
{
    // Sharps are added in the order F, C, G and flats in the order B, E, A, D, so two sharps reach
    // C but not G, and three flats reach A but not D. A key of 8 or an unknown letter alters
    // nothing.
    EXPECT_EQ(KeyAlteration(2, 'C'), 1);
    EXPECT_EQ(KeyAlteration(2, 'G'), 0);
    EXPECT_EQ(KeyAlteration(7, 'B'), 1);
    EXPECT_EQ(KeyAlteration(-3, 'A'), -1);
    EXPECT_EQ(KeyAlteration(-3, 'D'), 0);
    EXPECT_EQ(KeyAlteration(8, 'F'), 0);
    EXPECT_EQ(KeyAlteration(1, '?'), 0);
}

TEST(NotePitch, AccidentalNamesAndGlyphs)
{
    EXPECT_STREQ(AccidentalName(0), "Natural");
    EXPECT_STREQ(AccidentalName(2), "Double sharp");
    EXPECT_STREQ(AccidentalName(-2), "Double flat");
    // Type 3 has no name here, though it does have a glyph in the table below.
    EXPECT_STREQ(AccidentalName(3), "???");

    struct Case {
        int atyp, asz, glyph;
    };
    // Small size changes the glyph of flat, natural and sharp, while a double sharp keeps 47 in
    // both sizes. A type outside the table gives 0.
    const Case cases[] = {
        {-4, 0, 118}, {-3, 0, 117}, {-2, 0, 45}, {-1, 0, 44}, {-1, 1, 121}, {0, 0, 48}, {0, 1, 123},
        {1, 0, 46},   {1, 1, 122},  {2, 0, 47},  {2, 1, 47},  {3, 0, 228},  {4, 0, 229}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        TAccidentalData a{};
        a.atyp = std::int8_t(c.atyp);
        a.asz = std::uint8_t(c.asz);
        EXPECT_EQ(AccidentalGlyph(a), c.glyph) << c.atyp << "/" << c.asz;
    }
}

// ---------------------------------------------------------------------------
// Stems

TEST(Stems, StemDirectionResolvesOnlyAutomatic)
{
    struct Case {
        int s, p, dir;
    };
    // The boundary lies between 0 and -1: a note on the middle line turns its stem down, one step
    // lower turns it up. A stem that is already set, or set to none, passes through whatever the
    // pitch.
    const Case cases[] = {{stemAuto, 0, stemDown}, {stemAuto, -1, stemUp}, {stemAuto, 5, stemDown},
                          {stemUp, 5, stemUp},     {stemNone, 0, stemNone}, {stemDown, -5, stemDown}};
    for (const Case& c : cases) {
        TNoteData n{};
        n.s = std::uint8_t(c.s);
        n.p = std::int8_t(c.p);
        EXPECT_EQ(StemDirection(n), c.dir);
        // Writes the answer into the note, after which it can no longer be told from a stem the
        // user set. That is why StemDirection is asked first.
        ResolveStemAuto(n);
        EXPECT_EQ(n.s, c.dir);
    }
}

TEST_F(Lookups, AutoStemDirectionFollowsTheBeamGroup)
{
    struct Case {
        const char* name;
        std::vector<int> pitches;
        int dir;
    };
    // With three or more notes the larger side decides, a note on the line counting as above. On a
    // tie, the extreme nearer the line gives way: in {1, 2, -1, -5} the lowest is 5 away and the
    // highest 2, so stems go up. Equal distances go down. In a pair, a note on the line acts
    // differently: {0, -2} goes down and {0, 2} goes up.
    const Case cases[] = {
        {"one on the line, one below", {0, -2}, stemDown},
        {"both below", {-2, -3}, stemUp},
        {"both above", {2, 3}, stemDown},
        {"above nearer than below", {2, -4}, stemUp},
        {"below nearer than above", {4, -2}, stemDown},
        {"as far above as below", {3, -3}, stemDown},
        {"on the line and above", {0, 2}, stemUp},
        {"both on the line", {0, 0}, stemDown},
        {"three, more below", {-1, -2, 1}, stemUp},
        {"three, more on or above", {0, 1, -2}, stemDown},
        {"four, tie, highest nearer", {1, 2, -1, -5}, stemUp},
        {"four, tie, lowest nearer", {1, 5, -1, -2}, stemDown},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeStaves(1);
        int prev = 0;
        for (std::size_t k = 0; k < c.pitches.size(); ++k) {
            // The notes are 20 apart so that they form a beam group and not a chord.
            const int i = AddNote(1, 100 + 20 * int(k), c.pitches[k], durQuaver, stemAuto);
            if (prev)
                Beam(1, prev, i);
            prev = i;
        }
        // Asked from the last note and from the second: the whole group counts.
        EXPECT_EQ(AutoStemDirection(score, 1, N(1, prev)), c.dir) << c.name;
        // In a pair this is the last note again; in longer groups it has neighbours on both sides,
        // so the walk has to go both ways.
        EXPECT_EQ(AutoStemDirection(score, 1, N(1, 2)), c.dir) << c.name;
    }
}

TEST_F(Lookups, AutoStemDirectionOfOtherNotes)
{
    MakeStaves(2);
    const int a = AddNote(1, 100, -5, durQuaver, stemAuto);
    const int b = AddNote(1, 120, -4, durQuaver, stemAuto);
    const int c = AddNote(1, 140, 0, durCrotchet, stemAuto);
    Beam(1, a, b);
    // The first note of a group has no link back: it goes by its pitch.
    EXPECT_EQ(AutoStemDirection(score, 1, N(1, a)), stemUp);
    EXPECT_EQ(AutoStemDirection(score, 1, N(1, b)), stemUp);
    // A crotchet is not beamed.
    N(1, c).b_lf = std::uint8_t(b);
    // The link leads to a group whose stems go up, but a crotchet ignores it and goes by its own
    // pitch, 0, which is down.
    EXPECT_EQ(AutoStemDirection(score, 1, N(1, c)), stemDown);
    // A set stem stands.
    N(1, b).s = stemDown;
    EXPECT_EQ(AutoStemDirection(score, 1, N(1, b)), stemDown);

    // The group continues on the stave below: only this stave's notes count.
    N(1, b).s = stemAuto;
    // The index in b_rt now belongs to stave 2, and bodn is what says so. It is 1 here, which on
    // stave 1 would be the note a, so a walk that overlooked the flag would go to the wrong note.
    const int low = AddNote(2, 140, 6, durQuaver, stemAuto);
    N(1, b).b_rt = std::uint8_t(low);
    N(1, b).bodn = 1;
    N(2, low).b_lf = std::uint8_t(b);
    N(2, low).b_bup = 1;
    EXPECT_EQ(AutoStemDirection(score, 1, N(1, b)), stemUp);
}

TEST_F(Lookups, AutoStemWalkSurvivesALoop)
{
    MakeStaves(1);
    const int a = AddNote(1, 100, 2, durQuaver, stemAuto);
    const int b = AddNote(1, 120, 3, durQuaver, stemAuto);
    Beam(1, a, b);
    Beam(1, b, a);   // a damaged file: the chain closes on itself
    // The links never reach 0, so the walk needs an end of its own. Both notes lie above the line,
    // which makes the answer down.
    EXPECT_EQ(AutoStemDirection(score, 1, N(1, b)), stemDown);
}

// ---------------------------------------------------------------------------
// Notes at an x

TEST_F(Lookups, FindNoteAtXMergesTheChord)
{
    MakeStaves(1);
    // The attributes are spread over the two stem-up notes so that neither of them holds the whole
    // result. The stem-down note has the largest tbars, 4, to show that it stays out of the other
    // voice's answer.
    const int a = AddNote(1, 100, 0, durQuaver, stemUp);
    N(1, a).dots = 2;
    N(1, a).tbars = 1;
    N(1, a).b_lf = 5;
    N(1, a).stac = 1;
    N(1, a).boup = 1;
    const int b = AddNote(1, 100, 4, durQuaver, stemUp);
    N(1, b).tbars = 3;
    N(1, b).emp = 2;
    const int c = AddNote(1, 100, -3, durSemiquaver, stemDown);
    N(1, c).tbars = 4;
    AddNote(1, NoteSpec{100, 7, durQuaver, stemUp, true});   // a rest is not looked at

    TNoteData out{};
    bool found = false;
    // The mask picks voices by stem, bit 0 for up and bit 1 for down. The merged note takes its
    // pitch from b, dots, stac, boup and the beam link from a, and the larger tbars of the two, 3.
    EXPECT_EQ(FindNoteAtX(score, session, 1, 100, 0b0001, out, found), 3);
    ASSERT_TRUE(found);
    EXPECT_EQ(out.p, 4);
    EXPECT_EQ(out.dots, 2);
    EXPECT_EQ(out.tbars, 3);
    EXPECT_EQ(out.b_lf, 5);
    EXPECT_EQ(out.stac, 1);
    EXPECT_EQ(out.emp, 2);
    EXPECT_EQ(out.boup, 1);

    EXPECT_EQ(FindNoteAtX(score, session, 1, 100, 0b0010, out, found), 4);
    EXPECT_EQ(out.p, -3);
    // The x must match exactly, even with each bit of the mask set. The found flag is still true
    // from the call before and has to be reset.
    EXPECT_EQ(FindNoteAtX(score, session, 1, 101, 0xFF, out, found), 0);
    EXPECT_FALSE(found);

    // While a note is pending on the current stave it is the stave's last
    // object and does not count.
    const int pending = AddNote(1, 100, 9, durQuaver, stemDown);
    // The pending note is told by its place, last on the current stave, so both fields must be set
    // for it to be skipped. Once the flag is off, the same call returns its pitch, 9.
    session.ObjectPending = true;
    session.CurStave = 1;
    FindNoteAtX(score, session, 1, 100, 0b0010, out, found);
    EXPECT_EQ(out.p, -3);
    session.ObjectPending = false;
    FindNoteAtX(score, session, 1, 100, 0b0010, out, found);
    EXPECT_EQ(out.p, N(1, pending).p);
}

TEST_F(Lookups, NotesAtAnX)
{
    MakeStaves(1);
    const int low = AddNote(1, 100, -2, durMinim, stemUp);
    const int high = AddNote(1, 100, 3, durQuaver, stemUp);
    const int down = AddNote(1, 100, -5, durQuaver, stemDown);
    AddNote(1, NoteSpec{100, 8, durQuaver, stemUp, true});
    const int later = AddNote(1, 140, 3, durQuaver, stemDown);
    // Gives this note a link back, which FindChordNoteLike looks for further down. The index 9
    // matches no object here.
    N(1, high).b_lf = 9;

    int d = -1;
    EXPECT_TRUE(NoteValueAtPitch(score, 1, 100, -2, d));
    EXPECT_EQ(d, durMinim);
    EXPECT_FALSE(NoteValueAtPitch(score, 1, 100, 8, d));   // only a rest there

    TNoteData probe{};
    probe.p = 3;
    probe.s = stemUp;
    EXPECT_TRUE(HasSameNoteAt(score, 1, 100, probe));
    probe.s = stemDown;
    EXPECT_FALSE(HasSameNoteAt(score, 1, 100, probe));

    // The chord's end note looks at every voice at that x.
    EXPECT_EQ(ChordEndNote(score, 1, 100, 0), high);
    // The last argument picks the end: 0 gave the highest note, p 3, and 1 gives the lowest, p -5,
    // although the two have opposite stems. The rest at p 8 is left out, or it would have been the
    // highest.
    EXPECT_EQ(ChordEndNote(score, 1, 100, 1), down);
    EXPECT_EQ(ChordEndNote(score, 1, 101, 1), 0);

    probe.p = 1;
    probe.s = stemAuto;   // resolves to down: nothing beamed back in that voice
    EXPECT_EQ(FindChordNoteLike(score, 1, 100, probe), 0);
    probe.p = -1;         // resolves to up
    EXPECT_EQ(FindChordNoteLike(score, 1, 100, probe), high);

    EXPECT_EQ(FirstNoteAtPitch(score, 1, 3), high);
    EXPECT_EQ(LastNoteAtPitch(score, 1, 3), later);
    // The object at p 8 is a rest and doesn't count. The next two calls name staves that don't
    // exist and get 0 as well.
    EXPECT_EQ(FirstNoteAtPitch(score, 1, 8), 0);
    EXPECT_EQ(LastNoteAtPitch(score, 2, 3), 0);
    EXPECT_EQ(FirstNoteAtPitch(score, 0, 3), 0);
    // The rest was added later with its stem up too, but the last note in the voice is still the
    // one before it.
    EXPECT_EQ(LastNoteInVoice(score, 1, stemUp), high);
    EXPECT_EQ(LastNoteInVoice(score, 1, stemDown), later);
    EXPECT_EQ(LastNoteInVoice(score, 1, stemNone), 0);
    (void)low;
}

TEST_F(Lookups, NearestNotesToTheLeft)
{
    MakeStaves(1);
    const int a = AddNote(1, 50, 2, durQuaver, stemUp);
    const int b = AddNote(1, 80, 2, durQuaver, stemUp);
    const int c = AddNote(1, 90, 0, durQuaver, stemDown);
    const int small = AddNote(1, 95, 4, durQuaver, stemUp);
    N(1, small).nsize = 1;
    // A note can take a beam only while showTail is set, so it is set on each note here and
    // cleared on one at the end.
    for (int i : {a, b, c, small})
        N(1, i).showTail = 1;

    EXPECT_EQ(NearestNoteOnStave(score, 1, 2, 100), b);
    EXPECT_EQ(NearestNoteOnStave(score, 1, 2, 80), a);   // strictly left
    EXPECT_EQ(NearestNoteOnStave(score, 1, 2, 50), 0);

    // Only while a non-rest note is in hand.
    EXPECT_EQ(NearestStemmedNoteLeft(score, session, 1, stemUp, 100), 0);
    session.ObjectPending = true;
    session.PendingObject.typ = otNote;
    // Size and pitch play no part: the small note at 95 is simply the nearest with its stem up.
    EXPECT_EQ(NearestStemmedNoteLeft(score, session, 1, stemUp, 100), small);
    EXPECT_EQ(NearestStemmedNoteLeft(score, session, 1, stemDown, 100), c);
    session.PendingObject.note.rest = 1;
    EXPECT_EQ(NearestStemmedNoteLeft(score, session, 1, stemUp, 100), 0);

    // An automatic stem beams to the note just before, of the note's size,
    // whichever way the stems go; none when that one takes no beam.
    TNoteData note{};
    note.d = durQuaver;
    note.s = stemAuto;
    note.p = -3;   // up, were it alone
    // The note at 95 is nearer but small, so the search goes on to 90. That note's stem points
    // down while the new note alone would go up, and it is accepted all the same.
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), c);
    note.nsize = 1;
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), small);
    note.nsize = 0;
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 90), b);
    N(1, c).b_rt = std::uint8_t(small);   // already beamed on
    // With an automatic stem the search ends at the nearest note of the right size. As that one is
    // already beamed onward the answer is none, and the free note at 80 is not offered.
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), 0);
    N(1, c).b_rt = 0;

    // A stem set up or down keeps to its voice: the nearest note with that
    // stem that can take the beam.
    note.s = stemUp;
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), b);
    note.nsize = 1;
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), small);
    note.nsize = 0;
    N(1, b).b_rt = std::uint8_t(c);   // already beamed on
    // A set stem does let the search go past a note that is taken: 80 is beamed on, so the note at
    // 50 is next. Once its showTail is cleared there is nothing left.
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), a);
    N(1, a).showTail = 0;
    EXPECT_EQ(FindBeamCandidateLeft(score, 1, note, 100), 0);
}

TEST(Notes, SameNote)
{
    struct Case {
        const char* name;
        int da, sa, pa, db, sb, pb;
        bool same;
        bool restA = false, restB = false;   // a rest, not a note
    };
    // Minim and crotchet count as one note, while a flag or a semibreve makes a difference. An
    // automatic stem, or none, agrees with whatever stem the other has. A rest equals another rest
    // but not a note in the same place.
    const Case cases[] = {
        {"minim and crotchet", durMinim, stemUp, 2, durCrotchet, stemUp, 2, true},
        {"crotchet and quaver", durCrotchet, stemUp, 2, durQuaver, stemUp, 2, false},
        {"equal quavers", durQuaver, stemUp, 2, durQuaver, stemUp, 2, true},
        {"semibreve and minim", durSemibreve, stemUp, 2, durMinim, stemUp, 2, false},
        {"other pitch", durQuaver, stemUp, 2, durQuaver, stemUp, 3, false},
        {"other stem", durQuaver, stemUp, 2, durQuaver, stemDown, 2, false},
        {"automatic takes the other's stem", durQuaver, stemAuto, 2, durQuaver, stemDown, 2, true},
        {"no stem on the second", durQuaver, stemDown, 2, durQuaver, stemNone, 2, true},
        {"a note and a rest where it stands", durQuaver, stemAuto, 0, durQuaver, stemAuto, 0, false, false, true},
        {"two rests", durQuaver, stemAuto, 0, durQuaver, stemAuto, 0, true, true, true},
    };
    for (const Case& c : cases) {
        TNoteData a{}, b{};
        a.d = std::uint8_t(c.da);
        a.s = std::uint8_t(c.sa);
        a.p = std::int8_t(c.pa);
        b.d = std::uint8_t(c.db);
        b.s = std::uint8_t(c.sb);
        b.p = std::int8_t(c.pb);
        a.rest = c.restA;
        b.rest = c.restB;
        EXPECT_EQ(SameNote(a, b), c.same) << c.name;
        // Asked in both orders, since the row with no stem on the second note could otherwise pass
        // in one direction alone.
        EXPECT_EQ(SameNote(b, a), c.same) << c.name;
    }
}

TEST_F(Lookups, ClearNoteValidated)
{
    MakeStaves(1);
    const int a = AddNote(1, 10, 0);
    N(1, a).validated = 1;
    ClearNoteValidated(score, 1);
    EXPECT_EQ(N(1, a).validated, 0);
}

// ---------------------------------------------------------------------------
// Chords

namespace {

// Stands in for real chord layout and gives a fixed answer to whether the chord is still beamed,
// so NormaliseChord can be tested for both outcomes without glyph positions.
class FixedChordLayout : public ChordLayout {
public:
    explicit FixedChordLayout(bool beamed) : beamed_(beamed) {}
    bool LayoutChordNote(const Score&, int, int, const TObjectSet&) override { return beamed_; }

private:
    bool beamed_;
};

} // namespace

TEST_F(Lookups, GatherChordBeamsMovesLinksToTheEndNote)
{
    MakeStaves(1);
    const int before = AddNote(1, 60, 0);
    const int member = AddNote(1, 100, 0);
    const int end = AddNote(1, 100, 4);
    const int after = AddNote(1, 140, 2);
    Beam(1, before, member);
    Beam(1, member, after);

    // The beam hangs on the inner note, while a stem-up chord carries its links on the highest
    // one. Moving them takes four changes: two links on the end note, and one on each neighbour,
    // which must point at the new index.
    EXPECT_TRUE(GatherChordBeams(score, 1, 100, stemUp));
    EXPECT_EQ(N(1, end).b_lf, before);
    EXPECT_EQ(N(1, end).b_rt, after);
    EXPECT_EQ(N(1, before).b_rt, end);
    EXPECT_EQ(N(1, after).b_lf, end);
    // The links are unsigned, so a sum of 0 means that both are gone.
    EXPECT_EQ(N(1, member).b_lf + N(1, member).b_rt, 0);
    // A second call finds the links in place already and reports that nothing changed.
    EXPECT_FALSE(GatherChordBeams(score, 1, 100, stemUp));
    EXPECT_FALSE(GatherChordBeams(score, 1, 140, stemUp));   // a single note is no chord
}

TEST_F(Lookups, NormaliseChordMakesTheMembersAgree)
{
    MakeStaves(1);
    const int a = AddNote(1, 100, 0, durQuaver, stemUp);
    const int b = AddNote(1, 100, 3, durSemiquaver, stemUp);
    const int other = AddNote(1, 100, -4, durQuaver, stemDown);
    // Each note holds some of the attributes the other lacks, so the loop below passes only if
    // they are merged both ways. The call names the quaver, yet both end up as semiquavers: the
    // shorter value wins.
    N(1, a).dots = 1;
    N(1, a).b_lf = 7;
    N(1, b).tbars = 2;
    N(1, b).boup = 1;
    N(1, b).showTail = 1;

    NormaliseChord(score, 1, a);
    for (int i : {a, b}) {
        EXPECT_EQ(N(1, i).d, durSemiquaver);
        EXPECT_EQ(N(1, i).dots, 1);
        EXPECT_EQ(N(1, i).tbars, 2);
        EXPECT_EQ(N(1, i).showTail, 1);
        EXPECT_EQ(N(1, i).b_lf, 7);
        EXPECT_EQ(N(1, i).boup, 1);
    }
    EXPECT_EQ(N(1, other).d, durQuaver);   // another voice

    FixedChordLayout unbeamed(false);
    SetChordLayout(&unbeamed);
    NormaliseChord(score, 1, b);
    // The layout object is a local of this test, so it has to be taken out before the test
    // returns.
    SetChordLayout(nullptr);
    // An unbeamed answer from the layout drops the links and boup, but the value agreed on earlier
    // stays.
    for (int i : {a, b}) {
        EXPECT_EQ(N(1, i).b_lf, 0);
        EXPECT_EQ(N(1, i).boup, 0);
        EXPECT_EQ(N(1, i).d, durSemiquaver);
    }
}

TEST_F(Lookups, CopyNoteToChord)
{
    MakeStaves(2);
    const int before = AddNote(1, 60, 0);
    const int a = AddNote(1, 100, 0);
    const int b = AddNote(1, 100, 3);
    const int after = AddNote(2, 140, 0);
    Beam(1, before, b);
    // Beam links notes on one stave, so the link to stave 2 is written by hand: both indexes, and
    // the flag at each end that says which way the other stave lies.
    N(1, b).b_rt = std::uint8_t(after);
    N(1, b).bodn = 1;
    N(2, after).b_lf = std::uint8_t(b);
    N(2, after).b_bup = 1;

    N(1, a).dots = 1;
    N(1, a).stac = 2;
    N(1, a).bar = 12;
    CopyNoteToChord(score, 1, a);
    EXPECT_EQ(N(1, b).dots, 1);
    EXPECT_EQ(N(1, b).stac, 2);
    EXPECT_EQ(N(1, b).bar, 12);
    EXPECT_EQ(N(1, b).b_lf, before);   // still a quaver: beams stay

    N(1, a).d = durCrotchet;
    // A crotchet can't carry a beam, so the copy has to take the chord out of it. The neighbours
    // on both staves lose their links to it too, or they would point at a note that no longer
    // points back.
    CopyNoteToChord(score, 1, a);
    EXPECT_EQ(N(1, b).d, durCrotchet);
    EXPECT_EQ(N(1, b).b_lf, 0);
    EXPECT_EQ(N(1, b).b_rt, 0);
    EXPECT_EQ(N(1, b).bodn, 0);
    EXPECT_EQ(N(1, before).b_rt, 0);
    EXPECT_EQ(N(2, after).b_lf, 0);
    EXPECT_EQ(N(2, after).b_bup, 0);
}

// ---------------------------------------------------------------------------
// Systems

TEST_F(Lookups, StavesPerSystem)
{
    // A score with no staves gives 0, which differs from the -1 for systems of unequal size.
    EXPECT_EQ(StavesPerSystem(score), 0);
    struct Case {
        int staves;
        std::vector<int> joined;
        int perSystem;
    };
    // A joined stave belongs with the one below it, so {1, 3, 5, 6} makes the systems 1-2, 3-4 and
    // 5-7. Staves without joins are systems of one.
    const Case cases[] = {
        {7, {1, 3, 5, 6}, -1},   // 2, 2, 3
        {6, {1, 3, 5}, 2},
        {6, {1, 2, 4, 5}, 3},
        {1, {}, 1},
        {3, {}, 1},
        {4, {2}, -1},            // 1, 2, 1
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeStaves(c.staves);
        for (int n : c.joined)
            score.Stave(n).join = 1;
        EXPECT_EQ(StavesPerSystem(score), c.perSystem) << c.staves << " staves";
    }
}

// Distances from the right end shrink in proportion. With the start going from 100 to 140 the
// factor is 360 / 400, so a bar line at 300, 200 from the end, lands 180 from it, at 320. Entry 0
// is not a position and stays 0.
TEST(Systems, RescaledBarPositionsKeepTheRightEnd)
{
    // The first entry moves to the new start, a bar line at maxx stays.
    EXPECT_EQ(RescaledBarPositions(500, 100, 140, {0, 90, 300, 500}), (std::vector<int>{0, 140, 320, 500}));
    // Halves go to the even neighbour: 99.5 -> 100, 98.5 -> 98.
    EXPECT_EQ(RescaledBarPositions(500, 100, 300, {0, 100, 301, 303}),
              (std::vector<int>{0, 300, 400, 402}));
    // An empty result means there is nothing to move. It also covers a right end at or before the
    // old start, where there is no width to scale by.
    EXPECT_TRUE(RescaledBarPositions(500, 100, 100, {0, 100, 300}).empty());
    EXPECT_TRUE(RescaledBarPositions(90, 100, 140, {0, 100, 300}).empty());
    EXPECT_TRUE(RescaledBarPositions(100, 100, 140, {0, 100, 300}).empty());
}

// ---------------------------------------------------------------------------
// Ranges and drag bands

TEST_F(Lookups, CurveWithinXChecksTheWholeChain)
{
    MakeStaves(1);
    int points[3];
    for (int k = 0; k < 3; ++k) {
        Append(1, otCurve, 100 + 50 * k);
        points[k] = score.Stave(1).nobj;
    }
    // Sets both directions, since the check starts at any point of the curve and has to reach the
    // others from there.
    auto link = [this](int a, int b) {
        score.Stave(1).objects[a].curve.c_rt = std::uint8_t(b);
        score.Stave(1).objects[b].curve.c_lf = std::uint8_t(a);
    };
    link(points[0], points[1]);
    link(points[1], points[2]);
    Append(1, otPageText, 120);
    const int text = score.Stave(1).nobj;

    // Asked from the middle point, the range must hold the whole chain, 100 to 200, and not just
    // the point at 150.
    EXPECT_TRUE(CurveWithinX(score, 1, points[1], 90, 210));
    EXPECT_FALSE(CurveWithinX(score, 1, points[1], 120, 210));   // the first point lies left
    EXPECT_FALSE(CurveWithinX(score, 1, points[1], 90, 190));    // the last point lies right
    EXPECT_FALSE(CurveWithinX(score, 1, points[0], 160, 210));
    // An object that is no curve is judged by its own x, and both bounds are inclusive. An index
    // past the last object gives false.
    EXPECT_TRUE(CurveWithinX(score, 1, text, 120, 120));
    EXPECT_FALSE(CurveWithinX(score, 1, 99, 0, 1000));

    link(points[2], points[0]);   // a damaged chain that loops
    // Closing the chain must not keep the walk going for ever. The points are the same, so the
    // answer is as before.
    EXPECT_TRUE(CurveWithinX(score, 1, points[1], 90, 210));
}

TEST_F(Lookups, DragBands)
{
    MakeStaves(3);
    for (int n = 1; n <= 3; ++n) {
        score.Stave(n).sy = 100 * n;
        score.Stave(n).minx = 25;
        score.Stave(n).maxx = 700;
    }
    ScoreWindow window(session);
    window.SetPageImageSize(800, 1100);

    Append(2, otLine, 300);
    window.ownOptions.UserLevel = 3;
    // At level 3 the band is the page less 5 pixels at the right and bottom, whatever stave the
    // object is on.
    EXPECT_EQ(ObjectBandRect(score, session, 2, 1, {300, 0}), (Rect{0, 0, 795, 1095}));
    window.ownOptions.UserLevel = 2;
    // At level 2 the band runs from the y of the stave above to the y of the stave below. Where
    // one of them is missing, as for staves 1 and 3 below, the page edge takes its place.
    EXPECT_EQ(ObjectBandRect(score, session, 2, 1, {300, 0}), (Rect{0, 100, 795, 300}));
    Append(1, otLine, 300);
    EXPECT_EQ(ObjectBandRect(score, session, 1, 1, {300, 0}), (Rect{0, 0, 795, 200}));
    Append(3, otLine, 300);
    EXPECT_EQ(ObjectBandRect(score, session, 3, 1, {300, 0}), (Rect{0, 200, 795, 1095}));

    // A page break below stave 2: the page shown ends there.
    score.Stave(3).pagen = 2;
    // Stave 3 now opens another page, so it no longer limits the drag, and the bottom goes from
    // 300 back to 1095.
    EXPECT_EQ(ObjectBandRect(score, session, 2, 1, {300, 0}), (Rect{0, 100, 795, 1095}));

    const int lone = AddNote(2, 200, 0);
    // A note without beam neighbours may move along its whole stave, from minx to maxx.
    EXPECT_EQ(ObjectBandRect(score, session, 2, lone, {210, 0}), (Rect{25, 0, 700, 1100}));

    const int left = AddNote(2, 60, 0);
    const int mid = AddNote(2, 100, 0);
    const int right = AddNote(3, 140, 0);
    Beam(2, left, mid);
    // The right neighbour stands on stave 3, so its x, 140, can be found only by following bodn.
    N(2, mid).b_rt = std::uint8_t(right);
    N(2, mid).bodn = 1;
    // The pointer keeps its offset of 3 from the note.
    EXPECT_EQ(NoteBandRect(score, session, 2, mid, {103, 0}), (Rect{73, 0, 133, 1096}));
    // Neighbours at 60 and 140 leave 70 to 130 for a full-size note, and the pointer's offset of 3
    // makes that 73 to 133. A small note may come closer, 5 from the left one and 3 from the
    // right, which gives 65 to 137 with no offset.
    N(2, mid).nsize = 1;
    EXPECT_EQ(NoteBandRect(score, session, 2, mid, {100, 0}), (Rect{65, 0, 137, 1096}));
}
