/*
 * Checks adding a system after the last one and respacing the systems of a page. Each test lays
 * out staves by hand, calls AddSystem or RespaceSystems, then reads the staves back and compares
 * them with numbers worked out from the starting layout. Where a test adds objects, the extents
 * are computed again afterwards, because positions on the new system rest on them. Where a change
 * is undone, a byte snapshot taken just before it must match again; where one is refused, the
 * message shown is compared word for word.
 */
#include "layout/system_adding.h"

#include "layout/bar_numbers.h"
#include "layout/stave_starts.h"
#include "layout/x_to_time.h"
#include "model/systems.h"
#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/musical_state.h"
#include "layout/windowed_notes_fixture.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class NoTiming : public XToTimeQuery {
public:
    double UpbeatTimeAfter(Score&, const EditSession&, int, int, int, bool) const override { return 0; }
};

struct Seen {
    int type;
    int x;
    int y;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> Objects(const Score& score, int stave)
{
    std::vector<Seen> seen;
    const TStave& s = score.Stave(stave);
    for (int i = 1; i <= s.nobj; ++i)
        seen.push_back({s.objects[i].typ, s.objects[i].x, s.objects[i].y});
    return seen;
}

class SystemAdding : public WindowedNotesTest {
protected:
    void SetUp() override
    {
        WindowedNotesTest::SetUp();
        UndoDepth = INT32_MAX;
    }

    // Systems of two staves at 100 + 100 per stave, 140 between systems,
    // every stave from 25 to 795 on page 1.
    void TwoStaveSystems(int systems)
    {
        MakeSystemStaves(std::vector<int>(std::size_t(systems), 2), 25, 795);
        for (int n = 1; n <= score.NStaves; ++n) {
            // With whole-number division n = 1 to 4 gives 100, 200, 340 and 440: the 40 is added
            // once per system already passed, which makes the step from stave 2 to stave 3 140
            // instead of 100.
            score.Stave(n).sy = 100 + 100 * (n - 1) + 40 * ((n - 1) / 2);
            RecalcStaveExtents(score, score.Stave(n));
        }
    }
    void Place(TScoreObject& o, int stave) { o.y = score.Stave(stave).sy; }

    NoTiming times_;
};

TEST_F(SystemAdding, TheNewSystemKeepsTheLastClefTheKeyAndTheReplicatedObjects)
{
    TwoStaveSystems(2);
    UndoOpen();
    // Stave 3: treble clef, D major at minx + 10, a change to B flat at
    // minx + 300 after a bass clef change; a replicated line; notes.
    AddClef(3, 45, ckTreble);
    AddKey(3, 35, 2);
    AddNote(3, 100, 0);
    AddBar(3, 200);
    // AddClef returns the index of the new object. The csize of 1 sets this clef apart from one at
    // a line start, where 0 is expected below.
    score.Stave(3).objects[AddClef(3, 310, ckBass)].clef.csize = 1;
    AddKey(3, 325, -2);
    TScoreObject& line = Append(3, otLine, 400);
    line.set(oaReplicate);
    // Stave 4: its only key signature stands at minx + 70.
    AddClef(4, 45, ckBass);
    AddKey(4, 95, -1);
    for (int n = 3; n <= 4; ++n)
        for (int i = 1; i <= score.Stave(n).nobj; ++i)
            Place(score.Stave(n).objects[i], n);
    Place(line, 3);
    RecalcStaveExtents(score, score.Stave(3));
    RecalcStaveExtents(score, score.Stave(4));
    // As a loaded score stands: bars numbered, systems listed.
    RenumberAllBars(score, session, times_);
    BuildSystemList(score);
    const auto before = StaveBytes(score);
    session.CurStave = 1;

    const AddedSystem added = AddSystem(score, session, times_);

    ASSERT_EQ(added.first, 5);
    EXPECT_FALSE(added.newPage);
    ASSERT_EQ(score.NStaves, 6);
    const int dy = score.Stave(5).sy - score.Stave(3).sy;
    EXPECT_GT(dy, 0);
    EXPECT_EQ(score.Stave(6).sy - score.Stave(4).sy, dy);
    const std::int32_t maxy4 = score.Stave(4).maxy, maxy3 = score.Stave(3).maxy;   // copies: the records are packed
    // Stave 3's sy is subtracted and added again, so the rule is the larger of the two maxy values
    // plus 46. Were that value 480, the new top stave would stand at 526.
    EXPECT_EQ(Val(score.Stave(5).sy), std::max(maxy4, maxy3) + 16 - (Val(score.Stave(3).sy)) + 30 + score.Stave(3).sy);
    const int y5 = score.Stave(5).sy;
    // The opening key stood left of where the kept clef goes: the kept key
    // follows the clef, clear of it (see TheKeptKeyStartsClearOfTheKeptClef).
    EXPECT_EQ(Objects(score, 5), (std::vector<Seen>{{otClef, 45, y5}, {otKeysig, 72, y5}, {otLine, 400, y5}}));
    EXPECT_EQ(score.Stave(5).objects[2].keysig.ks, -2);
    EXPECT_EQ(score.Stave(5).objects[1].clef.clef, ckBass);
    EXPECT_EQ(score.Stave(5).objects[1].clef.csize, 0);
    const int y6 = score.Stave(6).sy;
    // Stave 4's key stood at 95 but is expected at 75, which is 50 right of the left end at 25, so
    // its old x is not simply copied.
    EXPECT_EQ(Objects(score, 6), (std::vector<Seen>{{otClef, 45, y6}, {otKeysig, 75, y6}}));
    EXPECT_EQ(score.Stave(6).objects[2].keysig.ks, -1);
    for (int n = 5; n <= 6; ++n) {
        EXPECT_EQ(Val(score.Stave(n).minx), 25);
        EXPECT_EQ(Val(score.Stave(n).maxx), 795);
        EXPECT_EQ(Val(score.Stave(n).pagen), 1);
    }
    // join ties a stave to the one below it, so the last stave of a system has 0.
    EXPECT_EQ(score.Stave(5).join, 1);
    EXPECT_EQ(score.Stave(6).join, 0);
    EXPECT_EQ(session.CurStave, 5);
    EXPECT_EQ(window_.repaints.size(), 1u);
    EXPECT_TRUE(window_.Modified());

    Undo(score, session);
    EXPECT_EQ(score.NStaves, 4);
    EXPECT_EQ(StaveBytes(score), before);
}

TEST_F(SystemAdding, ALastStaveWithAPageBreakStartsANewPageWithoutAsking)
{
    TwoStaveSystems(2);
    score.Stave(4).pagebreak = 1;
    UndoOpen();
    RecordingMessageBoxes boxes;

    const AddedSystem added = AddSystem(score, session, times_);

    EXPECT_TRUE(boxes.messages().empty());
    ASSERT_TRUE(added.newPage);
    EXPECT_EQ(Val(score.Stave(5).sy), 63);
    // The distance inside the system is carried over: 440 - 340 = 100, so the second stave stands
    // at 163.
    EXPECT_EQ(Val(score.Stave(6).sy), 63 + score.Stave(4).sy - score.Stave(3).sy);
    EXPECT_EQ(Val(score.Stave(5).pagen), 2);
    // The break belongs to the old last stave; copied along, it would force another page after
    // this system too.
    EXPECT_EQ(score.Stave(5).pagebreak, 0);
    EXPECT_EQ(score.PageCount, 2);
    EXPECT_EQ(session.CurrentPage(), 2);
}

TEST_F(SystemAdding, AFullPageAsksAndAddsNothingUnlessTheAnswerIsYes)
{
    TwoStaveSystems(2);
    // The last stave stands at 440 and the page is now 450 high, so a further system cannot fit
    // below it.
    window_.SetPageImageSize(800, 450);
    UndoOpen();
    const auto before = StaveBytes(score);
    {
        RecordingMessageBoxes boxes;
        boxes.Answer(mrNo);
        EXPECT_EQ(AddSystem(score, session, times_).first, 0);
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                     "No room on this page for another system of this size.\n\nStart new page?"}));
        EXPECT_EQ(StaveBytes(score), before);
        EXPECT_EQ(UndoCount, 0);
    }
    RecordingMessageBoxes boxes;
    boxes.Answer(mrYes);
    const AddedSystem added = AddSystem(score, session, times_);
    EXPECT_TRUE(added.newPage);
    EXPECT_EQ(score.NStaves, 6);
}

TEST_F(SystemAdding, ReplicatedTextsPushTheNewLeftEndRight)
{
    TwoStaveSystems(1);
    TScoreObject& name = Append(2, otPageText, 30);
    name.piece.text = "Vln";
    // This mark is what carries the text over to the new system. At 30 the text lies just right of
    // the old left end at 25.
    name.set(oaReplicate);
    AddClef(2, 45, ckTreble);
    RecalcStaveExtents(score, score.Stave(2));
    UndoOpen();

    AddSystem(score, session, times_);

    ASSERT_EQ(score.NStaves, 4);
    const int left = score.Stave(3).minx;
    EXPECT_GT(left, 35);
    EXPECT_EQ(Val(score.Stave(4).minx), left);
    // The clef moved with the left end; the text stayed.
    const std::vector<Seen> seen = Objects(score, 4);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, otPageText);
    EXPECT_EQ(seen[0].x, 30);
    EXPECT_EQ(seen[1].type, otClef);
    // The clef keeps its distance of 20 from the left end: with a left end of 60 it would stand at
    // 80.
    EXPECT_EQ(seen[1].x, 45 + left - 25);
}

// The kept key signature goes where the last system's opening key stood,
// but never into the kept clef: a key the user set close after the clef
// starts, on the new system, where a line start built afresh puts it.
TEST_F(SystemAdding, TheKeptKeyStartsClearOfTheKeptClef)
{
    struct Case {
        const char* name;
        int clef;
        int keyX;   // the opening key's x on the last system (its left end 25)
        int ks;
        bool moved;
    };
    const Case cases[] = {
        {"one flat 11 right of a treble clef", ckTreble, 56, -1, true},
        {"three flats 5 right of a bass clef", ckBass, 50, -3, true},
        {"two sharps left of an alto clef", ckAlto, 35, 2, true},
        {"one flat well clear of the treble clef", ckTreble, 80, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        TwoStaveSystems(1);
        for (int n = 1; n <= 2; ++n) {
            AddClef(n, 45, c.clef);
            AddKey(n, c.keyX, c.ks);
            for (int i = 1; i <= score.Stave(n).nobj; ++i)
                Place(score.Stave(n).objects[i], n);
            RecalcStaveExtents(score, score.Stave(n));
        }
        UndoOpen();

        AddSystem(score, session, times_);

        ASSERT_EQ(score.NStaves, 4);
        // Where a fresh line start with this clef and key puts the key.
        TStave fresh = score.Stave(3);
        // The copy keeps stave 3's geometry but starts without objects, so the clef becomes object
        // 1 and the key object 2. The score itself is not touched.
        fresh.nobj = 0;
        int musicStart = 0;
        TClefData clef{};
        clef.clef = std::uint8_t(c.clef);
        AddStaveStart(fresh, PackClef(clef), c.ks, 0, score.ScoreSettings.neaten1, musicStart);
        ASSERT_EQ(fresh.objects[2].typ, otKeysig);
        const int clear = fresh.objects[2].x;
        for (int n = 3; n <= 4; ++n) {
            ASSERT_EQ(Objects(score, n).size(), 2u);
            const TScoreObject& key = score.Stave(n).objects[2];
            ASSERT_EQ(key.typ, otKeysig);
            EXPECT_EQ(key.keysig.ks, c.ks);
            // The last case leaves the key at 80, which shows that a key with room enough is not
            // pulled in to the place of a fresh start.
            EXPECT_EQ(key.x, c.moved ? clear : c.keyX);
            EXPECT_GT(ObjectLeftEdge(score, n, 2, true), ObjectRightEdge(score, n, 1, true));
        }
    }
}

TEST_F(SystemAdding, TooManyStavesAreRefused)
{
    // A score of 9,998 staves whose last system has three: only the last
    // staves are needed to find it.
    for (int n = 9990; n <= 9998; ++n)
        AllocateStave(score, n).join = n > 9995 && n < 9998;
    // Staves 9996 and 9997 are joined downward and 9998 ends the system, so a copy would bring the
    // score to 10,001 staves. NStaves is set by hand, since the staves were allocated directly.
    score.NStaves = 9998;
    RecordingMessageBoxes boxes;

    EXPECT_EQ(AddSystem(score, session, times_).first, 0);

    EXPECT_EQ(score.NStaves, 9998);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Not enough staves available to complete this operation."}));
}

// Systems of one stave on page 1 at the given sy, each 10 pixels high
// above and below its line.
class Respacing : public SystemAdding {
protected:
    // The extents are set by hand instead of computed, so the white between two systems is the
    // difference of their sy less 20.
    void Systems(const std::vector<int>& ys)
    {
        MakeSystemStaves(std::vector<int>(ys.size(), 1), 25, 795);
        for (int n = 1; n <= score.NStaves; ++n) {
            score.Stave(n).sy = ys[std::size_t(n - 1)];
            score.Stave(n).miny = score.Stave(n).sy - 10;
            score.Stave(n).maxy = score.Stave(n).sy + 10;
        }
    }
    std::vector<int> Ys()
    {
        std::vector<int> ys;
        for (int n = 1; n <= score.NStaves; ++n)
            ys.push_back(Val(score.Stave(n).sy));
        return ys;
    }
};

TEST_F(Respacing, MovesOnlyTheMiddleSystems)
{
    struct Case {
        const char* name;
        std::vector<int> ys;
        bool equalTops;
        std::vector<int> expected;
    };
    // Truncated steps: (201 - 100) / 3 gives 33, hence 133 and 166, while the last system stays at
    // 201 instead of going to 199. Three systems with equal gaps: 30 and 230 average 130, so the
    // middle one goes to 100 + 20 + 130 = 250.
    const Case cases[] = {
        {"equal tops", {100, 130, 400, 700}, true, {100, 300, 500, 700}},
        {"equal tops, steps truncated", {100, 110, 120, 201}, true, {100, 133, 166, 201}},
        // Gaps of 10, 250 and 280 white pixels: 540 / 3 = 180 each.
        {"equal gaps", {100, 130, 400, 700}, false, {100, 300, 500, 700}},
        {"equal gaps, three systems", {100, 150, 400}, false, {100, 250, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        Systems(c.ys);
        UndoOpen();
        const auto before = StaveBytes(score);

        EXPECT_TRUE(RespaceSystems(score, session, 1, c.equalTops));
        EXPECT_EQ(Ys(), c.expected);

        Undo(score, session);
        EXPECT_EQ(StaveBytes(score), before);
        UndoClose();
    }
}

TEST_F(Respacing, TwoSystemsAreRefused)
{
    // The first and last systems stay put in a respace, so with two there is nothing in between to
    // move.
    Systems({100, 400});
    UndoOpen();
    RecordingMessageBoxes boxes;

    EXPECT_FALSE(RespaceSystems(score, session, 1, true));

    EXPECT_EQ(Ys(), (std::vector<int>{100, 400}));
    EXPECT_EQ(UndoCount, 0);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"There are not enough systems on this page to perform a "
                                                       "respace.\nYou must have at least 3 systems.\nOperation "
                                                       "cancelled."}));
}

} // namespace
