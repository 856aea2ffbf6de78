/*
 * Checks what happens where clef, key or time signature changes from one system to the next, and
 * how the user is asked about it. A test lays out systems from a short list of starting signs,
 * runs the check over all staves inside an edit without undo, and then reads the result code, the
 * recorded question texts and the objects on the staves. The question object is shared by all
 * checks within one test, so its texts pile up until they are cleared. The last test calls the
 * pairwise comparisons of systems directly.
 */
#include "layout/courtesy_signs.h"

#include "layout/reflow_edits.h"
#include "layout/windowed_notes_fixture.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/musical_state.h"
#include "model/recording_boxes.h"
#include "model/symbols.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers with a preset value instead of showing a box, and keeps each text, so that an empty list
// proves that nothing was asked.
class RecordingQuestion : public SystemChangeQuestion {
public:
    bool FixFirst(const std::string& text) override
    {
        texts.push_back(text);
        return answer;
    }
    bool answer = true;
    std::vector<std::string> texts;
};

// Systems of equal size on one page, every stave from 20 to 500 with a
// clef, a key signature and two notes, and bar lines at 250 and 480 on the
// top staves.
class CourtesySigns : public WindowedNotesTest {
protected:
    struct StaveStart {
        int clef = ckTreble;
        int key = 0;
        int timeTop = 0;   // 0: no time signature
    };

    // Takes one entry per stave, top to bottom, and cuts them into systems of the given size:
    // eight entries with size 2 make four systems. The number of entries must be a multiple of the
    // size, since the division drops a remainder.
    void Build(int size, const std::vector<StaveStart>& starts)
    {
        std::vector<int> sizes(starts.size() / std::size_t(size), size);
        MakeSystemStaves(sizes, 20, 500);
        for (int n = 1; n <= score.NStaves; ++n) {
            const StaveStart& start = starts[std::size_t(n - 1)];
            // Each stave gets its own height, so a sign placed by the wrong stave's height shows
            // up in a comparison.
            score.Stave(n).sy = 100 * n;
            AddClef(n, 30, start.clef);
            AddKey(n, 50, start.key);
            if (start.timeTop)
                AddTime(n, 70, start.timeTop, 4);
            AddNote(n, 120, 0);
            if (IsSystemTop(score, n))
                AddBar(n, 250);
            AddNote(n, 300, 0);
            if (IsSystemTop(score, n))
                AddBar(n, 480);
        }
    }

    int Check(bool ask)
    {
        EditTransaction edit(score, session, UndoScope::None());
        return CheckSystemChanges(score, session, edit, 1, score.NStaves, ask, question_);
    }

    // The objects of the type on the stave, in object order.
    std::vector<const TScoreObject*> All(int stave, TObjectType type)
    {
        // The pointers lead into the stave's own object array, so fetch them again after anything
        // that inserts, moves or removes objects.
        std::vector<const TScoreObject*> found;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == type)
                found.push_back(&score.Stave(stave).objects[i]);
        return found;
    }
    // Needs a stave that has a bar line, because back() on an empty list is undefined; after Build
    // that means the top stave of a system.
    const TScoreObject& LastBar(int stave) { return *All(stave, otBarline).back(); }

    RecordingQuestion question_;
};

TEST_F(CourtesySigns, AKeyChangeAtASystemBreakGetsADoubleBarAndTheNewKey)
{
    // G major throughout but for the third system, in D.
    const StaveStart g{ckTreble, 1}, d{ckTreble, 2};
    // The systems begin at staves 1, 3, 5 and 7, so the key changes twice: from stave 3 to 5 and
    // from 5 to 7.
    Build(2, {g, g, g, g, d, d, g, g});

    EXPECT_EQ(Check(true), scFixed);
    // Two breaks change the key, yet one question covers both, and its example names the first.
    ASSERT_EQ(question_.texts.size(), 1u);
    const std::string& text = question_.texts[0];
    EXPECT_NE(text.find("key signature changes between systems"), std::string::npos) << text;
    EXPECT_NE(text.find("eg stave 3 to 5.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("clef"), std::string::npos) << text;
    EXPECT_EQ(text.find("time signature"), std::string::npos) << text;
    EXPECT_NE(text.find("Would you like me to fix this first?"), std::string::npos) << text;

    // The second system announces D, the third G again; the first and last
    // are left alone.
    struct Expect {
        int top;
        int key;
    };
    // Each pair is the top stave of a system and the key its end must announce, which is the key
    // of the system after it.
    for (const Expect e : {Expect{3, 2}, Expect{5, 1}}) {
        const TScoreObject& bar = LastBar(e.top);
        EXPECT_EQ(bar.barline.btyp, blDouble) << e.top;
        for (int n = e.top; n <= e.top + 1; ++n) {
            const auto keys = All(n, otKeysig);
            ASSERT_EQ(keys.size(), 2u) << n;
            EXPECT_EQ(keys.back()->keysig.ks, e.key) << n;
            EXPECT_GT(Val(keys.back()->x), Val(bar.x)) << n;
            // 480 is where Build put the closing bar line, so a key between the bar line and 480
            // means that the bar line moved left to make room.
            EXPECT_LE(Val(keys.back()->x), 480) << n;
            EXPECT_EQ(Val(keys.back()->x), Val(All(e.top, otKeysig).back()->x)) << "aligned on stave " << n;
        }
        // The music was squeezed to make room before the bar line.
        EXPECT_LT(Val(All(e.top, otNote).back()->x), 300) << e.top;
    }
    for (int n : {1, 2, 7, 8})
        EXPECT_EQ(All(n, otKeysig).size(), 1u) << n;
    EXPECT_EQ(LastBar(1).barline.btyp, blNormal);

    // Now every change is announced.
    question_.texts.clear();
    EXPECT_EQ(Check(true), scNoChange);
    EXPECT_TRUE(question_.texts.empty());
}

TEST_F(CourtesySigns, DecliningLeavesTheScoreAndWithoutAskingTheFixIsMade)
{
    const StaveStart g{ckTreble, 1}, d{ckTreble, 2};
    Build(1, {g, d});
    // Build has already given every stave a key signature, so no empty one has to be inserted and
    // the bytes can be compared exactly.
    const auto before = StaveBytes(score);
    question_.answer = false;
    EXPECT_EQ(Check(true), scDeclined);
    EXPECT_EQ(StaveBytes(score), before);

    question_.texts.clear();
    // The preset answer is still no, so a fix here shows that the answer was not consulted.
    EXPECT_EQ(Check(false), scFixed);
    EXPECT_TRUE(question_.texts.empty());
    EXPECT_EQ(All(1, otKeysig).back()->keysig.ks, 2);
}

TEST_F(CourtesySigns, StavesWithoutAKeyGetAnEmptyOneAndTheBoxAsksYesOrNo)
{
    // Notes before any key signature: each stave gets an empty one, even
    // when nothing else is found.
    MakeSystemStaves({1, 1}, 20, 500);
    for (int n = 1; n <= 2; ++n) {
        AddClef(n, 30, ckTreble);
        AddNote(n, 120, 0);
    }
    EXPECT_EQ(Check(true), scNoChange);
    for (int n = 1; n <= 2; ++n) {
        const auto keys = All(n, otKeysig);
        ASSERT_EQ(keys.size(), 1u) << n;
        EXPECT_EQ(keys[0]->keysig.ks, 0);
    }

    // The program's own question, with Yes and No: a question, not an
    // error.
    RecordingMessageBoxes boxes;
    AskingSystemChangeQuestion asking;
    boxes.Answer(mrNo);
    EXPECT_FALSE(asking.FixFirst("changes"));
    boxes.Answer(mrYes);
    EXPECT_TRUE(asking.FixFirst("changes"));
    ASSERT_EQ(boxes.messages().size(), 2u);
    EXPECT_EQ(boxes.messages()[0].caption, "Confirm");
    EXPECT_EQ(boxes.messages()[0].text, "changes");
}

TEST_F(CourtesySigns, AClefChangeGetsASmallClefBeforeTheLastBarline)
{
    const StaveStart treble{ckTreble}, bass{ckBass};
    // Only the lower staves differ, treble on stave 2 against bass on stave 4, which is why the
    // question names 2 to 4 and not the top staves.
    Build(2, {treble, treble, treble, bass});
    // The first stave is full: it goes without, the second still gets one.
    while (score.Stave(1).nobj < AddLimit)
        AddNote(1, 200, 0);

    EXPECT_EQ(Check(true), scFixed);
    ASSERT_EQ(question_.texts.size(), 1u);
    EXPECT_NE(question_.texts[0].find("clef changes between systems"), std::string::npos);
    EXPECT_NE(question_.texts[0].find("eg stave 2 to 4.\n"), std::string::npos);

    EXPECT_EQ(All(1, otClef).size(), 1u);
    const auto clefs = All(2, otClef);
    ASSERT_EQ(clefs.size(), 2u);
    const TScoreObject& small = *clefs.back();
    // Unlike a key, the small clef goes in front of the bar line, at 470, and the bar line stays
    // at 480.
    EXPECT_EQ(Val(small.x), 480 - 10);
    EXPECT_EQ(Val(small.y), Val(score.Stave(2).sy));
    EXPECT_EQ(small.clef.clef, ckBass);
    EXPECT_EQ(small.clef.csize, 1);
    // The object's sy field repeats the clef as a code and has to agree with the clef fields.
    EXPECT_EQ(small.sy, ClefCode(small.clef));
    EXPECT_EQ(LastBarlineX(score, 1), 480);
    EXPECT_LE(All(2, otNote).back()->x, 480 - 16) << "the music squeezed clear of it";
}

TEST_F(CourtesySigns, OnlyARestatedIncompatibleTimeSignatureIsAChange)
{
    struct Case {
        const char* what;
        int nextTop;   // 0: the next system states none
        bool change;
    };
    const Case cases[] = {
        {"not restated", 0, false},
        {"restated alike", 4, false},
        {"3/4 after 4/4", 3, true},
    };
    for (const Case& c : cases) {
        // The text at index 0 must belong to the current case, not to an earlier one.
        question_.texts.clear();
        Build(1, {{ckTreble, 0, 4}, {ckTreble, 0, c.nextTop}});
        EXPECT_EQ(Check(true), c.change ? scFixed : scNoChange) << c.what;
        const auto times = All(1, otTimesig);
        ASSERT_EQ(times.size(), c.change ? 2u : 1u) << c.what;
        // Without a change no text was recorded, so reading the first one below would run past the
        // end of the list.
        if (!c.change)
            continue;
        EXPECT_NE(question_.texts[0].find("time signature changes"), std::string::npos);
        // At the right end, without a key sign before it.
        EXPECT_EQ(times.back()->x, 500 - 10);
        EXPECT_EQ(times.back()->timesig.top, 3);
        EXPECT_EQ(times.back()->timesig.bot, 4);
        EXPECT_EQ(All(1, otKeysig).size(), 1u);
    }
}

TEST_F(CourtesySigns, AKeyAndTimeChangeTogetherPutTheTimeAfterTheKey)
{
    // Both signs change at the same break, and the expected order from left to right is bar line,
    // key, time.
    Build(1, {{ckTreble, 0, 4}, {ckTreble, -3, 6}});
    EXPECT_EQ(Check(false), scFixed);
    const TScoreObject& key = *All(1, otKeysig).back();
    const TScoreObject& time = *All(1, otTimesig).back();
    EXPECT_EQ(key.keysig.ks, -3);
    EXPECT_EQ(time.timesig.top, 6);
    EXPECT_GT(Val(time.x), Val(key.x));
    EXPECT_GT(Val(key.x), Val(LastBar(1).x));
}

TEST_F(CourtesySigns, SameTimesAcrossTakesFourFourForAnUnstatedSignature)
{
    struct Case {
        const char* what;
        int before, next;
        bool same;
    };
    // A missing signature counts as 4/4 on the side that lacks it: 4/4 then none compares equal,
    // while 3/4 then none does not.
    const Case cases[] = {
        {"4/4 then none", 4, 0, true},
        {"3/4 then none", 3, 0, false},
        {"3/4 then 3/4", 3, 3, true},
        {"2/4 then 3/4", 2, 3, false},
    };
    for (const Case& c : cases) {
        Build(1, {{ckTreble, 0, c.before}, {ckTreble, 0, c.next}});
        EXPECT_EQ(SameTimesAcross(score, 1, 2), c.same) << c.what;
        // Clef and key are alike in every case, so a difference in time must not leak into these
        // two comparisons.
        EXPECT_TRUE(SameClefsAcross(score, 1, 2));
        EXPECT_TRUE(SameKeysAcross(score, 1, 2));
    }
}

} // namespace
