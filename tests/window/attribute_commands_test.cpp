/*
 * Checks that the answers of the attribute commands reach the selected objects of a score and that
 * undo brings the staves back byte for byte. A typical test appends objects, packs the staves,
 * fills the selection, takes a copy of the stave bytes and of UndoCount, applies one command and
 * compares. The fixture shares one score, session and recording window between these steps, while
 * UndoCount is a global that is compared with its earlier value and not with zero. Later tests
 * take the same path for an object still being placed, for the focus object and its linked
 * neighbours, and for the messages a command shows.
 */
#include "window/attribute_commands.h"

#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "model/selection.h"
#include "model/undo_ring.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/stave_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace attrcmd;

namespace {

// The base fixture is set up first and torn down last, because the staves and the undo store
// opened here work on its score and session.
class AttributeCommandTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        UndoDepth = INT32_MAX;
        MakeThreeStaves();
        session.CurStave = 3;
        UndoOpen();
        // Cleared at the end of the setup, so a test that finds the mark set knows that something
        // after this point set it.
        window.SetModified(false);
    }
    void TearDown() override
    {
        UndoClose();
        ScoreTest::TearDown();
    }

    // Also called again by a test that has replaced the score with FreshScore, since the new score
    // needs its staves before a note can be added. The staves stand at sy 100, 200 and 300.
    void MakeThreeStaves()
    {
        MakeStaves(3);
        for (int n = 1; n <= 3; ++n) {
            score.Stave(n).sy = 100 * n;
            score.Stave(n).minx = 0;
            score.Stave(n).maxx = 1000;
        }
    }
    // A crotchet (or the value given) at x with pitch p, stem up.
    int AddNote(int stave, int x, int p = 0, int d = durCrotchet)
    {
        // Returns the number of the new note on its stave. Other helpers take that number, and the
        // link fields of notes store it.
        TScoreObject& o = Append(stave, otNote, x);
        o.note.d = std::uint8_t(d);
        o.note.p = std::int8_t(p);
        o.note.s = stemUp;
        // 257 is 1 | (1 << 8), the ratio 1:1. The low byte is the upper number and the high byte
        // the lower one, so a triplet 3:2 is 3 | (2 << 8) = 515.
        o.note.dm = 257;
        // The object just appended is the last one, so the stave's count is also its number.
        // Numbers start at 1.
        return score.Stave(stave).nobj;
    }
    // The sign of `kind` tells sharps from flats: the tests pass 1 for a sharp and -1 for a flat.
    int AddAccidental(int stave, int x, int kind, int size = 0, bool courtesy = false)
    {
        TScoreObject& o = Append(stave, otAccidental, x);
        o.accidental.atyp = std::int8_t(kind);
        o.accidental.asz = std::uint8_t(size);
        o.accidental.paren = courtesy;
        return score.Stave(stave).nobj;
    }
    void Select(std::initializer_list<std::pair<int, int>> entries)
    {
        // Entry 0 is a blank that the count leaves out, so the first selected object is
        // Selection[1]. An empty list leaves the blank alone and a count of 0.
        session.Selection.assign(1, TSelectionEntry{});
        for (auto [s, i] : entries)
            session.Selection.push_back({std::uint16_t(s), std::uint8_t(i)});
        session.SelectionCount = std::int32_t(entries.size());
    }
    // Packs the staves so that an undo step restores every byte.
    void Settle()
    {
        // Done after the objects are built and before their bytes are copied. Otherwise a
        // difference in packing alone could make the comparison after undo fail.
        for (int n = 1; n <= score.NStaves; ++n)
            PackStave(score, session, n, true);
    }
    // Looks the object up anew at each call, so a test can read it after a command or an undo
    // without keeping a reference from before.
    TScoreObject& Obj(int stave, int object) { return score.Stave(stave).objects[object]; }

    // Applied once: one undo step, the modified mark and one repaint;
    // undone, every byte is back.
    void ExpectOneUndoableEdit(const std::vector<std::vector<std::uint8_t>>& before, int undoBefore)
    {
        // The caller must start with the modified mark clear and no repaints recorded. A loop over
        // cases therefore resets both before each edit, or the count of one repaint would include
        // those of the case before.
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.repaints.size(), 1u);
        // Proves that the edit changed something. Without it, a command that wrote nothing would
        // pass the comparison after undo.
        EXPECT_NE(StaveBytes(score), before);
        // Undoes until the count is back where it stood before the edit, which also leaves the
        // score ready for the next case of a loop.
        while (UndoCount > undoBefore)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before);
    }

    RepaintRecorder window{session};
    TEditState edit;
};

// Each case sets one answer, or one group that belongs together, in an otherwise default
// TNoteAnswers, whose untouched members mean no change. The two notes lie on different staves, so
// an answer that reached just the first selected note or stave would fail.
TEST_F(AttributeCommandTest, EachNoteAnswerWritesItsFieldAndUndoRestoresEveryByte)
{
    struct Case {
        const char* what;
        std::function<void(TNoteAnswers&)> answer;
        std::function<bool(const TNoteData&)> written;
    };
    const Case cases[] = {
        {"duration", [](TNoteAnswers& a) { a.duration = durMinim; }, [](const TNoteData& n) { return n.d == durMinim; }},
        {"stem", [](TNoteAnswers& a) { a.stem = stemDown; }, [](const TNoteData& n) { return n.s == stemDown; }},
        {"dots", [](TNoteAnswers& a) { a.dots = 2; }, [](const TNoteData& n) { return n.dots == 2; }},
        {"stem length", [](TNoteAnswers& a) { a.stemLength = -2; }, [](const TNoteData& n) { return n.linc == -2; }},
        {"head", [](TNoteAnswers& a) { a.head = nhDiamond; }, [](const TNoteData& n) { return n.head == nhDiamond; }},
        {"legato", [](TNoteAnswers& a) { a.sound = 1; }, [](const TNoteData& n) { return n.legato == 1; }},
        {"accent", [](TNoteAnswers& a) { a.accent = 3; }, [](const TNoteData& n) { return n.emp == 3; }},
        {"size", [](TNoteAnswers& a) { a.size = 1; }, [](const TNoteData& n) { return n.nsize == 1; }},
        {"staccato", [](TNoteAnswers& a) { a.staccato = 2; }, [](const TNoteData& n) { return n.stac == 2; }},
        {"no shortening", [](TNoteAnswers& a) { a.autoShorten = 1; }, [](const TNoteData& n) { return n.xautosh == 1; }},
        {"triplet",
         [](TNoteAnswers& a) {
             // The ratio goes with this flag: the case sets both, and expects the packed value 515
             // in the note's dm.
             a.durationModified = true;
             a.ratio = 3 | (2 << 8);
         },
         [](const TNoteData& n) { return n.dm == (3 | (2 << 8)); }},
        {"flat tie", [](TNoteAnswers& a) { a.flatTie = 1; }, [](const TNoteData& n) { return (n.tieFlags & 4) != 0; }},
        {"dotted tie", [](TNoteAnswers& a) { a.dottedTie = 1; }, [](const TNoteData& n) { return (n.tieFlags & 1) != 0; }},
        {"white head", [](TNoteAnswers& a) { a.headColour = 1; }, [](const TNoteData& n) { return n.white == 1; }},
        {"stem tremolo",
         [](TNoteAnswers& a) {
             // One answer picks the kind of tremolo and the other its number of strokes. The note
             // must end with strem set, btrem clear and two strokes in tbars.
             a.stemTremolo = 1;
             a.stemTremoloCount = 2;
         },
         [](const TNoteData& n) { return n.strem == 1 && n.btrem == 0 && n.tbars == 2; }},
    };
    for (const Case& c : cases) {
        // Starts from an empty score, so the notes of the case before cannot change the numbers or
        // bytes of this one.
        FreshScore();
        MakeThreeStaves();
        const int a = AddNote(1, 100, 0);
        const int b = AddNote(2, 100, 2);
        Settle();
        window.repaints.clear();
        window.SetModified(false);
        Select({{1, a}, {2, b}});
        const auto before = StaveBytes(score);
        // Taken after the notes are built and packed, so that undoing back to this count takes
        // back the command and not the setup.
        const int undoBefore = UndoCount;
        TNoteAnswers answers;
        c.answer(answers);
        RecordingMessageBoxes boxes;
        EXPECT_TRUE(ApplyNoteAnswers(score, session, answers)) << c.what;
        EXPECT_TRUE(c.written(Obj(1, a).note)) << c.what;
        EXPECT_TRUE(c.written(Obj(2, b).note)) << c.what;
        ExpectOneUndoableEdit(before, undoBefore);
    }
}

// Two ways to have nothing to do: default answers with fitting objects selected, and a real answer
// with no object of its kind selected. Both must return false and leave no undo record, modified
// mark or repaint.
TEST_F(AttributeCommandTest, NoChangeAnswersAndAbsentKindsWriteNoUndoRecord)
{
    const int n = AddNote(1, 100);
    const int acc = AddAccidental(1, 120, 1);
    Settle();
    Select({{1, n}, {1, acc}});
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    EXPECT_FALSE(ApplyNoteAnswers(score, session, TNoteAnswers{}));
    EXPECT_FALSE(ApplyAccidentalAnswers(score, session, TAccidentalAnswers{}));
    EXPECT_FALSE(ApplyGeneralAnswers(score, session, TGeneralAnswers{}));
    // Only an accidental selected: note answers find nothing to write.
    Select({{1, acc}});
    // A real answer, so the false below comes from the missing note and not from an empty set of
    // answers.
    TNoteAnswers minims;
    minims.duration = durMinim;
    EXPECT_FALSE(ApplyNoteAnswers(score, session, minims));
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.repaints.empty());
    EXPECT_TRUE(StaveBytes(score) == before);
}

// The notes get the numbers 1, 2 and 3. Note 2 is nearer to note 3 but has pitch 1, so the tie
// must pass over it and reach note 1, which has pitch 3 as well.
TEST_F(AttributeCommandTest, TieAnswerLinksToTheNearestNoteOfThePitchAndNoTieRemovesIt)
{
    const int first = AddNote(1, 50, 3);
    const int other = AddNote(1, 80, 1);
    const int last = AddNote(1, 120, 3);
    Settle();
    Select({{1, last}});
    TNoteAnswers tie;
    // This answer ties the selected note to its left. Note 3 gets t_lf = 1 and note 1 gets t_rt =
    // 3, so the link is held at both ends.
    tie.tie = 2;
    ASSERT_TRUE(ApplyNoteAnswers(score, session, tie));
    EXPECT_EQ(Obj(1, last).note.t_lf, first);
    EXPECT_EQ(Obj(1, first).note.t_rt, last);
    EXPECT_EQ(Obj(1, last).note.t_ov, 0);
    EXPECT_EQ(Obj(1, other).note.t_rt, 0);
    TNoteAnswers untie;
    // Only the right-hand note is selected, yet the link must go from both notes, or note 1 would
    // still point at a note that no longer points back.
    untie.tie = 0;
    ASSERT_TRUE(ApplyNoteAnswers(score, session, untie));
    EXPECT_EQ(Obj(1, last).note.t_lf, 0);
    EXPECT_EQ(Obj(1, first).note.t_rt, 0);
}

// The selection is a single quaver with no beam.
TEST_F(AttributeCommandTest, PrincipalBeamRefusedForIneligibleNotesChangesNoNote)
{
    const int n = AddNote(1, 100, 0, durQuaver);
    Settle();
    Select({{1, n}});
    const auto before = StaveBytes(score);
    TNoteAnswers a;
    a.principalBeam = 1;
    a.beamed = 2;
    // A duration that could be written by itself. With the bytes unchanged at the end, the test
    // shows that a refused beam holds back the other answers too.
    a.duration = durMinim;
    RecordingMessageBoxes boxes;
    EXPECT_FALSE(ApplyNoteAnswers(score, session, a));
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_NE(boxes.messages()[0].text.find("cannot be made principal, so no changes are made at all."),
              std::string::npos);
    EXPECT_TRUE(StaveBytes(score) == before);
}

TEST_F(AttributeCommandTest, NotePresetsShowCommonValuesAndNoChangeWhereTheyDiffer)
{
    const int a = AddNote(1, 100, 0, durQuaver);
    const int b = AddNote(1, 140, 2, durQuaver);
    // 6:4 is stored as 1030 and 3:2 as 515. The stored values differ, but the fractions are equal,
    // since 6 * 2 = 4 * 3.
    Obj(1, a).note.dm = 6 | (4 << 8);
    Obj(1, b).note.dm = 3 | (2 << 8);
    Obj(1, a).note.legato = 1;
    Obj(1, b).note.xautosh = 1;
    Settle();
    Select({{1, a}, {1, b}});
    const TNotePresets p = NotePresets(score, session);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.duration, durQuaver);
    EXPECT_EQ(p.stem, stemUp);
    // Legato is set on the first note alone and xautosh on the second alone. A choice on which the
    // notes differ is preset to 2, which stands for no change.
    EXPECT_EQ(p.sound, 2);
    EXPECT_EQ(p.autoShorten, 2);
    EXPECT_EQ(p.beamed, 0);
    // The pair gives 2 here, while the second note by itself gives 0 further down.
    EXPECT_EQ(p.stemTremolo, 2);
    EXPECT_FALSE(p.principalAllowed);
    // 6:4 and 3:2 are one fraction: the first note's ratio is shown.
    EXPECT_TRUE(p.ratioCommon);
    EXPECT_EQ(p.ratio, 6 | (4 << 8));

    // With one note selected there is nothing to differ from, so the presets show that note's own
    // values.
    Select({{1, b}});
    const TNotePresets one = NotePresets(score, session);
    EXPECT_EQ(one.autoShorten, 1);
    EXPECT_EQ(one.sound, 0);
    EXPECT_EQ(one.beamed, 0);
    EXPECT_EQ(one.stemTremolo, 0);
}

TEST_F(AttributeCommandTest, AccidentalPresetsAndAnswers)
{
    const int sharp = AddAccidental(1, 50, 1, 0, true);
    const int flat = AddAccidental(2, 50, -1, 0, true);
    const int note = AddNote(2, 80);
    Settle();
    // The note in the selection must not disturb the presets, which are drawn from the two
    // accidentals.
    Select({{1, sharp}, {2, flat}, {2, note}});
    const TAccidentalAnswers p = AccidentalPresets(score, session);
    // The kinds are 1 and -1, so the preset is 127, the value for differing kinds. Size and
    // courtesy agree and are shown as they are.
    EXPECT_EQ(p.kind, 127);
    EXPECT_EQ(p.size, 0);
    EXPECT_EQ(p.courtesy, 1);

    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    // Hands 127 back as the kind, which leaves each accidental its own, while size 1 and courtesy
    // 0 are written to both. The sharp must still be 1 and the flat -1 afterwards.
    ASSERT_TRUE(ApplyAccidentalAnswers(score, session, {127, 1, 0}));
    for (const auto& [s, i] : {std::pair{1, sharp}, std::pair{2, flat}}) {
        EXPECT_EQ(Obj(s, i).accidental.asz, 1);
        EXPECT_EQ(Obj(s, i).accidental.paren, 0);
    }
    EXPECT_EQ(Obj(1, sharp).accidental.atyp, 1);
    EXPECT_EQ(Obj(2, flat).accidental.atyp, -1);
    ExpectOneUndoableEdit(before, undoBefore);
}

// The selection skips stave 2, and the edit on staves 1 and 3 must still come back with a single
// call of Undo.
TEST_F(AttributeCommandTest, GeneralAttributesOverStavesAreOneUndoStep)
{
    const int a = AddNote(1, 100);
    const int b = AddAccidental(3, 60, 1);
    Obj(3, b).set(oaInvisible);
    Settle();
    Select({{1, a}, {3, b}});
    const TGeneralAnswers p = GeneralPresets(score, session);
    // One object is invisible and the other is not, so the preset is 2. Neither is global, so that
    // one is 0.
    EXPECT_EQ(p.invisible, 2);
    EXPECT_EQ(p.global, 0);
    Select({});
    // With nothing selected the preset is -1, which keeps an empty selection apart from objects
    // that agree on 0.
    EXPECT_EQ(GeneralPresets(score, session).global, -1);

    Select({{1, a}, {3, b}});
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    // The answers go by position. The 0 takes invisibility off, and the flags checked below are
    // set by the 1s.
    ASSERT_TRUE(ApplyGeneralAnswers(score, session, {2, 0, 2, 1, 1}));
    EXPECT_TRUE(Obj(1, a).has(oaImmobile));
    EXPECT_TRUE(Obj(3, b).has(oaIndelible));
    EXPECT_FALSE(Obj(3, b).has(oaInvisible));
    EXPECT_TRUE(window.Modified());
    // One undo step brings back staves 1 to 3.
    Undo(score, session);
    EXPECT_TRUE(StaveBytes(score) == before);
    (void)undoBefore;
}

// An object being placed lives in session.PendingObject and is lent a reserved slot on the current
// stave. The steps depend on their order: placing on, copy to the slot, select the slot, apply the
// answers, take the object back, placing off, drop the slot.
TEST_F(AttributeCommandTest, ObjectInHandTakesAnswersWithoutTouchingTheScore)
{
    session.CurStave = 2;
    AddNote(2, 40);
    Settle();
    ClearObject(session.PendingObject);
    ASSERT_TRUE(SetPlacing(score, session, edit, true));
    session.PendingObject.typ = otAccidental;
    session.PendingObject.accidental.atyp = 1;
    CopyPendingToSlot(score, session);
    // Read after the slot was reserved, so it already counts the slot. Equality further down means
    // that the command neither added nor removed an object.
    const int count = score.Stave(2).nobj;
    ASSERT_TRUE(SelectObjectInHand(score, session));
    EXPECT_EQ(session.SelectionCount, 1);
    EXPECT_EQ(AccidentalPresets(score, session).kind, 1);
    const int undoBefore = UndoCount;
    // TTarget::Pending marks the answers as meant for the object in hand, so no undo record and no
    // modified mark may come of them.
    EXPECT_TRUE(ApplyAccidentalAnswers(score, session, {-2, 6, 2}, TTarget::Pending));
    // Copies the changed slot back into PendingObject and empties the selection. Until then the
    // new kind -2 is in the slot.
    TakeBackObjectInHand(score, session);
    EXPECT_EQ(session.PendingObject.accidental.atyp, -2);
    EXPECT_EQ(score.Stave(2).nobj, count);
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window.Modified());
    SetPlacing(score, session, edit, false);
    DropReservedSlot(score, session);
}

TEST_F(AttributeCommandTest, ObjectInHandOnAFullStaveStaysInItsReservedSlot)
{
    // 250 objects and the one in hand: its slot is the last one a stave has.
    session.CurStave = 1;
    // Fills the stave up to AddLimit, the most that leaves room for the reserved slot. With 250
    // objects, the slot is number 251.
    for (int i = 0; i < AddLimit; ++i)
        AddAccidental(1, 10 + i, 1);
    ClearObject(session.PendingObject);
    ASSERT_TRUE(SetPlacing(score, session, edit, true));
    session.PendingObject.typ = otAccidental;
    CopyPendingToSlot(score, session);
    ASSERT_EQ(score.Stave(1).nobj, MaxObjects);
    ASSERT_TRUE(SelectObjectInHand(score, session));
    EXPECT_EQ(session.Selection[1].object, MaxObjects);
    EXPECT_TRUE(ApplyAccidentalAnswers(score, session, {2, 1, 1}, TTarget::Pending));
    TakeBackObjectInHand(score, session);
    EXPECT_EQ(session.PendingObject.accidental.atyp, 2);
    EXPECT_EQ(score.Stave(1).nobj, MaxObjects);
    // The answer must land in the last slot itself, without a further object being needed on the
    // full stave.
    EXPECT_EQ(score.Stave(1).objects[MaxObjects].accidental.atyp, 2);
    SetPlacing(score, session, edit, false);
    DropReservedSlot(score, session);
}

TEST_F(AttributeCommandTest, NoObjectInHandWithoutItsSlotIsRefusedWith904)
{
    // Pending without a slot on the current stave (its record has none
    // left): the answers have nowhere to go.
    session.CurStave = 1;
    // Set by hand and not through SetPlacing, so the session claims an object in hand while no
    // slot was reserved for it.
    session.ObjectPending = true;
    session.PendingObject.typ = otClef;
    RecordingMessageBoxes boxes;
    const auto before = StaveBytes(score);
    EXPECT_FALSE(SelectObjectInHand(score, session));
    // Put back by hand as well, so that the teardown does not meet a pending object.
    session.ObjectPending = false;
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Stave too complex to add this object"}));
    EXPECT_TRUE(StaveBytes(score) == before);
}

TEST_F(AttributeCommandTest, ClefKeyTimeAndTempoAnswersReachEverySelectedObjectOfTheirKind)
{
    // The order of appending gives the numbers used below: on stave 1 the clef is 1, the key 2,
    // the time 3 and the tempo 4, and on stave 2 the clef is 1 and the key 2.
    TScoreObject& c1 = Append(1, otClef, 10);
    c1.clef.clef = ckTreble;
    c1.clef.oct8dn = 1;
    TScoreObject& c2 = Append(2, otClef, 10);
    c2.clef.clef = ckBass;
    TScoreObject& k1 = Append(1, otKeysig, 30);
    k1.keysig.ks = -3;
    k1.keysig.nat = 1;
    TScoreObject& k2 = Append(2, otKeysig, 30);
    k2.keysig.ks = -3;
    TScoreObject& t1 = Append(1, otTimesig, 50);
    t1.timesig = {6, 8, 0, 0};
    TScoreObject& m1 = Append(1, otTempo, 70);
    m1.tempo.tdur = durCrotchet;
    m1.tempo.tbpm = 60;
    m1.tempo.leftExtent = 5;
    Settle();
    Select({{1, 1}, {2, 1}});
    const TClefAnswers clefs = ClefPresets(score, session);
    // 4 is the preset for clefs that differ in kind, here treble and bass. Given back as an
    // answer, it leaves each clef its own kind.
    EXPECT_EQ(clefs.kind, 4);
    EXPECT_EQ(clefs.size, 0);
    // The treble clef's 8 below and the bass clef's none differ: the mark
    // is left as each clef has it.
    EXPECT_EQ(clefs.octave, 3);
    Select({{1, 2}, {2, 2}});
    const TKeyPresets keys = KeyPresets(score, session);
    // Mixed goes by the key: both are -3, three flats, so it stays false although just the first
    // signature was given naturals. The preset for naturals is then off.
    EXPECT_FALSE(keys.mixed);
    EXPECT_EQ(keys.key, -3);
    EXPECT_FALSE(keys.naturals);
    EXPECT_EQ(KeyName(keys.key), "Eb major/C minor");

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> selection;
        std::function<bool()> apply;
        std::function<bool()> written;
    };
    // The cases run one after another on the same score. Each is undone by ExpectOneUndoableEdit,
    // so the next one meets the objects as they were first built.
    const Case cases[] = {
        {"clefs",
         {{1, 1}, {2, 1}},
         [this] { return ApplyClefAnswers(score, session, {4, 1, 2}); },
         [this] {
             // Kind 4 keeps treble and bass, size 1 is written, and octave 2 puts the 8 above. The
             // treble clef's 8 below must go, since the new mark replaces it.
             return Obj(1, 1).clef.clef == ckTreble && Obj(2, 1).clef.clef == ckBass && Obj(1, 1).clef.csize == 1
                    && Obj(2, 1).clef.oct8up == 1 && Obj(1, 1).clef.oct8dn == 0;
         }},
        {"keys",
         {{1, 2}, {2, 2}},
         [this] { return ApplyKeyAnswers(score, session, 2, true); },
         [this] { return Obj(1, 2).keysig.ks == 2 && Obj(2, 2).keysig.ks == 2 && Obj(2, 2).keysig.nat == 1; }},
        {"common time",
         {{1, 3}},
         [this] { return ApplyTimeAnswers(score, session, {1, 3, 8}); },
         [this] {
             // Type 1 brings its own numbers: the 3 and 8 passed along are ignored and 4 over 4 is
             // stored.
             const TTimesigData& t = Obj(1, 3).timesig;
             return t.spec == 1 && t.top == 4 && t.bot == 4 && t.onefig == 0;
         }},
        {"single number",
         {{1, 3}},
         [this] { return ApplyTimeAnswers(score, session, {3, 5, 8}); },
         [this] {
             // Type 3 shows one number. The upper 5 is kept, the lower 8 is dropped for 1, and
             // onefig marks the form.
             const TTimesigData& t = Obj(1, 3).timesig;
             return t.spec == 0 && t.top == 5 && t.bot == 1 && t.onefig == 1;
         }},
        {"tempo",
         {{1, 4}},
         [this] {
             // Starts from the presets and changes two members, so what the answers do not touch,
             // such as the left extent of 5, must come through unchanged.
             TTempoAnswers a = TempoPresets(score, session);
             a.tempo.tbpm = 90;
             a.invisible = true;
             return ApplyTempoAnswers(score, session, a);
         },
         [this] { return Obj(1, 4).tempo.tbpm == 90 && Obj(1, 4).has(oaInvisible) && Obj(1, 4).tempo.leftExtent == 5; }},
    };
    for (const Case& c : cases) {
        // Does the work of Select, which takes a braced list and cannot be given the vector of a
        // case.
        session.Selection.assign(1, TSelectionEntry{});
        for (auto [s, i] : c.selection)
            session.Selection.push_back({std::uint16_t(s), std::uint8_t(i)});
        session.SelectionCount = std::int32_t(c.selection.size());
        window.repaints.clear();
        window.SetModified(false);
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        EXPECT_TRUE(c.apply()) << c.what;
        EXPECT_TRUE(c.written()) << c.what;
        ExpectOneUndoableEdit(before, undoBefore);
    }
    // Time signatures preset from the first one only.
    Select({{1, 3}});
    // Shows 6 over 8 again because the two time cases above were undone.
    const TTimeAnswers time = TimePresets(score, session);
    EXPECT_EQ(time.type, 0);
    EXPECT_EQ(time.upper, 6);
    EXPECT_EQ(time.lower, 8);
}

TEST_F(AttributeCommandTest, VisibilityFlipsTheFocusObjectOrItsWholeCurveAsOneEdit)
{
    const int clef = Append(1, otClef, 10).x;
    (void)clef;
    // A curve of three points on stave 2, linked 1 <-> 2 <-> 3.
    for (int k = 1; k <= 3; ++k) {
        TScoreObject& point = Append(2, otCurve, 100 * k);
        // Links are object numbers on the stave, and 0 ends the chain. The three points get the
        // left and right links 0 and 2, 1 and 3, 2 and 0.
        point.curve.c_lf = std::uint8_t(k - 1);
        point.curve.c_rt = std::uint8_t(k < 3 ? k + 1 : 0);
    }
    // A fourth object on the same stave that belongs to no curve. It must stay visible when the
    // curve is flipped.
    const TScoreObject other = Append(2, otClef, 500);
    (void)other;
    struct Case {
        const char* what;
        int stave;
        int object;
        std::vector<std::pair<int, int>> flipped;
    };
    const Case cases[] = {
        {"a clef", 1, 1, {{1, 1}}},
        {"the middle point of a curve: every point", 2, 2, {{2, 1}, {2, 2}, {2, 3}}},
        {"the last point of a curve", 2, 3, {{2, 1}, {2, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.SetModified(false);
        window.repaints.clear();
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        session.FocusStave = c.stave;
        session.FocusObject = c.object;
        ASSERT_TRUE(ToggleFocusVisibility(score, session));
        for (int n = 1; n <= 2; ++n)
            for (int i = 1; i <= score.Stave(n).nobj; ++i) {
                // Looks at the objects of both staves and not just the listed ones, so a flip that
                // spread past the curve would fail too.
                const bool listed = std::find(c.flipped.begin(), c.flipped.end(), std::pair{n, i}) != c.flipped.end();
                EXPECT_EQ(Obj(n, i).has(oaInvisible), listed) << n << ":" << i;
            }
        // The three points of a curve count as one edit with one repaint. The undo also makes them
        // visible again for the next case.
        ExpectOneUndoableEdit(before, undoBefore);
    }
    // No focus object: nothing, and no undo record.
    const int undoBefore = UndoCount;
    // -1 stands for no focus object.
    session.FocusObject = -1;
    EXPECT_FALSE(ToggleFocusVisibility(score, session));
    EXPECT_EQ(UndoCount, undoBefore);
}

TEST_F(AttributeCommandTest, FlatBeamFlipsEveryNoteOfTheChainAcrossStaves)
{
    // Quavers a -> b on stave 1 beamed on to c on stave 2; a crotchet d.
    const int a = AddNote(1, 100, 0, durQuaver);
    const int b = AddNote(1, 120, 0, durQuaver);
    const int c = AddNote(2, 140, 0, durQuaver);
    const int d = AddNote(2, 200, 0, durCrotchet);
    Obj(1, a).note.b_rt = std::uint8_t(b);
    Obj(1, b).note.b_lf = std::uint8_t(a);
    Obj(1, b).note.b_rt = std::uint8_t(c);
    // Says that the right link goes on to the stave below. The link is 1, the number of c on stave
    // 2, and without this flag it would name a on stave 1. In the same way b_bup tells c that its
    // left link 2 is on the stave above.
    Obj(1, b).note.bodn = 1;
    Obj(2, c).note.b_lf = std::uint8_t(b);
    Obj(2, c).note.b_bup = 1;
    const auto flats = [&] {
        return std::vector<bool>{Obj(1, a).note.flatb != 0, Obj(1, b).note.flatb != 0, Obj(2, c).note.flatb != 0};
    };
    // The notes must end up alike and not each be inverted: from 1, 0, 0 the first call gives 1,
    // 1, 1, and the second gives 0, 0, 0.
    Obj(1, a).note.flatb = 1;   // a stale flag on the first note only
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    session.FocusStave = 2;
    session.FocusObject = c;
    ASSERT_TRUE(ToggleFocusFlatBeam(score, session));
    EXPECT_EQ(flats(), (std::vector<bool>{true, true, true}));
    // The second call starts from another note on the other stave, so the chain is followed from
    // its middle in both directions.
    session.FocusStave = 1;
    session.FocusObject = b;
    ASSERT_TRUE(ToggleFocusFlatBeam(score, session));
    EXPECT_EQ(flats(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(window.repaints.size(), 2u);
    while (UndoCount > undoBefore)
        Undo(score, session);
    // The bytes were copied with the uneven flags in place, so undo has to bring back 1, 0, 0 and
    // not one value for the whole beam.
    EXPECT_TRUE(StaveBytes(score) == before);

    // A crotchet has no beam to flatten.
    session.FocusStave = 2;
    session.FocusObject = d;
    EXPECT_FALSE(ToggleFocusFlatBeam(score, session));
    EXPECT_EQ(UndoCount, undoBefore);
}

TEST_F(AttributeCommandTest, LengthenedTremoloStemsAreReportedOnceByCount)
{
    struct Case {
        const char* what;
        int shortStems;   // of five crotchets, those whose stems must grow for four strokes
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"none", 0, {}},
        {"one", 1,
         {"In order to handle the number of beams and stem tremulos the stem length of the note has received an "
          "automatic increment."}},
        {"three", 3,
         {"In order to handle the number of beams and stem tremulos the stem length of some notes have received "
          "an automatic increment."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the stave so that the five notes of each case get the numbers 1 to 5 again, as
        // the selection below expects.
        score.Stave(1).nobj = 0;
        // The first shortStems notes start with a stem increment of 0 and the rest with 2, which
        // is enough for four strokes. With three short stems the increments are 0, 0, 0, 2, 2.
        for (int k = 0; k < 5; ++k)
            Obj(1, AddNote(1, 100 + 40 * k)).note.linc = std::int8_t(k < c.shortStems ? 0 : 2);
        Select({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
        RecordingMessageBoxes boxes;
        TNoteAnswers a;
        a.stemTremolo = 1;
        a.stemTremoloCount = 4;
        ASSERT_TRUE(ApplyNoteAnswers(score, session, a));
        // One message at most for the whole command, worded for one note or for several, and none
        // when no stem had to grow.
        EXPECT_EQ(boxes.texts(), c.shown);
        // The short stems are raised to 2, and those already at 2 are not raised further.
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(Obj(1, i).note.linc, 2) << i;
    }
}

TEST_F(AttributeCommandTest, ContinuationPiecesOfATextLeaveTheBlockBeforeItsKindsAreCounted)
{
    // A text in three pieces: the head, then two continuation pieces.
    for (int k = 0; k < 3; ++k) {
        TScoreObject& piece = Append(1, otPageText, 100 + 50 * k);
        // Marks the second and third piece as continuations by one bit of tatt. The first piece
        // stays without it and so is the head.
        if (k > 0)
            piece.piece.tatt = std::uint8_t(1u << tfContinuation);
    }
    Select({{1, 1}, {1, 2}, {1, 3}});
    // The result has one bit for each kind of object selected, and this text counts as otFulltext.
    // The call also changes the selection: the continuation pieces drop out, the count goes from 3
    // to 1 and the head is left as entry 1.
    EXPECT_EQ(SelectedKinds(score, session), 1u << otFulltext);
    EXPECT_EQ(session.SelectionCount, 1);
    EXPECT_EQ(session.Selection[1].object, 1);
}

} // namespace
