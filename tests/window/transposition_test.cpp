#include "window/transposition.h"

#include "model/chord_names.h"
#include "model/lookups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/notes_fixture.h"
#include "model/object_kinds.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/stave_scans.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr char Sharp = ChordSharpGlyph;
constexpr char Flat = ChordFlatGlyph;

// A score of single-stave systems with undo open, a window that records its
// repaints and message boxes that record what they show.
class Transposition : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        savedDepth = UndoDepth;
        UndoDepth = INT32_MAX;
        UndoOpen();
    }
    void TearDown() override
    {
        UndoClose();
        UndoDepth = savedDepth;
        NotesTest::TearDown();
    }

    // count single-stave systems, their music from 20 to 600.
    void MakeSingleStaves(int count) { MakeSystemStaves(std::vector<int>(std::size_t(count), 1), 20, 600); }
    // Stave s: a treble clef at 30 and a key signature of ks at 50.
    void StartStave(int s, int ks, int clef = ckTreble)
    {
        score.Stave(s).sy = 100 * s;
        AddClef(s, 30, clef);
        AddKey(s, 50, ks);
    }
    int AddAccidental(int stave, int x, int ap, int atyp)
    {
        TScoreObject& o = Append(stave, otAccidental, x);
        o.accidental.ap = std::int8_t(ap);
        o.accidental.atyp = std::int8_t(atyp);
        return score.Stave(stave).nobj;
    }
    int AddChordName(int stave, int x, const std::string& text, bool transposable = true)
    {
        TScoreObject& o = Append(stave, otPageText, x);
        ObjectKind(otPageText).setText(o, text);
        o.piece.tatt = transposable ? std::uint8_t(1u << tfTransposable) : 0;
        return score.Stave(stave).nobj;
    }
    TScoreObject& Obj(int stave, int index) { return score.Stave(stave).objects[index]; }
    // The object of the type at x (packing may have moved it to another
    // slot).
    TScoreObject& At(int stave, TObjectType type, int x)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (Obj(stave, i).typ == type && Obj(stave, i).x == x)
                return Obj(stave, i);
        ADD_FAILURE() << "no object of type " << int(type) << " at " << x;
        static TScoreObject none{};
        return none;
    }
    const TScoreObject* FirstOf(int stave, TObjectType type)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == type)
                return &score.Stave(stave).objects[i];
        return nullptr;
    }

    // The sounding pitch of every note, an accidental just before a note at
    // its position standing in for the key (the pipes' two sharps before
    // any key signature on a bagpipe stave).
    std::vector<float> Pitches(int s)
    {
        const TStave& st = score.Stave(s);
        std::vector<float> pitches;
        int key = st.pipeStyle == BagpipePipeStyle ? 2 : 0;
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ == otKeysig)
                key = o.keysig.ks;
            if (o.typ != otNote || o.note.rest)
                continue;
            const TScoreObject& before = st.objects[i - 1];
            const int code = before.typ == otAccidental && before.accidental.ap == o.note.p
                                 ? AccidentalCode(before.accidental.atyp)
                                 : AccidentalFromKey;
            pitches.push_back(NoteMidiPitch(o.note.p, ClefInForceAtOrTreble(score, st, o.x), key, code, 0));
        }
        return pitches;
    }

    // A line of notes in the key, positions -4..8: every third with an
    // accidental of its own, a natural or the sharp or flat the key gives
    // it, in turn.
    void AddLine(int s, int ks)
    {
        int x = 80;
        for (int p = -4; p <= 8; ++p, x += 20) {
            if (p % 3 == 0)
                AddAccidental(s, x - 8, p, p % 2 ? KeyAlteration(ks, NoteLetter(ckTreble, p)) : 0);
            AddNote(s, x, p, durCrotchet);
        }
    }

    static TransposeRequest Request(int distance, int extent = teWholeScore)
    {
        TransposeRequest r;
        r.distance = distance;
        r.extent = extent;
        r.respace = false;
        return r;
    }

    RepaintRecorder window{session};
    RecordingMessageBoxes boxes;
    std::int32_t savedDepth = 0;
};

// A chord name moves its note names by the letters given and takes the
// accidentals the semitones need, written as it wrote its own.
TEST(TranspositionText, ChordNamesSpelledFromLettersAndSemitones)
{
    struct Case {
        std::string text;
        int semitones, letters;
        std::string spelled;
    };
    const std::string s(1, Sharp), f(1, Flat);
    const Case cases[] = {
        {"Bb6", 2, 1, "C6"},
        {"Ebmaj7", 2, 1, "Fmaj7"},
        {"Bbm7", 2, 1, "Cm7"},
        {"B", 2, 1, "C" + s},
        {"F#m7", 2, 1, "G#m7"},
        {"Bb/Ab", 2, 1, "C/Bb"},
        {"F#7/C#", -1, 0, "F7/C"},
        {"Dm7b5", 7, 4, "Am7b5"},   // the b of the fifth is no accidental
        {"C7#9", 5, 3, "F7#9"},
        {"B" + f + "m7/D", 2, 1, "Cm7/E"},
        {"G" + s, 1, 1, "A"},
        {"F", 1, 1, "G" + f},
        {"Ab", 3, 2, "Cb"},
        {"E" + s, 2, 1, "F" + s + s},
        {"Ab", 1, 1, "Bbb"},
        {"Bbb7", 1, 0, "Bb7"},
        {"G##", -1, 0, "G#"},
        {"E" + s + s, 2, 1, "G" + s},   // no triple sharps
        {"Cb", -1, -1, "Bb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransposeChordName(c.text, c.semitones, c.letters), c.spelled) << c.text;
}

TEST(TranspositionText, IntervalsAndConfirmation)
{
    EXPECT_STREQ(IntervalName(0), "Two octaves up");
    EXPECT_STREQ(IntervalName(IntervalRowOf(0)), "Unison");
    EXPECT_STREQ(IntervalName(IntervalRowOf(7)), "Perfect 5th up");
    EXPECT_STREQ(IntervalName(IntervalRowOf(-1)), "Minor 2nd down (semitone)");
    EXPECT_STREQ(IntervalName(48), "Two octaves down");
    int semitones = 0;
    ASSERT_TRUE(IntervalSemitones("major 3rd DOWN", semitones));
    EXPECT_EQ(semitones, -4);
    EXPECT_FALSE(IntervalSemitones("Fifth", semitones));

    TransposeRequest r;
    r.distance = -1;
    r.clef = ckBass;
    EXPECT_EQ(TransposeConfirmText(r), "You have chosen:\n\nTranspose this one stave by 1 semitone down\n\n  all "
                                       "clef(s) changed to Bass (F)\n\nwithout automatic stem adjustments");
    r.distance = 7;
    r.extent = teByName;
    r.name = "Violin";
    r.clef = ckNone;
    r.stems = true;
    EXPECT_EQ(TransposeConfirmText(r), "You have chosen:\n\nTranspose  all staves named \"Violin\" by 7 semitones "
                                       "up\n\nwith automatic stem adjustments");
    r.name = std::string(300, 'x');
    EXPECT_EQ(TransposeConfirmText(r).size(), 255u);
}

// Every key by intervals up and down: the key moves as the circle of
// fifths says and every note sounds the interval away.
TEST_F(Transposition, EveryKeyByIntervalsKeepsTheMusic)
{
    for (int ks = -7; ks <= 7; ++ks)
        for (const int distance : {1, 2, 4, 5, 7, 11, 12, -1, -3, -5, -7, -12, 24}) {
            FreshScore();
            MakeSingleStaves(1);
            StartStave(1, ks);
            AddLine(1, ks);
            const std::vector<float> before = Pitches(1);
            const bool octave = std::abs(distance) == 12;
            int key = TransposeKey(ks, octave ? 0 : distance);
            const bool six = !octave && (key == 6 || key == -6);
            if (six)
                boxes.Answer(mrYes);
            boxes.clear();
            ASSERT_EQ(Transpose(score, session, Request(distance)), TransposeOutcome::Done);
            if (six)
                key = 6;
            EXPECT_EQ(FirstOf(1, otKeysig)->keysig.ks, key) << ks << " by " << distance;
            const std::vector<float> after = Pitches(1);
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i)
                EXPECT_EQ(after[i], before[i] + float(distance)) << "key " << ks << " by " << distance << " note " << i;
            EXPECT_TRUE(boxes.texts(MessageKind::Error).empty()) << ks << " by " << distance;
        }
}

// Up and down again by the same interval brings back every note and
// accidental as it was written.
TEST_F(Transposition, UpAndDownReturnsTheNotes)
{
    for (int ks = -5; ks <= 5; ++ks)
        for (int distance = 1; distance <= 11; ++distance) {
            FreshScore();
            MakeSingleStaves(1);
            StartStave(1, ks);
            AddLine(1, ks);
            AddChordName(1, 90, "C");
            StaveRefresh(score, session, 1);
            const auto before = StaveBytes(score);
            for (int k = 0; k < 4; ++k)
                boxes.Answer(mrYes);
            Transpose(score, session, Request(distance));
            Transpose(score, session, Request(-distance));
            EXPECT_TRUE(StaveBytes(score) == before) << "key " << ks << " by " << distance;
        }
}

// A bagpipe stave without a key signature plays in the pipes' two sharps:
// the key signature the transposition gives it keeps them, so every note
// moves by the interval, and back again sounds as before.
TEST_F(Transposition, ABagpipeStaveKeepsItsImpliedSharps)
{
    for (const int distance : {1, 7, -2}) {
        FreshScore();
        MakeSingleStaves(1);
        score.Stave(1).sy = 100;
        score.Stave(1).pipeStyle = BagpipePipeStyle;
        AddClef(1, 30, ckTreble);
        for (int p = -3; p <= 5; ++p)   // the chanter's low G to high A
            AddNote(1, 140 + 20 * p, p, durCrotchet);
        const std::vector<float> before = Pitches(1);

        ASSERT_EQ(Transpose(score, session, Request(distance)), TransposeOutcome::Done);
        std::vector<float> moved = before;
        for (float& pitch : moved)
            pitch += float(distance);
        EXPECT_EQ(Pitches(1), moved) << "by " << distance;
        ASSERT_EQ(Transpose(score, session, Request(-distance)), TransposeOutcome::Done);
        EXPECT_EQ(Pitches(1), before) << "by " << distance << " and back";
    }
}

TEST_F(Transposition, AccidentalsRespelledAndRefused)
{
    MakeSingleStaves(1);
    StartStave(1, 0);
    AddAccidental(1, 70, -3, 1);
    AddNote(1, 80, -3, durCrotchet);
    AddAccidental(1, 90, 0, -1);
    AddNote(1, 100, 0, durCrotchet);
    AddAccidental(1, 110, -2, 2);
    AddNote(1, 120, -2, durCrotchet);
    AddAccidental(1, 130, -7, 4);
    AddNote(1, 140, -7, durCrotchet);

    ASSERT_EQ(Transpose(score, session, Request(1)), TransposeOutcome::Done);
    EXPECT_EQ(FirstOf(1, otKeysig)->keysig.ks, -5);
    struct Expected {
        int x;
        int ap;
        int atyp;
        const char* what;
    };
    for (const Expected& e : {Expected{70, -2, 0, "F sharp: G natural"}, Expected{90, 1, -1, "B flat: C flat"},
                              Expected{110, -1, 1, "G double sharp: A sharp"},
                              Expected{130, -6, 4, "B to C keeps its three-quarter sharp"}}) {
        EXPECT_EQ(At(1, otAccidental, e.x).accidental.ap, e.ap) << e.what;
        EXPECT_EQ(At(1, otAccidental, e.x).accidental.atyp, e.atyp) << e.what;
    }
    EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());

    // Down from D flat major: an accidental sharpened past a double sharp
    // (or a three-quarter sharp) is refused with the stave, the letter and
    // its kind, and stays.
    FreshScore();
    MakeSingleStaves(1);
    StartStave(1, -5);
    AddAccidental(1, 70, -1, 2);
    AddNote(1, 80, -1, durCrotchet);
    AddAccidental(1, 90, 2, 4);
    AddNote(1, 100, 2, durCrotchet);
    ASSERT_EQ(Transpose(score, session, Request(-1)), TransposeOutcome::Done);
    EXPECT_EQ(At(1, otAccidental, 70).accidental.atyp, 2);
    EXPECT_EQ(At(1, otAccidental, 70).accidental.ap, -2);
    EXPECT_EQ(At(1, otAccidental, 90).accidental.atyp, 4);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              (std::vector<std::string>{"Transposition error\nStave      : 1\nNote       : A\nAccidental : Double sharp",
                                        "Transposition error\nStave      : 1\nNote       : D\nAccidental : "
                                        "Three-quarter sharp"}));
}

TEST_F(Transposition, SixFlatsOrSixSharps)
{
    for (const int answer : {mrYes, mrNo}) {
        FreshScore();
        MakeSingleStaves(1);
        StartStave(1, -1);   // F major
        AddNote(1, 80, -3, durCrotchet);   // F
        boxes.clear();
        boxes.Answer(answer);
        ASSERT_EQ(Transpose(score, session, Request(1)), TransposeOutcome::Done);
        ASSERT_EQ(boxes.texts(MessageKind::Question).size(), 1u);
        EXPECT_EQ(FirstOf(1, otKeysig)->keysig.ks, answer == mrYes ? 6 : -6);
        EXPECT_EQ(FirstOf(1, otNote)->note.p, answer == mrYes ? -3 : -2) << "F sharp or G flat";
    }
}

// Chord names typed as people type them move as the notes around them
// do: the letters the key takes them, the accidental the interval needs.
TEST_F(Transposition, ChordNamesAreSpelledAsTheNotesAreSpelled)
{
    struct Case {
        int ks, distance;
        std::string text, spelled;
    };
    const std::string s(1, Sharp), f(1, Flat);
    const Case cases[] = {
        {-2, 2, "Bb6", "C6"},
        {-2, 2, "Ebmaj7", "Fmaj7"},
        {-2, 2, "Bbm7", "Cm7"},
        {-2, 2, "Ebm7", "Fm7"},
        {-2, 2, "B", "C" + s},
        {0, 2, "B", "C" + s},
        {-2, 2, "F7/A", "G7/B"},
        {-2, 2, "B" + f + "/D", "C/E"},
        {0, 1, "F", "G" + f},
        {0, -1, "G", "F" + s},
        {0, 7, "Dm7b5", "Am7b5"},
        {2, -2, "C#m", "Bm"},
        {-3, 4, "Ab/C", "C/E"},
        {0, 12, "Bb6", "Bb6"},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeSingleStaves(1);
        StartStave(1, c.ks);
        AddNote(1, 80, 0, durCrotchet);
        AddChordName(1, 80, c.text);
        StaveRefresh(score, session, 1);
        boxes.clear();
        ASSERT_EQ(Transpose(score, session, Request(c.distance)), TransposeOutcome::Done);
        const TScoreObject* name = FirstOf(1, otPageText);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(ObjectKind(otPageText).text(*name)), c.spelled)
            << c.text << " in key " << c.ks << " by " << c.distance;
    }
}

// A key change keeps its naturals through any interval: one that cancels
// the old key still cancels it afterwards, one that did not still does not.
TEST_F(Transposition, KeyChangesKeepTheirNaturals)
{
    struct Case {
        int from, to;
        bool naturals;
        int distance;
    };
    const Case cases[] = {
        {2, -1, true, 1}, {-3, 1, true, -2}, {4, 0, true, 5}, {1, 3, false, 2}, {-2, 2, true, 12}, {0, -4, false, -1},
    };
    for (const Case& c : cases) {
        FreshScore();
        MakeSingleStaves(1);
        StartStave(1, c.from);
        AddNote(1, 80, 0, durCrotchet);
        AddBar(1, 100);
        AddKey(1, 110, c.to, c.naturals);
        AddNote(1, 140, 1, durCrotchet);
        for (int k = 0; k < 4; ++k)
            boxes.Answer(mrYes);
        ASSERT_EQ(Transpose(score, session, Request(c.distance)), TransposeOutcome::Done);
        const TScoreObject& change = At(1, otKeysig, 110);
        const int moved = std::abs(c.distance) == 12 ? c.to : TransposeKey(c.to, c.distance);
        if (std::abs(moved) != 6) {
            EXPECT_EQ(change.keysig.ks, moved) << c.from << " to " << c.to << " by " << c.distance;
        }
        EXPECT_EQ(change.keysig.nat != 0, c.naturals) << c.from << " to " << c.to << " by " << c.distance;
        EXPECT_EQ(FirstOf(1, otKeysig)->keysig.nat, 0) << "the opening key gains no naturals";
    }
}

// A change to no sharps or flats cancels the old key without the naturals
// flag; transposed to a key of its own it goes on cancelling the old key.
TEST_F(Transposition, AChangeToNoKeyStillCancelsTheOldKeyOnceTransposed)
{
    struct Case {
        int from;
        int distance;
    };
    const Case cases[] = {{1, 2}, {-2, -1}, {3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to none by " + std::to_string(c.distance));
        FreshScore();
        MakeSingleStaves(1);
        StartStave(1, c.from);
        AddNote(1, 80, 0, durCrotchet);
        AddBar(1, 100);
        AddKey(1, 110, 0, false);
        AddNote(1, 140, 1, durCrotchet);
        for (int k = 0; k < 4; ++k)
            boxes.Answer(mrYes);
        ASSERT_EQ(Transpose(score, session, Request(c.distance)), TransposeOutcome::Done);
        const TScoreObject& change = At(1, otKeysig, 110);
        EXPECT_EQ(change.keysig.ks, TransposeKey(0, c.distance));
        ASSERT_NE(change.keysig.ks, 0);
        EXPECT_NE(change.keysig.nat, 0);
        EXPECT_EQ(FirstOf(1, otKeysig)->keysig.nat, 0) << "the opening key gains no naturals";
    }
}

TEST_F(Transposition, OctaveMovesNotesAndCurvesOnly)
{
    MakeSingleStaves(1);
    StartStave(1, 2);
    AddNote(1, 80, 0, durCrotchet);
    Append(1, otCurve, 90).y = 77;
    Append(1, otCurve, 120).y = 77;
    Obj(1, score.Stave(1).nobj - 1).curve.c_rt = std::uint8_t(score.Stave(1).nobj);
    Obj(1, score.Stave(1).nobj).curve.c_lf = std::uint8_t(score.Stave(1).nobj - 1);
    Append(1, otOther, 95).y = 60;
    AddChordName(1, 100, "D");
    for (const int distance : {12, -12}) {
        ASSERT_EQ(Transpose(score, session, Request(distance)), TransposeOutcome::Done);
        EXPECT_EQ(At(1, otNote, 80).note.p, distance > 0 ? 7 : 0);
        EXPECT_EQ(At(1, otCurve, 90).y, distance > 0 ? 77 - 28 : 77);
    }
    EXPECT_EQ(FirstOf(1, otKeysig)->keysig.ks, 2);
    EXPECT_EQ(Val(At(1, otOther, 95).y), 60);
    EXPECT_EQ(At(1, otPageText, 100).piece.text.str(), "D");
    EXPECT_TRUE(boxes.texts(MessageKind::Question).empty());

    // Semitone steps move the ornament and respell only transposable texts.
    AddChordName(1, 110, "D", false);
    Transpose(score, session, Request(2));
    EXPECT_EQ(Val(At(1, otOther, 95).y), 60 - 4);
    EXPECT_EQ(At(1, otPageText, 100).piece.text.str(), "E");
    EXPECT_EQ(At(1, otPageText, 110).piece.text.str(), "D");
}

TEST_F(Transposition, ClefChangeKeepsTheSound)
{
    struct Case {
        int from;
        int to;
    };
    const Case cases[] = {{ckTreble, ckBass}, {ckBass, ckTreble}, {ckTreble, ckAlto}, {ckAlto, ckTenor},
                          {ckTenor, ckBass}};
    for (const Case& c : cases) {
        FreshScore();
        MakeSingleStaves(1);
        StartStave(1, -2, c.from);
        AddLine(1, -2);
        const std::vector<float> before = Pitches(1);
        TransposeRequest r = Request(0);
        r.clef = c.to;
        ASSERT_EQ(Transpose(score, session, r), TransposeOutcome::Done);
        EXPECT_EQ(FirstOf(1, otClef)->clef.clef, c.to);
        EXPECT_EQ(Pitches(1), before) << c.from << " to " << c.to;
    }

    // A later clef that is the target already goes; the music after it
    // stays where it is.
    FreshScore();
    MakeSingleStaves(1);
    StartStave(1, 0);
    AddNote(1, 80, 2, durCrotchet);
    AddClef(1, 100, ckBass);
    AddNote(1, 120, -2, durCrotchet);
    Obj(1, 1).clef.oct8dn = 1;
    const std::vector<float> before = Pitches(1);
    boxes.Answer(mrYes);
    TransposeRequest r = Request(0);
    r.clef = ckBass;
    ASSERT_EQ(Transpose(score, session, r), TransposeOutcome::Done);
    EXPECT_EQ(At(1, otNote, 80).note.p, 14);
    int clefs = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        clefs += Obj(1, i).typ == otClef;
    EXPECT_EQ(clefs, 1);
    EXPECT_EQ(Pitches(1), before);
    EXPECT_EQ(FirstOf(1, otClef)->clef.oct8dn, 0) << "the octave mark went on request";
}

// A stave's notes before its key signature: the stave gets one of no
// sharps or flats, inside the transposition's one undo step.
TEST_F(Transposition, OneUndoStepTakesBackAddedKeySignatures)
{
    MakeSystemStaves({2}, 20, 600);
    score.Stave(1).sy = 100;
    score.Stave(2).sy = 200;
    AddClef(1, 30, ckTreble);
    AddNote(1, 100, 0, durCrotchet);
    AddClef(2, 30, ckBass);
    AddNote(2, 100, 0, durCrotchet);
    const auto before = StaveBytes(score);
    const int undo = UndoCount;
    window.SetModified(false);

    ASSERT_EQ(Transpose(score, session, Request(2)), TransposeOutcome::Done);
    ASSERT_TRUE(FirstOf(1, otKeysig) && FirstOf(2, otKeysig));
    EXPECT_EQ(FirstOf(1, otKeysig)->keysig.ks, 2);
    EXPECT_EQ(FirstOf(1, otNote)->note.p, 1);
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(window.repaints.size(), 1u);
    Undo(score, session);
    EXPECT_TRUE(StaveBytes(score) == before);
    EXPECT_EQ(UndoCount, undo) << "one step";
}

// Notes before a key signature that cannot be given one: the error names
// every such stave, numbers above 255 too, and the score is as it was,
// with or without the undo ring.
TEST_F(Transposition, FailedKeyCheckLeavesTheScore)
{
    for (const int depth : {INT32_MAX, 0}) {
        UndoClose();
        FreshScore();
        UndoDepth = depth;
        UndoOpen();
        MakeSingleStaves(300);
        for (int s = 1; s <= 300; ++s) {
            StartStave(s, 1);
            AddNote(s, 80, 0, durCrotchet);
        }
        // Full staves whose first note comes before any key signature.
        for (const int s : {3, 4, 5, 300}) {
            TStave& st = score.Stave(s);
            st.nobj = 0;
            AddClef(s, 30, ckTreble);
            while (st.nobj < AddLimit)
                AddNote(s, 80 + st.nobj, 0, durCrotchet);
        }
        score.Stave(7).sname = "Empty";
        score.Stave(7).nobj = 0;
        const auto before = StaveBytes(score);
        const int undo = UndoCount;
        boxes.clear();

        EXPECT_EQ(Transpose(score, session, Request(3)), TransposeOutcome::KeyCheckFailed);
        EXPECT_TRUE(StaveBytes(score) == before) << "undo depth " << depth;
        EXPECT_EQ(UndoCount, undo);
        ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
        EXPECT_EQ(boxes.texts(MessageKind::Error)[0].substr(0, 42), "Stave number(s) 3-5,300 have notes or acci");
    }
}

TEST_F(Transposition, ExtentsAndNames)
{
    MakeSystemStaves({2, 2}, 20, 600);
    const char* names[] = {"Violin", "Cello", "violin", ""};
    for (int s = 1; s <= 4; ++s) {
        StartStave(s, 0);
        AddNote(s, 80, 0, durCrotchet);
        score.Stave(s).sname = names[s - 1];
    }
    EXPECT_EQ(TransposableStaveNames(score), (std::vector<std::string>{"Violin", "Cello"}));

    TransposeRequest r = Request(2, teByName);
    r.name = "VIOLIN";
    const TransposeStaves byName = MarkTransposeStaves(score, session, r);
    EXPECT_EQ(BitsToRangeList(byName.marked), "1,3");
    EXPECT_EQ(byName.first, 1);
    EXPECT_EQ(byName.last, 4);
    Transpose(score, session, r);
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(FirstOf(s, otNote)->note.p, s % 2 ? 1 : 0) << s;

    session.CurStave = 4;
    const TransposeStaves one = MarkTransposeStaves(score, session, Request(1, teThisStave));
    EXPECT_EQ(BitsToRangeList(one.marked), "4");
    EXPECT_EQ(one.first, 3);
    EXPECT_EQ(one.last, 4);
}

} // namespace
