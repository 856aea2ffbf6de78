/*
 * Tests the keyboard edits of a placed object, found through the session's focus, and of a pending
 * note, which lives both in session.PendingObject and in a reserved last slot of the current
 * stave. A test places objects, sets the focus or pends a note, runs an edit and reads its
 * TEditOutcome, the score, the undo count and the recorded repaints and boxes. Byte images of the
 * staves show what undo gives back and what a refused edit leaves alone. Edits may pack a stave
 * and so renumber its objects, which is why several tests look their notes up again.
 */
#include "window/note_editing.h"

#include "model/frame.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "support/field_value.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace noteedit;

namespace {

// Treble clef positions: E on the bottom line is -4, so the letter's offset
// is letter - 'A' - 1, moved by octaves to within 3 steps of `current`.
int TreblePitch(const Score&, int, char letter, int current, int lines)
{
    // On a one-line stave a letter has no position of its own, so the note stays where it is.
    if (lines == 1)
        return current;
    // C gives 1 and E gives 3, an octave above the E at -4. G gives 5, which from a current pitch
    // of 0 is too far and becomes -2 in the loop.
    int p = letter - 'A' - 1;
    // The loop ends because the seven positions within 3 steps of current hold exactly one member
    // of each series stepped by 7.
    while (std::abs(current - p) > 3)
        p += current > p ? 7 : -7;
    return p;
}

// A byte image of every stave.
std::vector<std::vector<std::uint8_t>> TakeImage(const Score& score)
{
    std::vector<std::vector<std::uint8_t>> image;
    for (int n = 1; n <= score.NStaves; ++n) {
        // The stave is copied as raw memory, so fields that no test names are compared too. Staves
        // count from 1 and the image from 0.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(score.Staves[n].get());
        image.emplace_back(bytes, bytes + sizeof(TStave));
    }
    return image;
}

bool SameAsImage(const Score& score, const std::vector<std::vector<std::uint8_t>>& image)
{
    // Goes by the score's present number of staves, so the image must hold at least that many.
    for (int n = 1; n <= score.NStaves; ++n)
        if (std::memcmp(score.Staves[n].get(), image[std::size_t(n - 1)].data(), sizeof(TStave)) != 0)
            return false;
    return true;
}

// The window seam with the repaints recorded, and the score as each
// repaint found it.
class RepaintRecorder : public ScoreWindow {
public:
    // Building the base on the session is what connects the recorder to the edits, which are given
    // the session and not the window.
    RepaintRecorder(const Score& score, EditSession& session) : ScoreWindow(session), score_(score) {}
    void Repaint(const EditDamage& damage) override
    {
        repaints.push_back(damage);
        // The image shows whether the repaint came at the right time: if an edit went on changing
        // the score after it, this image would differ from the final score.
        scoreAtRepaint = TakeImage(score_);
    }
    std::vector<EditDamage> repaints;
    std::vector<std::vector<std::uint8_t>> scoreAtRepaint;

private:
    const Score& score_;
};

class NoteEditTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes.SetWarnOnceOptions(&settings);
        UndoDepth = INT32_MAX;
        settings.ThreeDots = false;
        // Two systems of two staves each; stave 3 continues stave 1's part.
        MakeSystemStaves({2, 2}, 20, 700);
        // Staves 1 and 3 share a name, which is how the ties across the system break find the
        // stave that continues the part.
        const char* names[] = {"Violin", "Cello", "Violin", "Cello"};
        for (int n = 1; n <= 4; ++n) {
            score.Stave(n).sy = 60 + 120 * (n - 1);
            score.Stave(n).sname = names[n - 1];
        }
        session.CurStave = 1;
        // Pending notes are placed at this x, so the notes that tests put at 200 count as earlier
        // ones.
        session.InsertX = 300;
        UndoOpen();
        window.SetModified(false);
    }
    void TearDown() override
    {
        UndoClose();
        // The pending state and the bagpipe setting are turned off again, since some tests leave
        // them on.
        session.ObjectPending = false;
        score.ScoreSettings.bagpipe = false;
        ScoreTest::TearDown();
    }

    // Returns the index of the new note, counted from 1. It holds until something packs the stave
    // into another order.
    int AddNote(int stave, int x, int p, int d = durQuaver, int stem = stemUp)
    {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.p = std::int8_t(p);
        o.note.d = std::uint8_t(d);
        o.note.s = std::uint8_t(stem);
        o.note.showTail = 1;
        // One position is 4 units of y, and higher pitches have smaller y: pitch 3 on stave 1
        // stands at 60 - 12 = 48.
        o.y = score.Stave(stave).sy - 4 * p;
        return score.Stave(stave).nobj;
    }
    int AddRest(int stave, int x, int d = durCrotchet)
    {
        const int i = AddNote(stave, x, 0, d);
        score.Stave(stave).objects[i].note.rest = 1;
        return i;
    }
    int Add(int stave, TObjectType type, int x, int y = 0)
    {
        TScoreObject& o = Append(stave, type, x);
        // A y of 0 stands for the stave's own y, so an object cannot be placed at 0 itself with
        // this helper.
        o.y = y ? y : score.Stave(stave).sy;
        return score.Stave(stave).nobj;
    }
    void Beam(int s1, int i1, int s2, int i2)
    {
        TNoteData& a = score.Stave(s1).objects[i1].note;
        TNoteData& b = score.Stave(s2).objects[i2].note;
        a.b_rt = std::uint8_t(i2);
        b.b_lf = std::uint8_t(i1);
        // The cross-stave flags are written when the second note is on the stave just below. For
        // notes on one stave the two indexes are the whole link.
        if (s2 == s1 + 1) {
            a.bodn = 1;
            b.b_bup = 1;
        }
    }
    void Focus(int stave, int index)
    {
        session.FocusStave = stave;
        session.FocusObject = index;
    }
    TScoreObject& Obj(int stave, int index) { return score.Stave(stave).objects[index]; }
    TNoteData& NoteOf(int stave, int index) { return score.Stave(stave).objects[index].note; }

    // A pending note on CurStave in its reserved slot.
    void PendNote(int p, int d = durQuaver, int stem = stemUp)
    {
        // The note is kept twice, as the last object of the stave and as the session's copy.
        // Whatever a test changes in one of them later it must bring into the other as well.
        const int slot = AddNote(session.CurStave, session.InsertX, p, d, stem);
        session.PendingObject = Obj(session.CurStave, slot);
        session.ObjectPending = true;
    }
    // The reserved slot is the last object of the current stave, so this holds only while nothing
    // is added after the pending note.
    int Slot() { return score.Stave(session.CurStave).nobj; }
    // The score as undoing an edit made while a note is pending brings it
    // back: without the reserved slot, so without links to it, and packed
    // as the undo step packs the current stave.
    std::vector<std::vector<std::uint8_t>> ImageWithoutSlot()
    {
        TStave& st = score.Stave(session.CurStave);
        // The stave is altered in place to make the image, so a full copy is kept and written back
        // at the end.
        const auto kept = std::make_unique<TStave>(st);
        // The old count is the slot's index; lowering the count takes the slot off the stave.
        const int slot = st.nobj--;
        for (int i = 1; i <= st.nobj; ++i)
            if (NoteOf(session.CurStave, i).b_rt == slot) {
                // A beam link to the slot would now point past the last object. The loop stops at
                // the first one found, since the cases here beam at most one note to the slot.
                NoteOf(session.CurStave, i).b_rt = 0;
                break;
            }
        // Undo packs the current stave, so the expected image has to be packed too, or the bytes
        // could differ by order alone.
        PackStave(score, session, session.CurStave, true);
        auto image = TakeImage(score);
        st = *kept;
        return image;
    }

    RepaintRecorder window{score, session};
    RecordingMessageBoxes boxes;
    FrameSettings settings;
    TEditState edit;
};

// ---------------------------------------------------------------------------
// Every focus edit that changes the score writes its undo record first,
// marks the score modified and has the staves it reached repainted once;
// undoing it brings the score back as it was.

struct FocusEditCase {
    // The three parts run in order: make prepares the stave and the focus, the loop takes its
    // image and clears the records, then edit runs. The name labels a failure.
    const char* name;
    std::function<void()> make;   // adds objects and sets the focus
    std::function<TEditOutcome()> edit;
};

TEST_F(NoteEditTest, EveryChangingFocusEditWritesUndoAndMarksModified)
{
    // The stem starts down so that the stem case, which sets it up, has something to change.
    auto note = [this] { Focus(1, AddNote(1, 100, 0, durQuaver, stemDown)); };
    auto accidental = [this] {
        const int i = Add(1, otAccidental, 100);
        Obj(1, i).accidental.atyp = 1;
        Focus(1, i);
    };
    // SetFocusNoteValue takes a digit one above the duration constant: 6 makes the quaver a
    // semiquaver. The other starting values are likewise chosen so that the edit does change
    // something, since an edit without effect writes no record and would fail this test.
    const std::vector<FocusEditCase> cases = {
        {"value", note, [this] { return SetFocusNoteValue(score, session, 6); }},
        {"stem", note, [this] { return SetFocusStem(score, session, stemUp); }},
        {"acciaccatura", note, [this] { return ToggleFocusAcciaccatura(score, session); }},
        {"staccato", note, [this] { return CycleFocusArticulation(score, session, '\'', settings); }},
        {"emphasis", note, [this] { return CycleFocusArticulation(score, session, '>', settings); }},
        {"dots", note, [this] { return CycleFocusArticulation(score, session, '.', settings); }},
        {"note size", note, [this] { return ToggleFocusSize(score, session); }},
        {"clef size", [this] { Focus(1, Add(1, otClef, 30)); }, [this] { return ToggleFocusSize(score, session); }},
        {"accidental size", accidental, [this] { return ToggleFocusSize(score, session); }},
        {"letter", note, [this] { return FocusNoteFromLetter(score, session, 'C', TreblePitch); }},
        {"parenthesis", accidental, [this] { return FocusNoteFromLetter(score, session, '(', TreblePitch); }},
        {"key signature", [this] { Focus(1, Add(1, otKeysig, 40)); }, [this] { return StepFocusKeySignature(score, session, -1); }},
        {"bar line", [this] { Focus(1, Add(1, otBarline, 200)); }, [this] { return CycleFocusBarline(score, session); }},
        {"ornament", [this] {
             const int i = Add(1, otOther, 100);
             Obj(1, i).arpeggio.ntw = 2;
             Focus(1, i);
         },
         [this] { return StepFocusOrnament(score, session, 1); }},
        {"accidental kind", accidental, [this] { return SetFocusAccidental(score, session, -1); }},
        {"quarter tone", accidental, [this] { return CycleFocusQuarterTone(score, session, 1); }},
        {"attribute", [this] {
             const int i = Add(1, otHairpin, 100);
             Obj(1, i).hairpin.hwid = 40;
             Focus(1, i);
         },
         [this] { return ToggleFocusAttribute(score, session, 'R'); }},
        {"tie", [this] {
             AddNote(1, 50, 0);
             Focus(1, AddNote(1, 100, 0));
         },
         [this] { return TieFocusNote(score, session, 1); }},
        {"tie to previous", [this] {
             // The previous note has pitch 3 and the focus 0, because TieFocusToPrevious does not
             // ask for equal pitches. The tie case before it gives both notes pitch 0.
             AddNote(1, 50, 3);
             Focus(1, AddNote(1, 100, 0));
         },
         [this] { return TieFocusToPrevious(score, session, 0); }},
        {"flat tie", [this] {
             AddNote(1, 50, 0);
             const int i = AddNote(1, 100, 0);
             // The flat switch needs a tie to act on, so both ends are linked by hand. Index 1 is
             // the note just added at 50, because the loop empties the staves first.
             NoteOf(1, i).t_lf = 1;
             NoteOf(1, 1).t_rt = std::uint8_t(i);
             Focus(1, i);
         },
         [this] { return ToggleFocusFlatTie(score, session); }},
        {"move by", note, [this] { return MoveFocusBy(score, session, 3, 0, 0); }},
        {"move up", note, [this] { return MoveFocusVertically(score, session, true, false, 0, 1000); }},
        {"beam", [this] {
             AddNote(1, 50, 0);
             Focus(1, AddNote(1, 100, 0));
         },
         [this] { return ToggleBeam(score, session); }},
    };
    for (const FocusEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= score.NStaves; ++n)
            score.Stave(n).nobj = 0;
        c.make();
        // Opening the ring again starts the count at zero, so the count of 1 below belongs to this
        // edit alone.
        UndoOpen();
        window.SetModified(false);
        window.repaints.clear();
        const auto before = TakeImage(score);

        const TEditOutcome out = c.edit();
        EXPECT_TRUE(out.changed);
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(UndoCount, 1);
        ASSERT_EQ(window.repaints.size(), 1u);
        // The repainted range must be the one the outcome names, and it has to include the stave
        // of the focus.
        EXPECT_EQ(window.repaints[0], EditDamage::Staves(out.firstStave, out.lastStave));
        EXPECT_LE(out.firstStave, session.FocusStave);
        EXPECT_GE(out.lastStave, session.FocusStave);
        // The repaint came after the edit's own layout work.
        EXPECT_TRUE(SameAsImage(score, window.scoreAtRepaint));
        // Guards against an edit that reports a change it did not make; without it the undo check
        // at the end would pass for an edit that did nothing.
        EXPECT_FALSE(SameAsImage(score, before));
        // The window's copy of the focus object follows the edit.
        EXPECT_EQ(std::memcmp(&session.PendingObject, &Obj(session.FocusStave, session.FocusObject), sizeof(TScoreObject)), 0);

        // One record takes the edit back, including changes on a partner's stave.
        Undo(score, session);
        EXPECT_TRUE(SameAsImage(score, before));
    }
}

// An edit of a placed note may change what the packing order of its stave
// rests on (its pitch within its chord, its x) or leave it on another note:
// the edit leaves the stave packed, so that a later pack (a click refreshes
// the current stave) changes nothing outside an undoable step.
TEST_F(NoteEditTest, FocusEditLeavesItsStavePacked)
{
    struct Case {
        const char* name;
        std::function<TEditOutcome()> edit;
        int notesAfter;
    };
    // The chord at 100 holds pitches 0 and 1, with the focus on 0. E moves it to 3 and the octave
    // step to 7, both past the other note. C puts it on pitch 1 as well, and the two become one
    // note, so two remain. A move by 40 takes it from 100 to 140, beyond the note at 130.
    const std::vector<Case> cases = {
        {"letter above its chord's other note", [this] { return FocusNoteFromLetter(score, session, 'E', TreblePitch); }, 3},
        {"letter onto its chord's other note", [this] { return FocusNoteFromLetter(score, session, 'C', TreblePitch); }, 2},
        {"move up to its chord's other note", [this] { return MoveFocusVertically(score, session, true, false, 0, 1000); }, 3},
        {"move by past the next note", [this] { return MoveFocusBy(score, session, 40, 0, 0); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(1).nobj = 0;
        AddNote(1, 100, 0);
        AddNote(1, 100, 1);
        AddNote(1, 130, 0);
        // The stave is packed before the image is taken, so a difference found later comes from
        // the edit and not from the preparation.
        PackStave(score, session, 1, true);
        // Packing settles the order within the chord, so the note at pitch 0 is found by x and
        // pitch rather than by the index AddNote gave.
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (Val(Obj(1, i).x) == 100 && NoteOf(1, i).p == 0)
                Focus(1, i);
        UndoOpen();
        const auto before = TakeImage(score);

        EXPECT_TRUE(c.edit().changed);
        EXPECT_EQ(score.Stave(1).nobj, c.notesAfter);
        // The image after the edit is compared with the one after another pack. If they differ,
        // the edit left work that would happen later without an undo record.
        const auto edited = TakeImage(score);
        PackStave(score, session, 1, true);
        EXPECT_TRUE(SameAsImage(score, edited));

        Undo(score, session);
        EXPECT_TRUE(SameAsImage(score, before));
    }
}

TEST_F(NoteEditTest, FocusEditsThatChangeNothingWriteNoUndo)
{
    const int note = AddNote(1, 100, 0, durQuaver);
    const int rest = AddRest(1, 200);
    const int bar = Add(1, otBarline, 300);
    struct Case {
        const char* name;
        int focus;
        std::function<TEditOutcome()> edit;
    };
    // The digit durQuaver + 1 names the value the note already has, and B is pitch 0, where it
    // already stands. The note is also the first on its stave, so nothing to its left can be tied
    // to it.
    const std::vector<Case> cases = {
        {"same value", note, [this] { return SetFocusNoteValue(score, session, durQuaver + 1); }},
        {"staccato on a rest", rest, [this] { return CycleFocusArticulation(score, session, '\'', settings); }},
        {"same letter", note, [this] { return FocusNoteFromLetter(score, session, 'B', TreblePitch); }},
        {"flat tie without a tie", note, [this] { return ToggleFocusFlatTie(score, session); }},
        {"key on a bar line", bar, [this] { return StepFocusKeySignature(score, session, 1); }},
        {"no previous note to tie to", note, [this] { return TieFocusNote(score, session, 1); }},
        {"no focus", 0, [this] { return ToggleFocusSize(score, session); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A focus of 0 in the table stands for no focus, which the session expresses with -1 for
        // both stave and object.
        Focus(c.focus ? 1 : -1, c.focus ? c.focus : -1);
        const auto before = TakeImage(score);
        EXPECT_FALSE(c.edit().changed);
        // The four checks go together: an edit without effect must leave no record, no mark, no
        // repaint and no altered byte.
        EXPECT_EQ(UndoCount, 0);
        EXPECT_FALSE(window.Modified());
        EXPECT_TRUE(window.repaints.empty());
        EXPECT_TRUE(SameAsImage(score, before));
    }
}

// ---------------------------------------------------------------------------
// Values, stems, articulations, sizes

TEST_F(NoteEditTest, ValueGoesToTheChordOfTheSameVoice)
{
    const int a = AddNote(1, 100, 0, durQuaver, stemUp);
    const int b = AddNote(1, 100, 2, durQuaver, stemUp);
    // At the same x but with its stem down, this note belongs to the other voice and keeps its
    // quaver.
    const int other = AddNote(1, 100, -3, durQuaver, stemDown);
    Focus(1, a);
    SetFocusNoteValue(score, session, 6);
    EXPECT_EQ(NoteOf(1, a).d, durSemiquaver);
    EXPECT_EQ(NoteOf(1, b).d, durSemiquaver);
    EXPECT_EQ(NoteOf(1, other).d, durQuaver);
}

// A tremolo needs more strokes than the note's own flags: a value that
// leaves it too few takes it away within the edit, as packing would later,
// outside any edit.
TEST_F(NoteEditTest, AValueThatLeavesATremoloTooFewStrokesTakesItAway)
{
    struct Case {
        int x;
        int strokes;
        int digit;
        bool kept;
    };
    // A quaver has one flag of its own, so a single stroke is not more than that and the tremolo
    // goes, while two strokes stay. A minim has no flags, so one stroke is enough there.
    const Case cases[] = {{100, 1, durQuaver + 1, false}, {200, 2, durQuaver + 1, true}, {300, 1, durMinim + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strokes << " strokes, digit " << c.digit);
        const int note = AddNote(1, c.x, 0, durCrotchet);
        NoteOf(1, note).tbars = std::uint8_t(c.strokes);
        NoteOf(1, note).strem = 1;
        // The tremolo is still valid on the crotchet, so this pack keeps it; the new value is what
        // makes it invalid.
        PackStave(score, session, 1, true);
        Focus(1, note);
        SetFocusNoteValue(score, session, c.digit);
        EXPECT_EQ(Val(NoteOf(1, note).tbars), c.kept ? c.strokes : 0);
        EXPECT_EQ(Val(NoteOf(1, note).strem), c.kept ? 1 : 0);
        const auto edited = TakeImage(score);
        PackStave(score, session, 1, true);
        EXPECT_TRUE(SameAsImage(score, edited)) << "a later pack finds nothing to change";
    }
}

TEST_F(NoteEditTest, CrotchetLetsGoOfBothBeamsAndTheirPartners)
{
    const int first = AddNote(1, 100, 0, durSemiquaver);
    const int mid = AddNote(1, 130, 0, durSemiquaver);
    const int last = AddNote(2, 160, 0, durSemiquaver);
    Beam(1, first, 1, mid);
    // The middle note now has a partner on each side, one on its own stave and one on the stave
    // below, so the edit has to reach into stave 2.
    Beam(1, mid, 2, last);
    Focus(1, mid);
    const auto before = TakeImage(score);

    // The digit 4 makes a crotchet, which carries no beam. Both partners must drop their links as
    // well, or they would point to a note that no longer answers.
    const TEditOutcome out = SetFocusNoteValue(score, session, 4);
    EXPECT_EQ(NoteOf(1, mid).d, durCrotchet);
    const TNoteData& m = NoteOf(1, mid);
    EXPECT_EQ(m.b_lf + m.b_rt + m.bodn + m.boup + m.b_bup + m.b_bdn, 0);
    EXPECT_EQ(NoteOf(1, first).b_rt, 0);
    EXPECT_EQ(NoteOf(2, last).b_lf, 0);
    EXPECT_EQ(NoteOf(2, last).b_bup, 0);
    // The partner below is redrawn, and the one record takes both staves back.
    EXPECT_EQ(out.firstStave, 1);
    EXPECT_EQ(out.lastStave, 2);
    Undo(score, session);
    EXPECT_TRUE(SameAsImage(score, before));
    // Nothing is left to undo, which shows that one record covered both staves.
    EXPECT_FALSE(UndoAvailable());
}

TEST_F(NoteEditTest, StemUnifiesTheChordAndBagpipeStemsSetTheGraceSize)
{
    AddNote(1, 100, 0, durQuaver, stemDown);
    AddNote(1, 100, 2, durDemisemiquaver, stemUp);
    // The edits pack the chord by height: its notes are found by pitch.
    const auto pitch = [this](int p) {
        // Returns 0 when no note has the pitch, which is not the index of an object.
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (NoteOf(1, i).p == p)
                return i;
        return 0;
    };
    Focus(1, pitch(0));
    // With its stem up the note joins the voice of the other chord note and takes over that note's
    // demisemiquaver value, not the other way round.
    SetFocusStem(score, session, stemUp);
    EXPECT_EQ(NoteOf(1, pitch(0)).s, stemUp);
    EXPECT_EQ(NoteOf(1, pitch(0)).d, durDemisemiquaver);
    EXPECT_EQ(NoteOf(1, pitch(2)).d, durDemisemiquaver);

    // In bagpipe mode the stem decides value and size: down gives a full-size quaver, up a
    // demisemiquaver of size 1. The steps below go down and up again to see both.
    score.ScoreSettings.bagpipe = true;
    Focus(1, pitch(0));
    SetFocusStem(score, session, stemDown);
    EXPECT_EQ(NoteOf(1, pitch(0)).d, durQuaver);
    EXPECT_EQ(NoteOf(1, pitch(0)).nsize, 0);
    SetFocusStem(score, session, stemUp);
    EXPECT_EQ(NoteOf(1, pitch(0)).d, durDemisemiquaver);
    EXPECT_EQ(NoteOf(1, pitch(0)).nsize, 1);
}

TEST_F(NoteEditTest, AcciaccaturaIsAQuaverWithAResolvedStem)
{
    // The automatic stem at pitch 3, above the middle line, is resolved to stemDown. The minim
    // becomes a quaver, and nsize 5 marks the acciaccatura.
    const int a = AddNote(1, 100, 3, durMinim, stemAuto);
    Focus(1, a);
    ToggleFocusAcciaccatura(score, session);
    EXPECT_EQ(NoteOf(1, a).d, durQuaver);
    EXPECT_EQ(NoteOf(1, a).nsize, 5);
    EXPECT_EQ(NoteOf(1, a).s, stemDown);
    // The second toggle is checked for the size alone, which returns to 0.
    ToggleFocusAcciaccatura(score, session);
    EXPECT_EQ(NoteOf(1, a).nsize, 0);
}

TEST_F(NoteEditTest, ArticulationsStepAndWrap)
{
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    // The focused note steps by number, 3 to 4 and then back to 0. The pending note follows
    // NextStaccato instead, where 3 is followed by 2.
    NoteOf(1, a).stac = 3;
    CycleFocusArticulation(score, session, '\'', settings);
    EXPECT_EQ(NoteOf(1, a).stac, 4);
    CycleFocusArticulation(score, session, '\'', settings);
    EXPECT_EQ(NoteOf(1, a).stac, 0);
    // The highest emphasis, 6, wraps to 0 with '-', and '=' then steps on from 0 to 1.
    NoteOf(1, a).emp = 6;
    CycleFocusArticulation(score, session, '-', settings);
    EXPECT_EQ(NoteOf(1, a).emp, 0);
    CycleFocusArticulation(score, session, '=', settings);
    EXPECT_EQ(NoteOf(1, a).emp, 1);
}

TEST_F(NoteEditTest, DotsGoToTheChordAndTheRestsAtItsX)
{
    const int a = AddNote(1, 100, 0, durQuaver, stemUp);
    const int b = AddNote(1, 100, 4, durQuaver, stemUp);
    const int rest = AddRest(1, 100);
    const int elsewhere = AddNote(1, 140, 0);
    Focus(1, a);
    // With ThreeDots off the key goes between one dot and none. The rest at x 100 follows the
    // chord, the note at 140 does not.
    for (int expected : {1, 0, 1}) {
        CycleFocusArticulation(score, session, '.', settings);
        EXPECT_EQ(NoteOf(1, a).dots, expected);
        EXPECT_EQ(NoteOf(1, b).dots, expected);
        EXPECT_EQ(NoteOf(1, rest).dots, expected);
    }
    EXPECT_EQ(NoteOf(1, elsewhere).dots, 0);
    settings.ThreeDots = true;
    // The note has one dot from the loop before, so with ThreeDots on it goes on to 2 and 3 and
    // then back to none.
    for (int expected : {2, 3, 0}) {
        CycleFocusArticulation(score, session, '.', settings);
        EXPECT_EQ(NoteOf(1, a).dots, expected);
    }
}

TEST_F(NoteEditTest, SizeTogglesClefNoteAndAccidental)
{
    const int clef = Add(1, otClef, 30);
    const int note = AddNote(1, 100, 0);
    const int acc = Add(1, otAccidental, 150);
    Obj(1, acc).accidental.atyp = 1;
    Focus(1, clef);
    ToggleFocusSize(score, session);
    EXPECT_EQ(Obj(1, clef).clef.csize, 1);
    // The size change also sets the clef object's own sy, so a clef is more than a flag to toggle.
    EXPECT_EQ(Obj(1, clef).sy, 7);   // the small treble clef
    Focus(1, note);
    ToggleFocusSize(score, session);
    EXPECT_EQ(NoteOf(1, note).nsize, 1);
    // Size 5 is the acciaccatura, which the size key leaves alone; it toggles between 0 and 1.
    NoteOf(1, note).nsize = 5;
    EXPECT_FALSE(ToggleFocusSize(score, session).changed);
    Focus(1, acc);
    ToggleFocusSize(score, session);
    EXPECT_EQ(Obj(1, acc).accidental.asz, 1);
}

// ---------------------------------------------------------------------------
// Letters, signatures, bar lines, ornaments, accidentals

TEST_F(NoteEditTest, LetterMovesTheNoteToTheNearestPosition)
{
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    // The letter must be turned into a capital before it reaches TreblePitch, which counts from
    // 'A'. E then gives 3, within 3 steps of the current 0.
    FocusNoteFromLetter(score, session, 'e', TreblePitch);   // E nearest B is 3 above
    EXPECT_EQ(NoteOf(1, a).p, 3);
    EXPECT_EQ(Val(Obj(1, a).y), score.Stave(1).sy - 12);
    // H has to be replaced by B before TreblePitch sees it: B gives 0, within 3 steps of the
    // current 3, whereas H itself would give 6.
    FocusNoteFromLetter(score, session, 'H', TreblePitch);   // H is B
    EXPECT_EQ(NoteOf(1, a).p, 0);
    const int rest = AddRest(1, 200);
    Focus(1, rest);
    EXPECT_FALSE(FocusNoteFromLetter(score, session, 'C', TreblePitch).changed);
}

TEST_F(NoteEditTest, LettersOnAccidentalsAndCurves)
{
    const int acc = Add(1, otAccidental, 150);
    Focus(1, acc);
    FocusNoteFromLetter(score, session, '(', TreblePitch);
    EXPECT_EQ(Obj(1, acc).accidental.paren, 1);
    // The parenthesis needs room, so x moves 5 to the left and returns when it is taken away.
    EXPECT_EQ(Val(Obj(1, acc).x), 145);
    FocusNoteFromLetter(score, session, '(', TreblePitch);
    EXPECT_EQ(Val(Obj(1, acc).x), 150);
    // D gives 3 - 1 = 2, and y follows at 4 a position: 8 above the stave's y.
    FocusNoteFromLetter(score, session, 'D', TreblePitch);
    EXPECT_EQ(Obj(1, acc).accidental.ap, 2);
    EXPECT_EQ(Val(Obj(1, acc).y), score.Stave(1).sy - 8);

    // A curve of three points: F flips the side of the whole chain.
    const int c1 = Add(1, otCurve, 200), c2 = Add(1, otCurve, 220), c3 = Add(1, otCurve, 240);
    Obj(1, c1).curve.c_rt = std::uint8_t(c2);
    Obj(1, c2).curve.c_lf = std::uint8_t(c1);
    Obj(1, c2).curve.c_rt = std::uint8_t(c3);
    Obj(1, c3).curve.c_lf = std::uint8_t(c2);
    // An attribute on one point alone shows that F adds its 4 to what is there: 1 becomes 5 on
    // this point, while the others go from 0 to 4.
    Obj(1, c1).curve.catt = 1;
    Focus(1, c2);
    // The focus is the middle point, so the edit has to follow the links in both directions to
    // reach the ends.
    FocusNoteFromLetter(score, session, 'F', TreblePitch);
    EXPECT_EQ(Obj(1, c1).curve.catt, 5);
    EXPECT_EQ(Obj(1, c2).curve.catt, 4);
    EXPECT_EQ(Obj(1, c3).curve.catt, 4);
    FocusNoteFromLetter(score, session, '_', TreblePitch);
    EXPECT_EQ(Obj(1, c3).curve.catt, 0);
}

TEST_F(NoteEditTest, KeyBarlineAndOrnamentSteps)
{
    const int key = Add(1, otKeysig, 40);
    // The key signature steps round from 7 to -7.
    Obj(1, key).keysig.ks = 7;
    Focus(1, key);
    StepFocusKeySignature(score, session, 1);
    EXPECT_EQ(Obj(1, key).keysig.ks, -7);

    const int bar = Add(1, otBarline, 200);
    // The last bar line type goes back to blNormal.
    Obj(1, bar).barline.btyp = blFinal;
    Focus(1, bar);
    const TEditOutcome out = CycleFocusBarline(score, session);
    EXPECT_EQ(Obj(1, bar).barline.btyp, blNormal);
    EXPECT_EQ(out.lastStave, 2);   // the system's bar line reaches stave 2

    const int orn = Add(1, otOther, 250);
    // The size of an ornament stops at its ends instead of wrapping: 1 cannot go lower, and two
    // steps from 126 end at 127.
    Obj(1, orn).arpeggio.ntw = 1;
    Focus(1, orn);
    EXPECT_FALSE(StepFocusOrnament(score, session, -1).changed);
    Obj(1, orn).arpeggio.ntw = 126;
    StepFocusOrnament(score, session, 1);
    StepFocusOrnament(score, session, 1);
    EXPECT_EQ(Obj(1, orn).arpeggio.ntw, 127);
}

TEST_F(NoteEditTest, AccidentalKinds)
{
    const int acc = Add(1, otAccidental, 150);
    Focus(1, acc);
    struct Step {
        std::function<TEditOutcome()> edit;
        int atyp;
    };
    // The steps build on one another, since they act on the same accidental. Repeating 1 or -1
    // doubles the sign, 0 takes it away, and the quarter tone key then goes up through 3 and 4 and
    // back to 3.
    const std::vector<Step> steps = {
        {[this] { return SetFocusAccidental(score, session, 1); }, 1},  {[this] { return SetFocusAccidental(score, session, 1); }, 2},
        {[this] { return SetFocusAccidental(score, session, -1); }, -1}, {[this] { return SetFocusAccidental(score, session, -1); }, -2},
        {[this] { return SetFocusAccidental(score, session, 0); }, 0},  {[this] { return CycleFocusQuarterTone(score, session, 1); }, 3},
        {[this] { return CycleFocusQuarterTone(score, session, 1); }, 4}, {[this] { return CycleFocusQuarterTone(score, session, -1); }, 3},
    };
    for (const Step& s : steps) {
        s.edit();
        EXPECT_EQ(Obj(1, acc).accidental.atyp, s.atyp);
    }
}

TEST(NoteEditTables, Cycles)
{
    // A row is the kind before, the kind after and the flag passed in. With the flag the cycle
    // goes from 2 on through the quarter tones 3, -3 and -4 before it returns to 0; without it 2
    // goes straight to 0. A kind outside the cycle, such as 9, also goes to 0.
    const int sharpCycle[][3] = {{0, 1, 1},  {1, -1, 1}, {-1, -2, 1}, {-2, 2, 1}, {2, 3, 1},
                                 {2, 0, 0},  {3, -3, 1}, {-3, -4, 1}, {-4, 0, 1}, {9, 0, 1}};
    for (const auto& c : sharpCycle)
        EXPECT_EQ(NextAccidentalKind(c[0], c[2] != 0), c[1]) << c[0];
    // A row is the kind, the step and the kind after. Stepping by 1 goes round 3, 4, -4, -3 and
    // back to 3, and -1 goes the other way. From an ordinary kind the ring is entered at 3 going
    // up and at -3 going down.
    const int quarter[][3] = {{3, 1, 4},  {4, 1, -4}, {-4, 1, -3}, {-3, 1, 3}, {0, 1, 3},
                              {-3, -1, -4}, {-4, -1, 4}, {4, -1, 3}, {3, -1, -3}, {1, -1, -3}};
    for (const auto& c : quarter)
        EXPECT_EQ(NextQuarterToneKind(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    std::vector<int> stac, dash, greater;
    std::uint8_t s = 0, d = 0, g = 0;
    // Each result is fed back in, starting from 0. Seven steps take the two emphasis cycles
    // through their seven values back to 0, while the staccato cycle has five and so begins again
    // with 1 and 3.
    for (int k = 0; k < 7; ++k) {
        stac.push_back(s = NextStaccato(s));
        dash.push_back(d = NextEmphasis('-', d));
        greater.push_back(g = NextEmphasis('>', g));
    }
    EXPECT_EQ(stac, (std::vector<int>{1, 3, 2, 4, 0, 1, 3}));
    EXPECT_EQ(dash, (std::vector<int>{1, 4, 2, 5, 3, 6, 0}));
    EXPECT_EQ(greater, (std::vector<int>{2, 5, 3, 6, 1, 4, 0}));
}

// ---------------------------------------------------------------------------
// Attributes

TEST_F(NoteEditTest, GlobalOnANoteOnlyFlashesAndMarksModified)
{
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    // A note has no global attribute to toggle, so changed and bitChanged stay false and no record
    // is written, yet the score is marked modified.
    const TEditOutcome out = ToggleFocusAttribute(score, session, 'g');
    EXPECT_FALSE(out.changed);
    EXPECT_FALSE(out.bitChanged);
    EXPECT_EQ(out.flash, "Local");
    EXPECT_TRUE(window.Modified());
    EXPECT_EQ(UndoCount, 0);
}

TEST_F(NoteEditTest, HidingANoteAsksFirst)
{
    settings.UserLevel = 1;
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    // Cancel answers the first question: the note stays visible, the outcome carries 1103, and the
    // score is not marked.
    boxes.Answer(mrCancel);
    TEditOutcome out = ToggleFocusAttribute(score, session, 'Y');
    EXPECT_EQ(out.refusal, 1103);
    EXPECT_FALSE(Obj(1, a).has(oaInvisible));
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(boxes.texts().size(), 1u);

    // The same key in lower case now goes through, which shows that the earlier refusal leaves
    // nothing behind that blocks it.
    out = ToggleFocusAttribute(score, session, 'y');
    EXPECT_TRUE(Obj(1, a).has(oaInvisible));
    EXPECT_EQ(out.flash, "Invisible");
    EXPECT_TRUE(out.bitChanged);
    // Showing it again asks nothing.
    boxes.clear();
    out = ToggleFocusAttribute(score, session, 'Y');
    EXPECT_EQ(out.flash, "Visible");
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(NoteEditTest, AttributesByType)
{
    const int line = Add(1, otLine, 100);
    const int text = Add(1, otPageText, 150);
    const int full = Add(1, otFulltext, 200);
    const int c1 = Add(1, otCurve, 250), c2 = Add(1, otCurve, 270);
    Obj(1, c1).curve.c_rt = std::uint8_t(c2);
    Obj(1, c2).curve.c_lf = std::uint8_t(c1);
    const int bar = Add(1, otBarline, 300);

    // A line keeps its global state in a field of its own, lglobal, and the text flashed names the
    // state after the toggle.
    Focus(1, line);
    EXPECT_EQ(ToggleFocusAttribute(score, session, 'G').flash, "Global");
    EXPECT_EQ(Obj(1, line).line.lglobal, 1);
    EXPECT_EQ(ToggleFocusAttribute(score, session, 'G').flash, "Local");
    EXPECT_EQ(Obj(1, line).line.lglobal, 0);

    Focus(1, text);
    ToggleFocusAttribute(score, session, 'G');
    EXPECT_TRUE(Obj(1, text).has(oaGlobal));
    // Page text holds the state twice, as the object attribute and in the lowest bit of tatt, and
    // the two must agree.
    EXPECT_EQ(Obj(1, text).piece.tatt & 1, 1);

    Focus(1, full);
    EXPECT_EQ(ToggleFocusAttribute(score, session, 'M').flash, "Immobile");
    // Immobile is the value 2 in fatt, and a second M takes it back to 0.
    EXPECT_EQ(Obj(1, full).fulltext.fatt, 2);
    EXPECT_EQ(ToggleFocusAttribute(score, session, 'M').flash, "Movable");
    EXPECT_EQ(Obj(1, full).fulltext.fatt, 0);
    EXPECT_EQ(ToggleFocusAttribute(score, session, 'R').flash, "Replicatable");

    Focus(1, c2);
    // For a curve the attribute belongs to the chain, so toggling it at the second point reaches
    // the first as well.
    ToggleFocusAttribute(score, session, 'G');
    EXPECT_TRUE(Obj(1, c1).has(oaGlobal));
    EXPECT_TRUE(Obj(1, c2).has(oaGlobal));

    Focus(1, bar);
    // A bar line has no such attribute; the key still flashes a text but changes nothing.
    const TEditOutcome out = ToggleFocusAttribute(score, session, 'R');
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(out.flash, "Normal");
}

// ---------------------------------------------------------------------------
// Ties

TEST_F(NoteEditTest, TieKeysLinkChangeAndRemove)
{
    AddNote(1, 50, 0);
    // Two notes of the same pitch stand at 80, and the note at 90 is nearer but has pitch 4, so it
    // is passed over.
    AddNote(1, 80, 0);
    AddNote(1, 80, 0, durCrotchet);
    AddNote(1, 90, 4);
    AddNote(1, 100, 0);
    // Each edit packs the stave: the notes are found in the packing order.
    PackStave(score, session, 1, true);
    int nearFirst = 0, a = 0;
    // The scan runs from the end, so nearFirst ends up with the lowest index among the notes at
    // 80.
    for (int i = score.Stave(1).nobj; i >= 1; --i) {
        nearFirst = Val(Obj(1, i).x) == 80 ? i : nearFirst;
        a = Val(Obj(1, i).x) == 100 ? i : a;
    }
    Focus(1, a);

    TieFocusNote(score, session, 1);
    EXPECT_EQ(NoteOf(1, a).t_lf, nearFirst);   // the first of the nearest
    EXPECT_EQ(NoteOf(1, a).t_ov, 1);
    EXPECT_EQ(NoteOf(1, nearFirst).t_rt, a);

    TieFocusNote(score, session, 0);   // the other direction only turns the tie over
    EXPECT_EQ(NoteOf(1, a).t_lf, nearFirst);
    EXPECT_EQ(NoteOf(1, a).t_ov, 0);

    TieFocusNote(score, session, 0);   // the same direction again removes it
    EXPECT_EQ(NoteOf(1, a).t_lf, 0);
    EXPECT_EQ(NoteOf(1, nearFirst).t_rt, 0);
    // Linking, turning over and removing are three edits with one record each.
    EXPECT_EQ(UndoCount, 3);
}

TEST_F(NoteEditTest, TieToPreviousTakesTheSameVoiceAtAnyPitch)
{
    const int up = AddNote(1, 60, 5, durQuaver, stemUp);
    // This note is nearer to the focus than the one at 60, but its stem is down, so it belongs to
    // the other voice and is skipped.
    const int down = AddNote(1, 80, -2, durQuaver, stemDown);
    const int a = AddNote(1, 100, 0, durQuaver, stemUp);
    (void)down;
    Focus(1, a);
    TieFocusToPrevious(score, session, 1);
    EXPECT_EQ(NoteOf(1, a).t_lf, up);
    EXPECT_EQ(NoteOf(1, up).t_rt, a);
}

TEST_F(NoteEditTest, TieAcrossTheSystemBreak)
{
    const int prev = AddNote(1, 600, 2);
    const int a = AddNote(3, 100, 2);
    Focus(3, a);
    const auto before = TakeImage(score);

    TEditOutcome out = TieFocusNote(score, session, 1);
    // The partner stands on another stave, where a plain index would be misread as an object of
    // the same stave. Both ends therefore hold the CrossSystemTie mark.
    EXPECT_EQ(NoteOf(3, a).t_lf, CrossSystemTie);
    EXPECT_EQ(NoteOf(1, prev).t_rt, CrossSystemTie);
    EXPECT_EQ(out.firstStave, 1);
    // The range runs from the partner's stave to the focus and so takes in stave 2 between them.
    EXPECT_EQ(out.lastStave, 3);
    Undo(score, session);
    EXPECT_TRUE(SameAsImage(score, before));

    // The second call in the same direction removes the tie, and both marks must go together.
    TieFocusNote(score, session, 1);
    TieFocusNote(score, session, 1);
    EXPECT_EQ(NoteOf(3, a).t_lf, 0);
    EXPECT_EQ(NoteOf(1, prev).t_rt, 0);
}

TEST_F(NoteEditTest, FlatTieOnNotesAndCurves)
{
    const int first = AddNote(1, 50, 0);
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    TieFocusNote(score, session, 1);
    ToggleFocusFlatTie(score, session);
    EXPECT_EQ(NoteOf(1, a).tieFlags, 4);
    (void)first;

    const int c1 = Add(1, otCurve, 200), c2 = Add(1, otCurve, 220);
    Obj(1, c1).curve.c_rt = std::uint8_t(c2);
    Obj(1, c2).curve.c_lf = std::uint8_t(c1);
    // The depth is set on the first point alone. Toggling from the second point spreads both the
    // flat mark and this depth along the chain.
    Obj(1, c1).curve.cdep = 3;
    Focus(1, c2);
    ToggleFocusFlatTie(score, session);
    EXPECT_EQ(Obj(1, c1).curve.catt, 4);
    EXPECT_EQ(Obj(1, c2).curve.catt, 4);
    EXPECT_EQ(Obj(1, c2).curve.cdep, 3);
}

// ---------------------------------------------------------------------------
// Moves

TEST_F(NoteEditTest, MoveByHandles)
{
    struct Case {
        TObjectType type;
        int grabbed;
        int x, y, a, b;   // x, y and relx, rely (hwid, high) after moving by (3, 2)
    };
    // The object starts at (100, 60) and measures 10 by 10. Grabbing handle 0 of a line moves its
    // start while its far end stays at (110, 70), hence 7 and 8; handle 1 moves the whole line,
    // and handle 2 just the far end. A hairpin moves whole with handle 0; handle 2 widens it but
    // lowers its height by 2.
    const Case cases[] = {
        {otLine, 0, 103, 62, 7, 8},     {otLine, 1, 103, 62, 10, 10}, {otLine, 2, 100, 60, 13, 12},
        {otHairpin, 0, 103, 62, 10, 10}, {otHairpin, 1, 100, 60, 13, 12},
        {otHairpin, 2, 100, 60, 13, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.grabbed));
        score.Stave(1).nobj = 0;
        const int i = Add(1, c.type, 100, 60);
        if (c.type == otLine) {
            Obj(1, i).line.relx = 10;
            Obj(1, i).line.rely = 10;
        } else {
            Obj(1, i).hairpin.hwid = 10;
            Obj(1, i).hairpin.high = 10;
        }
        Focus(1, i);
        MoveFocusBy(score, session, 3, 2, c.grabbed);
        const TScoreObject& o = Obj(1, i);
        EXPECT_EQ(Val(o.x), Val(c.x));
        EXPECT_EQ(Val(o.y), Val(c.y));
        EXPECT_EQ(c.type == otLine ? o.line.relx : o.hairpin.hwid, c.a);
        EXPECT_EQ(c.type == otLine ? o.line.rely : o.hairpin.high, c.b);
    }
}

TEST_F(NoteEditTest, MoveByKeepsTheYOfPlacedTypes)
{
    const int bar = Add(1, otBarline, 200);
    Focus(1, bar);
    // The y step of 5 is ignored for a bar line. The outcome names stave 2 as well, because the
    // bar line runs through the system.
    const TEditOutcome out = MoveFocusBy(score, session, -1, 5, 0);
    EXPECT_EQ(Val(Obj(1, bar).x), 199);
    EXPECT_EQ(Val(Obj(1, bar).y), Val(score.Stave(1).sy));
    EXPECT_EQ(out.lastStave, 2);
}

TEST_F(NoteEditTest, VerticalMovesByKind)
{
    struct Case {
        const char* name;
        std::function<int()> make;
        bool up;
        int position;   // the pitch (ap for an accidental) after the move
        int dy;         // y after the move less y before
    };
    // An octave is 7 positions and 28 in y, a rest's two positions are 8, and upwards is negative.
    // The accidental goes from 1 to 1 - 7 = -6. An ornament has no position, so its y alone moves.
    const std::vector<Case> cases = {
        {"note up an octave", [this] { return AddNote(1, 100, 0); }, true, 7, -28},
        {"note down an octave", [this] { return AddNote(1, 100, 0); }, false, -7, 28},
        {"rest by two", [this] { return AddRest(1, 100); }, true, 2, -8},
        {"accidental by an octave", [this] {
             const int i = Add(1, otAccidental, 100);
             Obj(1, i).accidental.ap = 1;
             Obj(1, i).y = score.Stave(1).sy - 4;
             return i;
         },
         false, -6, 28},
        {"ornament by 7 pixels", [this] { return Add(1, otOther, 100); }, true, 0, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(1).nobj = 0;
        const int i = c.make();
        Focus(1, i);
        const int y = Obj(1, i).y;
        EXPECT_TRUE(MoveFocusVertically(score, session, c.up, false, 0, 1000).changed);
        const TScoreObject& o = Obj(1, i);
        EXPECT_EQ(o.typ == otAccidental ? o.accidental.ap : o.typ == otNote ? o.note.p : 0, c.position);
        EXPECT_EQ(o.y - y, c.dy);
    }
}

// Stave edit's arrow keys: notes and accidentals by an octave, rests by
// two positions, y following the position; freely placed objects by the
// key's pixels; other kinds stay. The mode keeps its own undo record, so
// none is written here.
TEST_F(NoteEditTest, StaveEditStepsByKind)
{
    struct Case {
        const char* name;
        std::function<int()> make;
        bool up;
        int dy;           // the key's pixels
        bool moved;
        int position;     // the pitch (ap for an accidental) after the step
        int yChange;      // y after the step less y before
    };
    // The pixels count just for text and lines: the note going down ignores its 5 and moves by the
    // octave's 28. At pitch 118 the step upwards is refused, and pitch and y both stay.
    const std::vector<Case> cases = {
        {"note up an octave", [this] { return AddNote(1, 100, 0); }, true, -1, true, 7, -28},
        {"note down an octave, whatever the pixels", [this] { return AddNote(1, 100, 2); }, false, 5, true, -5, 28},
        {"rest by two positions", [this] { return AddRest(1, 100); }, false, 1, true, -2, 8},
        {"accidental by an octave", [this] {
             const int i = Add(1, otAccidental, 100);
             Obj(1, i).accidental.ap = 1;
             Obj(1, i).y = score.Stave(1).sy - 4;
             return i;
         },
         true, -5, true, 8, -28},
        {"text by the pixels", [this] { return Add(1, otText, 100, 20); }, true, -5, true, 0, -5},
        {"line by the pixels", [this] { return Add(1, otLine, 100, 20); }, false, 1, true, 0, 1},
        {"clef stays", [this] { return Add(1, otClef, 100); }, true, -1, false, 0, 0},
        {"bar line stays", [this] { return Add(1, otBarline, 100); }, false, 5, false, 0, 0},
        {"note at the top stays", [this] { return AddNote(1, 100, 118); }, true, -1, false, 118, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(1).nobj = 0;
        const int i = c.make();
        const int y = Obj(1, i).y;
        // The object is passed in directly, so neither the focus nor the session takes part, and
        // the return value says whether it moved.
        EXPECT_EQ(StepStaveEditObject(score, Obj(1, i), 1, c.up, c.dy), c.moved);
        const TScoreObject& o = Obj(1, i);
        EXPECT_EQ(o.typ == otAccidental ? o.accidental.ap : o.typ == otNote ? o.note.p : 0, c.position);
        EXPECT_EQ(o.y - y, c.yChange);
    }
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(window.Modified());
}

TEST_F(NoteEditTest, VerticalMoveOnAOneLineStaveStopsAtOne)
{
    score.Stave(1).lines = 1;
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    // On one line the step is a single position, from 0 to 1, where a five-line stave would give
    // an octave. A second step up has nowhere to go and writes no record.
    MoveFocusVertically(score, session, true, false, 0, 1000);
    EXPECT_EQ(NoteOf(1, a).p, 1);
    EXPECT_EQ(Val(Obj(1, a).y), score.Stave(1).sy - 4);
    EXPECT_FALSE(MoveFocusVertically(score, session, true, false, 0, 1000).changed);
    EXPECT_EQ(UndoCount, 1);
}

TEST_F(NoteEditTest, VerticalMoveOffThePaperIsRefused)
{
    const int a = AddNote(1, 100, 0);
    // A y of 30 leaves too little room: an octave upwards would take it to 2. The edit is refused
    // with 214 and one box, before pitch or mark changes.
    Obj(1, a).y = 30;
    Focus(1, a);
    const TEditOutcome out = MoveFocusVertically(score, session, true, false, 0, 1000);
    EXPECT_EQ(out.refusal, 214);
    EXPECT_EQ(NoteOf(1, a).p, 0);
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_FALSE(window.Modified());
    // Downwards the same note has room.
    EXPECT_TRUE(MoveFocusVertically(score, session, false, false, 0, 1000).changed);
}

TEST_F(NoteEditTest, VerticalMoveAcrossTheMiddleUnbeamsAnAutomaticStem)
{
    const int first = AddNote(1, 80, -2, durQuaver, stemAuto);
    const int a = AddNote(1, 100, -2, durQuaver, stemAuto);
    Beam(1, first, 1, a);
    Focus(1, a);
    // The octave takes the note from -2 to 5, across the middle line, where an automatic stem
    // would point the other way from its partner's; the beam is therefore dropped at both ends.
    MoveFocusVertically(score, session, true, false, 0, 1000);
    EXPECT_EQ(NoteOf(1, a).b_lf, 0);
    EXPECT_EQ(NoteOf(1, first).b_rt, 0);
}

TEST_F(NoteEditTest, VerticalMoveDropsTiesAcrossTheBreak)
{
    const int a = AddNote(1, 100, 4);   // stave 1 ties on into stave 3
    const int prev = AddNote(1, 600, 2);
    const int next = AddNote(3, 40, 4);
    const int b = AddNote(3, 100, 2);   // stave 3 is tied from stave 1
    // The mark names no partner, so the two ties are kept apart by pitch: 2 for the pair at 600
    // and 100, 4 for the pair at 100 and 40.
    NoteOf(1, prev).t_rt = CrossSystemTie;
    NoteOf(3, b).t_lf = CrossSystemTie;
    NoteOf(1, a).t_rt = CrossSystemTie;
    NoteOf(3, next).t_lf = CrossSystemTie;
    // The edits pack the staves they leave out of order: the notes are
    // found again by where they stand.
    const auto noteAt = [this](int stave, int x) {
        const TStave& st = score.Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote && st.objects[i].x == x)
                return i;
        return 0;
    };
    Focus(3, b);
    // The note moves away from its partner's pitch, so the tie no longer holds. The edit has to
    // clear the mark on the other stave as well.
    MoveFocusVertically(score, session, false, false, 0, 1000);
    EXPECT_EQ(NoteOf(3, noteAt(3, 100)).t_lf, 0);
    EXPECT_EQ(NoteOf(1, noteAt(1, 600)).t_rt, 0);
    Focus(1, noteAt(1, 100));
    MoveFocusVertically(score, session, true, false, 0, 1000);
    EXPECT_EQ(NoteOf(1, noteAt(1, 100)).t_rt, 0);
    EXPECT_EQ(NoteOf(3, noteAt(3, 40)).t_lf, 0);
}

TEST_F(NoteEditTest, VerticalMoveOfFreeObjectsByPixels)
{
    const int text = Add(1, otPageText, 100, 50);
    Focus(1, text);
    MoveFocusVertically(score, session, true, false, 0, 1000);
    EXPECT_EQ(Val(Obj(1, text).y), 49);
    // The second flag picks the larger step: 5 pixels, from 49 to 54, where the plain key moved
    // the text by 1.
    MoveFocusVertically(score, session, false, true, 0, 1000);
    EXPECT_EQ(Val(Obj(1, text).y), 54);
    const int clef = Add(1, otClef, 30);
    Focus(1, clef);
    EXPECT_FALSE(MoveFocusVertically(score, session, true, false, 0, 1000).changed);
}

// ---------------------------------------------------------------------------
// Beams

TEST_F(NoteEditTest, BeamKeyBeamsBackAndUnbeams)
{
    const int first = AddNote(1, 80, 0);
    const int a = AddNote(1, 100, 0);
    Focus(1, a);
    ToggleBeam(score, session);
    EXPECT_EQ(NoteOf(1, a).b_lf, first);
    EXPECT_EQ(NoteOf(1, first).b_rt, a);
    // The same key takes the beam away, clearing both ends, as an edit with its own record.
    ToggleBeam(score, session);
    EXPECT_EQ(NoteOf(1, a).b_lf, 0);
    EXPECT_EQ(NoteOf(1, first).b_rt, 0);
    EXPECT_EQ(UndoCount, 2);
}

TEST_F(NoteEditTest, BeamKeyRefusals)
{
    // No note to beam to: a crotchet on the left does not count.
    AddNote(1, 60, 0, durCrotchet);
    const int lone = AddNote(1, 80, 0);
    Focus(1, lone);
    EXPECT_EQ(ToggleBeam(score, session).refusal, 917);

    // Another member of the chord holds the beam.
    const int holder = AddNote(1, 100, 2);
    const int member = AddNote(1, 100, 0);
    // The beam goes to the chord's other note, so the focused member has no link itself and the
    // refusal must come from looking at the whole chord.
    Beam(1, lone, 1, holder);
    Focus(1, member);
    EXPECT_EQ(ToggleBeam(score, session).refusal, 1066);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(boxes.texts().size(), 2u);

    // A crotchet is not beamed at all.
    const int crotchet = AddNote(1, 150, 0, durCrotchet);
    Focus(1, crotchet);
    const TEditOutcome out = ToggleBeam(score, session);
    // A note that cannot be beamed is not an error: the outcome has no refusal number, and nothing
    // changes.
    EXPECT_EQ(out.refusal, 0);
    EXPECT_FALSE(out.changed);
}

// ---------------------------------------------------------------------------
// The pending note and the palette

TEST_F(NoteEditTest, PaletteValueAndPendingNote)
{
    TNoteData defaults{};
    // With nothing pending, the palette's defaults are all that changes. The argument here is the
    // duration constant itself, not the digit that SetFocusNoteValue takes.
    SetNoteValue(score, session, durMinim, defaults);
    EXPECT_EQ(defaults.d, durMinim);

    PendNote(0);
    // The session's copy and the note in the slot must both take the new value.
    EXPECT_TRUE(SetNoteValue(score, session, durSemiquaver, defaults).pendingChanged);
    EXPECT_EQ(session.PendingObject.note.d, durSemiquaver);
    EXPECT_EQ(NoteOf(1, Slot()).d, durSemiquaver);
    EXPECT_FALSE(SetNoteValue(score, session, durSemiquaver, defaults).pendingChanged);
    // 8 is not accepted as a value: the pending note stays, and so do the defaults, as the next
    // check shows.
    EXPECT_FALSE(SetNoteValue(score, session, 8, defaults).pendingChanged);
    EXPECT_EQ(defaults.d, durSemiquaver);
}

TEST_F(NoteEditTest, DefaultStem)
{
    TNoteData defaults{};
    // A stem length left from before goes back to 0 when the default stem is set.
    defaults.linc = 5;
    SetDefaultStem(score, session, stemDown, defaults);
    EXPECT_EQ(defaults.s, stemDown);
    EXPECT_EQ(defaults.linc, 0);

    score.ScoreSettings.bagpipe = true;
    // The pending note starts as a crotchet with its stem down, so stem, value and size all have
    // to change when the bagpipe rule for an upward stem is applied.
    PendNote(0, durCrotchet, stemDown);
    SetDefaultStem(score, session, stemUp, defaults);
    EXPECT_EQ(defaults.d, durDemisemiquaver);
    EXPECT_EQ(defaults.nsize, 1);
    EXPECT_EQ(session.PendingObject.note.s, stemUp);
    EXPECT_EQ(session.PendingObject.note.d, durDemisemiquaver);
    EXPECT_EQ(NoteOf(1, Slot()).nsize, 1);

    // A pending clef keeps the palette as it is.
    session.PendingObject.typ = otClef;
    SetDefaultStem(score, session, stemAuto, defaults);
    EXPECT_EQ(defaults.s, stemUp);
}

TEST_F(NoteEditTest, PendingArticulations)
{
    PendNote(0);
    ToggleAcciaccatura(score, session);
    EXPECT_EQ(session.PendingObject.note.nsize, 5);
    EXPECT_EQ(session.PendingObject.note.d, durQuaver);

    std::vector<int> dots;
    // ThreeDots is off in the fixture, so the dots go between 1 and 0, as they do for a focused
    // note.
    for (int k = 0; k < 3; ++k) {
        CyclePendingDots(score, session, settings);
        dots.push_back(session.PendingObject.note.dots);
    }
    EXPECT_EQ(dots, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(NoteOf(1, Slot()).dots, 1);

    CyclePendingStaccato(score, session);
    // Two steps from 0 follow the NextStaccato cycle, 1 and then 3.
    CyclePendingStaccato(score, session);
    EXPECT_EQ(session.PendingObject.note.stac, 3);
    CyclePendingEmphasis(score, session, '>');
    EXPECT_EQ(session.PendingObject.note.emp, 2);
    // The two emphasis keys continue from one another: '>' takes 0 to 2, and '=' goes on from 2 to
    // 5 in its own cycle.
    CyclePendingEmphasis(score, session, '=');
    EXPECT_EQ(session.PendingObject.note.emp, 5);

    // Nothing without a pending note.
    session.ObjectPending = false;
    EXPECT_FALSE(CyclePendingDots(score, session, settings).pendingChanged);
}

TEST_F(NoteEditTest, PendingTies)
{
    // The earlier note has the pending note's pitch but the other stem direction. That is enough
    // for TiePendingNote, while TiePendingToPrevious, which goes by voice, finds nothing at the
    // end.
    const int earlier = AddNote(1, 200, 3, durQuaver, stemDown);
    PendNote(3);
    TiePendingNote(score, session, 1);
    EXPECT_EQ(session.PendingObject.note.t_lf, earlier);
    EXPECT_EQ(NoteOf(1, earlier).t_rt, Slot());
    EXPECT_EQ(NoteOf(1, Slot()).t_lf, earlier);
    TogglePendingFlatTie(score, session);
    EXPECT_EQ(session.PendingObject.note.tieFlags, 4);
    TiePendingNote(score, session, 1);
    EXPECT_EQ(session.PendingObject.note.t_lf, 0);
    EXPECT_EQ(NoteOf(1, earlier).t_rt, 0);

    // No earlier note of the pending note's voice: nothing.
    EXPECT_FALSE(TiePendingToPrevious(score, session, 1).pendingChanged);
    EXPECT_EQ(session.PendingObject.note.t_lf, 0);
}

TEST_F(NoteEditTest, PendingTieAcrossTheSystemBreak)
{
    const int prev = AddNote(1, 600, 1);
    // The pending note goes on stave 3, the first of the second system, so its partner has to be
    // found on stave 1.
    session.CurStave = 3;
    PendNote(1);
    TiePendingNote(score, session, 1);
    EXPECT_EQ(session.PendingObject.note.t_lf, CrossSystemTie);
    EXPECT_EQ(NoteOf(1, prev).t_rt, CrossSystemTie);
    TiePendingNote(score, session, 1);
    EXPECT_EQ(session.PendingObject.note.t_lf, 0);
    EXPECT_EQ(NoteOf(1, prev).t_rt, 0);
}

TEST_F(NoteEditTest, PendingVerticalMoves)
{
    TNoteData defaults{};
    score.Stave(1).lines = 1;
    PendNote(0);
    MovePendingVertically(score, session, true, 1000, defaults);
    EXPECT_EQ(session.PendingObject.note.p, 1);
    // The palette's pitch follows the pending note, so defaults and note do not drift apart.
    EXPECT_EQ(defaults.p, 1);
    EXPECT_FALSE(MovePendingVertically(score, session, true, 1000, defaults).pendingChanged);
    EXPECT_EQ(NoteOf(1, Slot()).p, 1);

    score.Stave(1).lines = 5;
    // With five lines the step is an octave again, and from y 20 there is no room for its 28. The
    // pitch stays at 1.
    session.PendingObject.y = 20;
    EXPECT_EQ(MovePendingVertically(score, session, true, 1000, defaults).refusal, 214);
    EXPECT_EQ(session.PendingObject.note.p, 1);
}

TEST_F(NoteEditTest, PendingMoveAcrossTheMiddleUnbeams)
{
    TNoteData defaults{};
    const int earlier = AddNote(1, 200, -1, durQuaver, stemAuto);
    PendNote(-1, durQuaver, stemAuto);
    Beam(1, earlier, 1, Slot());
    // Beam wrote its links into the stave alone, so the session's copy is taken again from the
    // slot.
    session.PendingObject = Obj(1, Slot());
    MovePendingVertically(score, session, false, 1000, defaults);   // -8: stays below
    MovePendingVertically(score, session, true, 1000, defaults);    // -1
    EXPECT_EQ(session.PendingObject.note.b_lf, earlier);
    EXPECT_EQ(NoteOf(1, earlier).b_rt, Slot());
    MovePendingVertically(score, session, true, 1000, defaults);    // 6: above
    EXPECT_EQ(session.PendingObject.note.b_lf, 0);
    EXPECT_EQ(NoteOf(1, earlier).b_rt, 0);
    // The link must go in three places: the session's copy, the partner and the slot.
    EXPECT_EQ(NoteOf(1, Slot()).b_lf, 0);
    EXPECT_EQ(session.PendingObject.note.p, 6);
}

TEST_F(NoteEditTest, PendingBeamKey)
{
    const int earlier = AddNote(1, 200, 0);
    PendNote(0);
    TEditOutcome out = ToggleBeamKey(score, session, edit);
    EXPECT_EQ(session.PendingObject.note.b_lf, earlier);
    EXPECT_EQ(NoteOf(1, earlier).b_rt, Slot());
    EXPECT_EQ(NoteOf(1, Slot()).b_lf, earlier);
    EXPECT_TRUE(out.changed);
    // Beaming limits how far right the pending note may go, so the right edge is no longer the
    // unbounded one.
    EXPECT_NE(edit.pendingLimits.right, UnboundedRect.right);

    ToggleBeamKey(score, session, edit);
    EXPECT_EQ(session.PendingObject.note.b_lf, 0);
    EXPECT_EQ(NoteOf(1, earlier).b_rt, 0);

    // Nothing to beam back to.
    NoteOf(1, earlier).d = durCrotchet;
    // The earlier note is now a crotchet, which cannot carry a beam, so the key is refused with
    // 917.
    out = ToggleBeamKey(score, session, edit);
    EXPECT_EQ(out.refusal, 917);
}

// A pending edit that changes the notes beside the pending one runs in one
// transaction: the undo record holds the score as it was without the
// reserved slot, the score is marked modified and the staves are repainted
// once. One that changes only the pending note leaves the score unmarked.
TEST_F(NoteEditTest, PendingEditsRecordTheirPartnersForUndo)
{
    struct Case {
        const char* name;
        int stave;                      // the pending note's stave
        std::function<void()> make;     // adds the partners and pends a note
        std::function<TEditOutcome()> edit;
        bool changesScore;
    };
    // Declared outside the table because two of the edits hold it by reference and run later, in
    // the loop.
    TNoteData defaults{};
    auto earlierQuaver = [this] {
        AddNote(1, 200, 0);
        PendNote(0);
    };
    // Returns a function that makes the notes, with the stem stored in it by value. Pitch -1 lies
    // just below the middle, so with automatic stems one octave up, to 6, forces the beam apart.
    auto beamedBack = [this](int stem) {
        return [stem, this] {
            const int earlier = AddNote(1, 200, -1, durQuaver, stem);
            PendNote(-1, durQuaver, stem);
            Beam(1, earlier, 1, Slot());
            session.PendingObject = Obj(1, Slot());
        };
    };
    auto tied = [this] {
        const int earlier = AddNote(1, 200, 3);
        PendNote(3);
        session.PendingObject.note.t_lf = std::uint8_t(earlier);
        NoteOf(1, earlier).t_rt = std::uint8_t(Slot());
        // The tie was entered in the session's copy, so the slot is brought into line with it.
        Obj(1, Slot()) = session.PendingObject;
    };
    // A tied note given direction 0 loses its tie, because the tie made above already has that
    // direction; given 1 it is merely turned over. That touches the pending note alone, as dots
    // and a move without a beam do, so these rows expect no record.
    const std::vector<Case> cases = {
        {"tie", 1, earlierQuaver, [this] { return TiePendingNote(score, session, 1); }, true},
        {"untie", 1, tied, [this] { return TiePendingNote(score, session, 0); }, true},
        {"tie across the break", 3, [this] {
             AddNote(1, 600, 1);
             PendNote(1);
         },
         [this] { return TiePendingNote(score, session, 1); }, true},
        {"beam back", 1, earlierQuaver, [this] { return ToggleBeamKey(score, session, edit); }, true},
        {"unbeam", 1, beamedBack(stemUp), [this] { return ToggleBeamKey(score, session, edit); }, true},
        {"chord member lets go", 1, [this] {
             const int earlier = AddNote(1, 200, 0);
             const int member = AddNote(1, session.InsertX, 2);
             Beam(1, earlier, 1, member);
             PendNote(0);
         },
         [this] { return ToggleBeamKey(score, session, edit); }, true},
        {"move across the middle", 1, beamedBack(stemAuto),
         [this, &defaults] { return MovePendingVertically(score, session, true, 1000, defaults); }, true},
        {"tie direction only", 1, tied, [this] { return TiePendingNote(score, session, 1); }, false},
        {"move", 1, earlierQuaver, [this, &defaults] { return MovePendingVertically(score, session, true, 1000, defaults); }, false},
        {"dots", 1, earlierQuaver, [this] { return CyclePendingDots(score, session, settings); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= score.NStaves; ++n)
            score.Stave(n).nobj = 0;
        // Set before make runs, because PendNote places the note on the current stave.
        session.CurStave = std::uint16_t(c.stave);
        c.make();
        // Taken before the edit, while the slot can still be left out. Undo is expected to bring
        // back a score without the pending note.
        const auto without = ImageWithoutSlot();
        UndoOpen();
        window.SetModified(false);
        window.repaints.clear();

        const TEditOutcome out = c.edit();
        EXPECT_EQ(out.changed, c.changesScore);
        EXPECT_EQ(window.Modified(), c.changesScore);
        // A change to the pending note alone is not yet a change to the score, so neither a record
        // nor a repaint may come of it.
        if (!c.changesScore) {
            EXPECT_EQ(UndoCount, 0);
            EXPECT_TRUE(window.repaints.empty());
            continue;
        }
        ASSERT_EQ(window.repaints.size(), 1u);
        EXPECT_EQ(window.repaints[0], EditDamage::Staves(out.firstStave, out.lastStave));
        EXPECT_LE(out.firstStave, session.CurStave);
        EXPECT_GE(out.lastStave, session.CurStave);
        EXPECT_TRUE(SameAsImage(score, window.scoreAtRepaint));

        Undo(score, session);
        EXPECT_TRUE(SameAsImage(score, without));
    }
}

// An undo record that cannot be written stops a pending edit before it
// takes effect: the score, the pending note and the modified flag stay as
// they were.
TEST_F(NoteEditTest, PendingEditWithoutRoomForItsUndoChangesNothing)
{
    AddNote(1, 200, 0);
    PendNote(0);
    const auto before = TakeImage(score);
    // A copy by value, to be compared byte for byte with the session's pending object after the
    // failed edit.
    const TScoreObject pending = session.PendingObject;

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default, exceeding the file size limit ends the process with SIGXFSZ. With the signal
    // ignored the write fails with an error instead, which the undo code turns into the exception
    // expected here.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    // Just the soft limit is lowered to one byte; the hard limit stays, so the old value can be
    // set again afterwards.
    none.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    // EXPECT_THROW does not leave the test when it fails, so the limit and the signal handler are
    // restored in either case.
    EXPECT_THROW(ToggleBeamKey(score, session, edit), std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The record has to be written before the score is touched; if the order were reversed, the
    // beam links would already differ here.
    EXPECT_TRUE(SameAsImage(score, before));
    EXPECT_EQ(std::memcmp(&session.PendingObject, &pending, sizeof(TScoreObject)), 0);
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.repaints.empty());
    EXPECT_EQ(UndoCount, 0);
}

// ---------------------------------------------------------------------------
// Page Up and Page Down stay on the page

TEST_F(NoteEditTest, StaveStepsStayOnThePage)
{
    Pages({1, 1, 1, 2});
    struct Case {
        int current, d, target;
    };
    // Staves 1 to 3 are on page 1 and stave 4 on page 2. A target of 0 means no step: above the
    // first stave, across the page boundary from 3 to 4 or from 4 to 3, or for a step of 0.
    const Case cases[] = {{1, 1, 2}, {2, 1, 3}, {3, 1, 0}, {1, -1, 0}, {2, -1, 1}, {4, -1, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        session.CurStave = std::uint16_t(c.current);
        EXPECT_EQ(StaveStepTarget(score, session, c.d), c.target) << c.current << " " << c.d;
    }
}

} // namespace
