/*
 * Exercises the functions that write dialog answers into drawn objects (lines, curves, arpeggios,
 * hairpins, beam tremolos) and those that read the presets back. The fixture builds a small score,
 * and each test adds objects and packs the staves with Settle. Most then select objects, since the
 * Apply functions find their targets through the session's selection; legs are addressed by stave
 * and object number, and hairpin unifying by a scope around the current stave. A byte snapshot
 * taken just before an edit lets ExpectOneUndoableEdit check both the change and its undoing.
 * Object numbers start at 1 and can change when a stave is packed.
 */
#include "window/drawn_attribute_commands.h"

#include "model/frame.h"
#include "model/hairpins.h"
#include "model/packing.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "model/selection.h"
#include "model/undo_ring.h"
#include "model/stave_bytes.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

using namespace attrcmd;

namespace {

// Two systems: staves 1 and 2 joined, stave 3 alone.
class DrawnAttributeTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // The tests compare UndoCount before and after an edit, so the depth is set as high as it
        // goes.
        UndoDepth = INT32_MAX;
        MakeSystemStaves({2, 1}, 0, 1000);
        // Staves lie at 100, 200 and 300, so a y below or above these values puts a hairpin over
        // or under its stave.
        for (int n = 1; n <= 3; ++n)
            score.Stave(n).sy = 100 * n;
        session.CurStave = 1;
        UndoOpen();
    }
    // Closes what SetUp opened, in reverse order: the undo store first, then the base fixture.
    void TearDown() override
    {
        UndoClose();
        ScoreTest::TearDown();
    }

    // Answers the number of the new object. Append puts it last and numbers start at 1, so the
    // stave's count after the call is that number.
    int Add(int stave, TObjectType type, int x, int y = 0)
    {
        TScoreObject& o = Append(stave, type, x);
        o.y = y;
        return score.Stave(stave).nobj;
    }
    // The fixed values are ones the tests look for later: segment 4, gap 3, leg 12, direction 1
    // and end 6 show whether an edit left a field alone.
    int AddLine(int stave, int x, int thickness, int type, int arrow = 0)
    {
        const int i = Add(stave, otLine, x, score.Stave(stave).sy);
        TLineData& l = Obj(stave, i).line;
        l.relx = 80;
        l.ldep = std::uint8_t(thickness);
        l.ltyp = std::uint8_t(type);
        l.seg = 4;
        l.gap = 3;
        l.leg = 12;
        l.legdir = 1;
        l.wend = 6;
        l.arrowtype = std::uint8_t(arrow);
        return i;
    }
    // A curve of two points; answers the first.
    int AddCurve(int stave, int x)
    {
        // Both points must exist before they are linked, because each link holds the other's
        // object number.
        const int first = Add(stave, otCurve, x);
        const int second = Add(stave, otCurve, x + 40);
        Obj(stave, first).curve.c_rt = std::uint8_t(second);
        Obj(stave, second).curve.c_lf = std::uint8_t(first);
        return first;
    }
    // The mouth of 5 is what the unify test expects of hairpins outside its scope. The thickness
    // is not set here.
    int AddHairpin(int stave, int x, int y, int volume = 0)
    {
        const int i = Add(stave, otHairpin, x, y);
        Obj(stave, i).hairpin.hwid = 60;
        Obj(stave, i).hairpin.high = 5;
        Obj(stave, i).hairpin.hvol = std::int16_t(volume);
        return i;
    }
    int AddNote(int stave, int x, int d = durQuaver)
    {
        const int i = Add(stave, otNote, x);
        Obj(stave, i).note.d = std::uint8_t(d);
        Obj(stave, i).note.dm = 257;
        return i;
    }
    // Entry 0 is a placeholder, so real entries start at 1 and SelectionCount leaves the
    // placeholder out. The order given is kept, which lets a test select the right-hand note
    // first.
    void Select(std::initializer_list<std::pair<int, int>> entries)
    {
        session.Selection.assign(1, TSelectionEntry{});
        for (auto [s, i] : entries)
            session.Selection.push_back({std::uint16_t(s), std::uint8_t(i)});
        session.SelectionCount = std::int32_t(entries.size());
    }
    // Packs the staves, then clears the repaints and the modified mark, so that later checks see
    // only what the edit itself did. Call it after adding objects and before taking a snapshot.
    void Settle()
    {
        for (int n = 1; n <= score.NStaves; ++n)
            PackStave(score, session, n, true);
        window.repaints.clear();
        window.SetModified(false);
    }
    TScoreObject& Obj(int stave, int object) { return score.Stave(stave).objects[object]; }

    // The modified mark and one repaint; undone, every byte is back.
    void ExpectOneUndoableEdit(const std::vector<std::vector<std::uint8_t>>& before, int undoBefore)
    {
        EXPECT_TRUE(window.Modified());
        // One repaint is expected even where the edit touched staves of two systems.
        EXPECT_EQ(window.repaints.size(), 1u);
        EXPECT_NE(StaveBytes(score), before);
        // Undoes back to the earlier count, however many records the edit left. If it left none,
        // nothing is undone and the byte comparison below fails.
        while (UndoCount > undoBefore)
            Undo(score, session);
        EXPECT_TRUE(StaveBytes(score) == before);
    }

    // The Apply functions get only the score and the session, so the modified mark and repaints
    // seen here reach the window through the session.
    RepaintRecorder window{session};
};

} // namespace

// Runs each kind of answer on one object in each of the two systems, so a single edit has to reach
// both staves 1 and 3.
TEST_F(DrawnAttributeTest, EachKindsAnswersWriteTheirFieldsAsOneUndoableEdit)
{
    // make prepares the object before the snapshot, apply runs the edit, and written checks the
    // resulting fields.
    struct Case {
        const char* what;
        TObjectType type;
        std::function<void(TScoreObject&)> make;
        std::function<bool()> apply;
        std::function<bool(const TScoreObject&)> written;
    };
    // Fields that are not answered keep their value, and each kind marks this in its own way: 2
    // for a curve or arpeggio flag, 0 for arpeggio bends, 126 for a hairpin's volume. For example,
    // curve answers {5, 1, 2, 0} set bit 1, leave bit 2 and clear bit 4, so catt goes from 4 to 1.
    // In the first case the direction and end code are answered, but without allowLegChange legdir
    // stays 1 and wend stays 6.
    const Case cases[] = {
        {"line looks, legs left alone", otLine, [](TScoreObject&) {},
         [this] {
             TLineAnswers a;
             a.thickness = 3;
             a.lineType = 1;
             a.segment = 9;
             a.direction = 2;
             a.endCode = 2;
             return ApplyLineAnswers(score, session, a);
         },
         [](const TScoreObject& o) {
             const TLineData& l = o.line;
             return l.ldep == 3 && l.ltyp == 1 && l.seg == 9 && l.gap == 3 && l.legdir == 1 && l.wend == 6 && l.leg == 12;
         }},
        {"line legs when allowed, arrows", otLine, [](TScoreObject&) {},
         [this] {
             TLineAnswers a;
             a.allowLegChange = true;
             a.arrowType = 4;
             a.direction = 4;
             a.endCode = 4;
             a.legLength = 20;
             return ApplyLineAnswers(score, session, a);
         },
         [](const TScoreObject& o) {
             const TLineData& l = o.line;
             return l.ldep == 2 && l.arrowtype == 4 && l.legdir == 4 && l.wend == 4 && l.leg == 20;
         }},
        {"curve bits and thickness", otCurve, [](TScoreObject& o) { o.curve.catt = 4; },
         [this] { return ApplyCurveAnswers(score, session, {5, 1, 2, 0}); },
         [](const TScoreObject& o) { return o.curve.cdep == 5 && o.curve.catt == 1; }},
        {"arpeggio: no change leaves the down arrow", otOther, [](TScoreObject& o) { o.arpeggio.adn = 1; },
         [this] { return ApplyArpeggioAnswers(score, session, {7, 1, 2}); },
         [](const TScoreObject& o) { return o.arpeggio.ntw == 7 && o.arpeggio.aup == 1 && o.arpeggio.adn == 1; }},
        {"arpeggio: mixed bends left alone", otOther, [](TScoreObject& o) { o.arpeggio.ntw = 3; },
         [this] { return ApplyArpeggioAnswers(score, session, {0, 0, 1}); },
         [](const TScoreObject& o) { return o.arpeggio.ntw == 3 && o.arpeggio.aup == 0 && o.arpeggio.adn == 1; }},
        {"hairpin thickness, volume left", otHairpin, [](TScoreObject& o) { o.hairpin.hvol = 2; },
         [this] { return ApplyHairpinAnswers(score, session, {4, 126}); },
         [](const TScoreObject& o) { return o.hairpin.deep == 4 && o.hairpin.hvol == 2; }},
        {"hairpin takes the next dynamic", otHairpin, [](TScoreObject&) {},
         [this] { return ApplyHairpinAnswers(score, session, {127, 127}); },
         [](const TScoreObject& o) { return o.hairpin.hvol == 127; }},
    };
    for (const Case& c : cases) {
        // Every case starts from a new score, so no fields or selection numbers carry over from
        // the case before.
        FreshScore();
        MakeSystemStaves({2, 1}, 0, 1000);
        auto add = [&c, this](int stave) {
            switch (c.type) {
            case otLine: return AddLine(stave, 100, 2, 0);
            case otCurve: return AddCurve(stave, 100);
            case otHairpin: return AddHairpin(stave, 100, 50);
            // Serves the arpeggio cases, whose objects are of type otOther and need no fields
            // beyond those make sets.
            default: return Add(stave, c.type, 100);
            }
        };
        const int a = add(1);
        const int b = add(3);
        // Done before the snapshot, so that undoing the edit must return to this prepared state
        // and not to the bare object.
        c.make(Obj(1, a));
        c.make(Obj(3, b));
        Settle();
        Select({{1, a}, {3, b}});
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        EXPECT_TRUE(c.apply()) << c.what;
        EXPECT_TRUE(c.written(Obj(1, a))) << c.what;
        EXPECT_TRUE(c.written(Obj(3, b))) << c.what;
        ExpectOneUndoableEdit(before, undoBefore);
    }
}

// Default-made answers mean "no change" in every field. One object of each kind is selected, so
// the false results cannot come from a selection that lacks the kind.
TEST_F(DrawnAttributeTest, NoChangeAnswersWriteNoUndoRecord)
{
    const int line = AddLine(1, 100, 2, 0);
    const int curve = AddCurve(1, 200);
    const int wig = Add(1, otOther, 300);
    const int pin = AddHairpin(1, 400, 80);
    Settle();
    Select({{1, line}, {1, curve}, {1, wig}, {1, pin}});
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    EXPECT_FALSE(ApplyLineAnswers(score, session, TLineAnswers{}));
    EXPECT_FALSE(ApplyCurveAnswers(score, session, TCurveAnswers{}));
    EXPECT_FALSE(ApplyArpeggioAnswers(score, session, TArpeggioAnswers{}));
    EXPECT_FALSE(ApplyHairpinAnswers(score, session, THairpinAnswers{}));
    // Not even an empty record may be left, or the user would have an undo step that does nothing.
    EXPECT_EQ(UndoCount, undoBefore);
    EXPECT_FALSE(window.Modified());
    EXPECT_TRUE(window.repaints.empty());
    EXPECT_TRUE(StaveBytes(score) == before);
}

TEST_F(DrawnAttributeTest, PresetsTurnToNoChangeWhereTheSelectionDiffers)
{
    // Lines: thickness differs, type agrees; one has arrows.
    const int l1 = AddLine(1, 100, 2, 1);
    // Differs from the first line in thickness (3 against 2) and arrows (2 against 0), but shares
    // its type 1.
    const int l2 = AddLine(1, 200, 3, 1, 2);
    // Curves: only the flatter bit differs.
    const int c1 = AddCurve(2, 100);
    const int c2 = AddCurve(2, 200);
    // Bit 1 of catt is read back as dotted and bit 4 as flatter; both curves are dotted, only this
    // one is flatter.
    Obj(2, c1).curve.catt = 1 | 4;
    Obj(2, c2).curve.catt = 1;
    Obj(2, c1).curve.cdep = Obj(2, c2).curve.cdep = 2;
    // Hairpins mf and ff; arpeggios with other bends.
    const int h1 = AddHairpin(3, 100, 280, 0);
    const int h2 = AddHairpin(3, 200, 280, 2);
    const int w1 = Add(3, otOther, 300);
    const int w2 = Add(3, otOther, 320);
    Obj(3, w1).arpeggio.ntw = 2;
    Obj(3, w2).arpeggio.ntw = 5;
    Obj(3, w1).arpeggio.aup = Obj(3, w2).arpeggio.aup = 1;
    Settle();
    // All four kinds are selected at once, so each preset function has to pick out its own
    // objects; the line count of 2 below shows this.
    Select({{1, l1}, {1, l2}, {2, c1}, {2, c2}, {3, h1}, {3, h2}, {3, w1}, {3, w2}});

    const TLinePresets lines = LinePresets(score, session);
    EXPECT_EQ(lines.count, 2);
    // Thicknesses 2 and 3 differ, which is shown as 127.
    EXPECT_EQ(lines.thickness, 127);
    EXPECT_EQ(lines.lineType, 1);
    EXPECT_EQ(lines.segment, 4);
    // With arrows 0 and 2 the type reads 0, and mixedArrows carries the fact that they differ.
    EXPECT_EQ(lines.arrowType, 0);
    EXPECT_TRUE(lines.mixedArrows);
    // Legs can be changed only for a line selected alone, as the last part of this test shows.
    EXPECT_TRUE(lines.allowLegChange == false);

    const TCurveAnswers curves = CurvePresets(score, session);
    EXPECT_EQ(curves.thickness, 2);
    EXPECT_EQ(curves.dotted, 1);
    EXPECT_EQ(curves.editorial, 0);
    // A flag takes the value 0 or 1 where the curves agree, and 2 where they differ.
    EXPECT_EQ(curves.flatter, 2);

    const THairpinAnswers pins = HairpinPresets(score, session);
    EXPECT_EQ(pins.thickness, 0);
    // Volumes 0 and 2 differ, giving 126, the same value that ApplyHairpinAnswers takes as "leave
    // the volume".
    EXPECT_EQ(pins.endVolume, 126);

    const TArpeggioAnswers wigs = ArpeggioPresets(score, session);
    // Bends 2 and 5 differ, giving 0, which ApplyArpeggioAnswers in turn leaves unwritten.
    EXPECT_EQ(wigs.bends, 0);
    EXPECT_EQ(wigs.upArrow, 1);
    EXPECT_EQ(wigs.downArrow, 0);

    // One line alone: its own values, legs may change.
    Select({{1, l2}});
    const TLinePresets one = LinePresets(score, session);
    EXPECT_EQ(one.arrowType, 2);
    // The end code and leg length are the stored 6 and 12, but the direction reads 2 for a stored
    // legdir of 1: it is not a plain copy of the field.
    EXPECT_EQ(one.direction, 2);
    EXPECT_EQ(one.endCode, 6);
    EXPECT_EQ(one.legLength, 12);
    EXPECT_TRUE(one.allowLegChange);
}

// Only the middle one of three linked points is selected, so the edit has to follow the links both
// left and right.
TEST_F(DrawnAttributeTest, CurveAnswersReachEveryPointOfTheChain)
{
    const int p1 = Add(1, otCurve, 100);
    const int p2 = Add(1, otCurve, 150);
    const int p3 = Add(1, otCurve, 200);
    const int other = AddCurve(1, 300);
    Obj(1, p1).curve.c_rt = std::uint8_t(p2);
    Obj(1, p2).curve.c_lf = std::uint8_t(p1);
    Obj(1, p2).curve.c_rt = std::uint8_t(p3);
    Obj(1, p3).curve.c_lf = std::uint8_t(p2);
    Settle();
    Select({{1, p2}});
    // Thickness 4, dotted left, editorial set, flatter left: catt goes from 0 to 2.
    ASSERT_TRUE(ApplyCurveAnswers(score, session, {4, 2, 1, 2}));
    for (int p : {p1, p2, p3}) {
        EXPECT_EQ(Obj(1, p).curve.cdep, 4) << p;
        EXPECT_EQ(Obj(1, p).curve.catt, 2) << p;
    }
    // The other curve is on the same stave but neither selected nor linked, so it must stay as it
    // was.
    EXPECT_EQ(Obj(1, other).curve.cdep, 0);
    EXPECT_EQ(Obj(1, other).curve.catt, 0);
}

// Legs are written to one line named by stave and object number; no selection is made here.
TEST_F(DrawnAttributeTest, LegsOfOneLineAndTheirPresets)
{
    const int line = AddLine(2, 100, 1, 0);
    Obj(2, line).line.wend = 0;
    Settle();
    // No end: the remembered length.
    const TLegAnswers presets = LegPresets(Obj(2, line), 15);
    // With an end code of 0 the length is the 15 passed in, not the 12 stored in the line.
    EXPECT_EQ(presets.endCode, 0);
    EXPECT_EQ(presets.length, 15);
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    // The answers are direction 3, length 9, end code 2 and arrow type 3.
    ASSERT_TRUE(ApplyLegAnswers(score, session, 2, line, {3, 9, 2, 3}));
    const TLineData& l = Obj(2, line).line;
    EXPECT_EQ(l.legdir, 3);
    EXPECT_EQ(l.leg, 9);
    EXPECT_EQ(l.wend, 2);
    EXPECT_EQ(l.arrowtype, 3);
    ExpectOneUndoableEdit(before, undoBefore);
    // Not a line: nothing.
    const int note = AddNote(2, 300);
    EXPECT_FALSE(ApplyLegAnswers(score, session, 2, note, {1, 9, 6, 0}));
}

// The tremolo of a beamed pair is kept on the right note: the left note loses its own bars and
// stem tremolo, and the right one gets btrem and the new number of bars.
TEST_F(DrawnAttributeTest, TremoloBeamJoinsTwoNotesAndNoneTakesItAway)
{
    const int a = AddNote(1, 100, durMinim);
    const int b = AddNote(1, 200, durMinim);
    Obj(1, a).note.tbars = 3;
    Obj(1, a).note.strem = 1;
    Settle();
    // The right note is selected first, so the links below must follow the notes' places and not
    // the order of selection.
    Select({{1, b}, {1, a}});
    // The 3 bars are on the left note only, the second one selected.
    EXPECT_EQ(BeamTremoloPreset(score, session), 3);
    const auto before = StaveBytes(score);
    const int undoBefore = UndoCount;
    ASSERT_TRUE(ApplyBeamTremolo(score, session, 2));
    const TNoteData& left = Obj(1, a).note;
    const TNoteData& right = Obj(1, b).note;
    EXPECT_EQ(left.b_rt, b);
    EXPECT_EQ(left.tbars, 0);
    EXPECT_EQ(left.strem, 0);
    EXPECT_EQ(right.b_lf, a);
    EXPECT_EQ(right.btrem, 1);
    EXPECT_EQ(right.tbars, 2);
    // This undoes the edit, so the left note has its 3 bars again and the pair is unlinked when
    // the next part starts.
    ExpectOneUndoableEdit(before, undoBefore);

    // None on minims: the tremolo and the beam go.
    ASSERT_TRUE(ApplyBeamTremolo(score, session, 2));
    // An answer of 0 means no tremolo; the beam is applied just before so that there is something
    // to take away.
    ASSERT_TRUE(ApplyBeamTremolo(score, session, 0));
    EXPECT_EQ(Obj(1, a).note.b_rt, 0);
    EXPECT_EQ(Obj(1, b).note.b_lf, 0);
    EXPECT_EQ(Obj(1, b).note.tbars, 0);
    EXPECT_EQ(Obj(1, b).note.btrem, 0);

    // Not two notes: no preset, nothing written.
    Select({{1, a}});
    EXPECT_EQ(BeamTremoloPreset(score, session), -1);
    EXPECT_FALSE(ApplyBeamTremolo(score, session, 1));
}

TEST_F(DrawnAttributeTest, TremoloBeamJoinsTheChordMembersThatCarryTheBeam)
{
    // Two chords of quavers; the lower note of each is selected, the upper
    // one draws the chord's tail and takes the links.
    const int a = AddNote(1, 100), aTop = AddNote(1, 100);
    const int b = AddNote(1, 200), bTop = AddNote(1, 200);
    Obj(1, aTop).note.p = 4;
    Obj(1, bTop).note.p = 4;
    Settle();
    // The tails are set after Settle, so that whatever the packing does to showTail cannot undo
    // the arrangement this test needs.
    Obj(1, aTop).note.showTail = 1;
    Obj(1, bTop).note.showTail = 1;
    Obj(1, a).note.showTail = 0;
    Obj(1, b).note.showTail = 0;
    Select({{1, a}, {1, b}});
    ASSERT_TRUE(ApplyBeamTremolo(score, session, 3));
    // The edit packs the chords' notes by height: each is found by its place
    // and pitch.
    auto noteAt = [this](int x, int p) {
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (Obj(1, i).typ == otNote && Obj(1, i).x == x && Obj(1, i).note.p == p)
                return i;
        // Objects are numbered from 1, so 0 is free to mean "not found".
        return 0;
    };
    const int lowA = noteAt(100, 0), topA = noteAt(100, 4), lowB = noteAt(200, 0), topB = noteAt(200, 4);
    // The product is 0 if any of the four is missing; the test then stops before 0 is used as an
    // object number.
    ASSERT_NE(lowA * topA * lowB * topB, 0);
    // The links are compared with the numbers after packing, so they must have followed the notes
    // to their new places.
    EXPECT_EQ(Obj(1, topA).note.b_rt, topB);
    EXPECT_EQ(Obj(1, topB).note.b_lf, topA);
    EXPECT_EQ(Obj(1, topB).note.tbars, 3);
    // The lower notes were the selected ones, yet they must get no links.
    EXPECT_EQ(Obj(1, lowA).note.b_rt, 0);
    EXPECT_EQ(Obj(1, lowB).note.b_lf, 0);
}

TEST_F(DrawnAttributeTest, UnifyHairpinsOverEachScope)
{
    // Stave 1 (sy 100): two hairpins above, two below; stave 2 one below;
    // stave 3 (another system) one above.
    auto make = [this] {
        // Above stave 1 lie y 60 and 70, below it 120 and 131; each pair is to be levelled
        // separately. The note at x 500 becomes object 5 and must not move.
        AddHairpin(1, 100, 60);
        AddHairpin(1, 200, 70);
        AddHairpin(1, 300, 120);
        AddHairpin(1, 400, 131);
        AddHairpin(2, 100, 230);
        AddHairpin(3, 100, 250);
        Add(1, otNote, 500, 100);
        Settle();
    };
    struct Case {
        THairpinScope scope;
        int count;
        int lastStave;
    };
    // From stave 1, the stave scope takes its 4 hairpins, the system scope adds the one on stave
    // 2, and the score scope the one on stave 3.
    for (const Case& c : {Case{THairpinScope::Stave, 4, 1}, Case{THairpinScope::System, 5, 2},
                          Case{THairpinScope::Score, 6, 3}}) {
        FreshScore();
        MakeSystemStaves({2, 1}, 0, 1000);
        for (int n = 1; n <= 3; ++n)
            score.Stave(n).sy = 100 * n;
        session.CurStave = 1;
        make();
        const auto before = StaveBytes(score);
        const int undoBefore = UndoCount;
        EXPECT_EQ(UnifyHairpins(score, session, c.scope, 17, true), c.count);
        for (int n = 1; n <= 3; ++n)
            for (int i = 1; i <= score.Stave(n).nobj; ++i)
                if (Obj(n, i).typ == otHairpin) {
                    // An opening of 17 is stored as half, rounded down to 8; hairpins outside the
                    // scope keep the 5 from AddHairpin.
                    EXPECT_EQ(Val(Obj(n, i).hairpin.high), n <= c.lastStave ? 8 : 5) << n << " " << i;
                }
        // Each side of the stave gets its own mean: (60 + 70) / 2 is 65, and (120 + 131) / 2 is
        // 125 after rounding down.
        EXPECT_EQ(Val(Obj(1, 1).y), 65);
        EXPECT_EQ(Val(Obj(1, 2).y), 65);
        EXPECT_EQ(Val(Obj(1, 3).y), 125);
        EXPECT_EQ(Obj(1, 4).y, 125);
        EXPECT_EQ(Val(Obj(1, 5).y), 100);
        ExpectOneUndoableEdit(before, undoBefore);
    }
    // Without same vertical position only the mouths change; a second run
    // changes nothing and leaves no undo record.
    const int undoBefore = UndoCount;
    // The loop's last edit has been undone, so the hairpins are back at their own heights with
    // mouths of 5.
    EXPECT_EQ(UnifyHairpins(score, session, THairpinScope::Stave, 12, false), 4);
    EXPECT_EQ(Val(Obj(1, 1).y), 60);
    EXPECT_EQ(Obj(1, 1).hairpin.high, 6);
    // The result counts the hairpins in scope and not those changed, so it is 4 again although
    // nothing is written.
    EXPECT_EQ(UnifyHairpins(score, session, THairpinScope::Stave, 12, false), 4);
    EXPECT_EQ(UndoCount, undoBefore + 1);
}

// The two pieces of a crescendo and of a diminuendo drawn over a system
// break, given one shape over the whole score, still meet with one opening:
// the mouth is the new one, the opening at the break keeps its share of it.
TEST_F(DrawnAttributeTest, UnifiedHairpinsOverASystemBreakStillMeet)
{
    FreshScore();
    MakeSystemStaves({1, 1}, 0, 1000);
    for (int n = 1; n <= 2; ++n)
        score.Stave(n).sy = 100 * n;
    session.CurStave = 1;
    // A negative width makes the hairpin run to the left of its x, as in the diminuendo piece from
    // 1000 back to 800.
    const auto piece = [this](int stave, int x, int width, int high, int open) {
        const int i = AddHairpin(stave, x, 100 * stave + 40);
        Obj(stave, i).hairpin.hwid = std::int16_t(width);
        Obj(stave, i).hairpin.high = std::int16_t(high);
        Obj(stave, i).hairpin.hopen = std::int16_t(open);
    };
    piece(1, 700, 300, 3, 0);     // a crescendo to the end of system 1 ...
    piece(2, 10, 300, 6, 3);      // ... going on with its opening 3 to 6
    piece(1, 1000, -200, 8, 4);   // a diminuendo from 8, open 4 at the end of system 1 ...
    piece(2, 400, -50, 4, 0);     // ... closing from 4 in system 2
    Settle();
    // All four pieces are counted one by one. The opening of 20 gives a full mouth of 10.
    ASSERT_EQ(UnifyHairpins(score, session, THairpinScope::Score, 20, false), 4);
    // Finds a piece by its x, since packing may have changed the object numbers.
    const auto hairpin = [this](int stave, int x) -> const THairpinData& {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (Obj(stave, i).typ == otHairpin && Obj(stave, i).x == x)
                return Obj(stave, i).hairpin;
        // The lambda answers a reference, so the fallback has to outlive the call; ADD_FAILURE
        // records the miss and still lets it return.
        static const THairpinData none{};
        ADD_FAILURE() << "no hairpin at " << x;
        return none;
    };
    EXPECT_EQ(hairpin(2, 10).high, 10);
    // The opening at the break was 3 of 6, half of the mouth, so it becomes 5 of 10.
    EXPECT_EQ(Val(hairpin(2, 10).hopen), 5);
    // This piece gets 5 and not the full 10, because its wide end is the break and not the mouth
    // of the whole crescendo.
    EXPECT_EQ(hairpin(1, 700).high, 5) << "the first piece ends where the second starts";
    EXPECT_EQ(Val(hairpin(1, 1000).high), 10);
    // The diminuendo was open 4 of 8 at the break, again half, so both its pieces have 5 there.
    EXPECT_EQ(hairpin(1, 1000).hopen, 5);
    EXPECT_EQ(Val(hairpin(2, 400).high), 5) << "the second piece starts where the first ends";
}
