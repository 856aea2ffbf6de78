#include "layout/stave_structure.h"

#include "layout/pagination.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/frame.h"
#include "model/notes_fixture.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Empty staves reach from sy - 38 to sy + 25; a page holds 1000 pixels.
constexpr int PageLength = 1000;

// A note's links, to compare before and after the staves around it change.
struct Links {
    int b_lf, b_rt, t_lf, t_rt;
    bool b_bup, b_bdn, boup, bodn;
    bool operator==(const Links&) const = default;
};

Links LinksOf(const Score& score, int stave, int i)
{
    const TNoteData& n = score.Stave(stave).objects[i].note;
    return {n.b_lf, n.b_rt, n.t_lf, n.t_rt, bool(n.b_bup), bool(n.b_bdn), bool(n.boup), bool(n.bodn)};
}

// Where two images of the staves first differ, "" when they do not.
std::string FirstDifference(const std::vector<std::vector<std::uint8_t>>& a,
                            const std::vector<std::vector<std::uint8_t>>& b)
{
    if (a.size() != b.size())
        return "stave count " + std::to_string(a.size()) + " against " + std::to_string(b.size());
    for (std::size_t n = 0; n < a.size(); ++n)
        for (std::size_t k = 0; k < a[n].size(); ++k)
            if (a[n][k] != b[n][k])
                return "stave " + std::to_string(n + 1) + " byte " + std::to_string(k);
    return "";
}

class StaveStructure : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        window_.SetPageImageSize(800, PageLength);
        SetFrame(&frame_);
        UndoOpen();
        session.CurStave = 1;
    }
    void TearDown() override
    {
        UndoClose();
        SetFrame(nullptr);
        NotesTest::TearDown();
    }

    // Systems of the given sizes, staves 100 pixels apart and systems 150,
    // paginated, with the system's first stave holding two bar lines.
    void MakeScore(const std::vector<int>& sizes)
    {
        MakeSystemStaves(sizes, 10, 700);
        int y = 100;
        for (int n = 1; n <= score.NStaves; ++n) {
            TStave& s = score.Stave(n);
            s.sy = y;
            s.miny = y - 38;
            s.maxy = y + 25;
            y += s.join ? 100 : 150;
            if (n == 1 || !score.Stave(n - 1).join) {
                AddBar(n, 300);
                AddBar(n, 500);
            }
        }
        PaginateSystems(score, session, PageLength);
    }

    // Runs a command as the window runs it: one edit, cancelled when the
    // command did nothing.
    bool Run(const std::function<bool(EditTransaction&)>& command)
    {
        EditTransaction edit(score, session, UndoScope::None());
        const bool done = command(edit);
        if (!done)
            edit.Cancel();
        return done;
    }

    // A stave command of the test's score, as Run takes it.
    std::function<bool(EditTransaction&)> OnScore(bool (*command)(Score&, EditSession&, EditTransaction&))
    {
        return [this, command](EditTransaction& edit) { return command(score, session, edit); };
    }

    // One undo step as the window's Undo takes it.
    void UndoAsTheWindowDoes()
    {
        const int before = score.NStaves;
        int stave = -1;
        bool restored = false;
        const bool paginated = LiesAsPaginated(score, session.Window().PageImageHeight());
        UndoStep(score, session, stave, restored, true, {});
        if (score.NStaves != before && paginated && stave >= 0)
            PaginateSystems(score, session, session.Window().PageImageHeight());
    }

    std::vector<int> Ys()
    {
        std::vector<int> ys;
        for (int n = 1; n <= score.NStaves; ++n)
            ys.push_back(Val(score.Stave(n).sy));
        return ys;
    }
    std::vector<int> Joins()
    {
        std::vector<int> joins;
        for (int n = 1; n <= score.NStaves; ++n)
            joins.push_back(score.Stave(n).join);
        return joins;
    }
    int Barlines(int n)
    {
        int count = 0;
        for (int i = 1; i <= score.Stave(n).nobj; ++i)
            count += score.Stave(n).objects[i].typ == otBarline;
        return count;
    }

    RecordingMessageBoxes boxes_;
    RepaintRecorder window_{session};
    FrameServices frame_;
};

// ---------------------------------------------------------------------------
// Inserting

TEST_F(StaveStructure, InsertedStaveTakesItsBindingFromItsSourceAndPushesTheRestDown)
{
    struct Case {
        const char* name;
        int after;
        bool copyFromNext;
        std::vector<int> joins;    // after the insertion
        std::vector<int> ys;
    };
    // Systems {1, 2} and {3}: 100, 200 and 350 on the page.
    const std::vector<Case> cases = {
        {"before stave 1", 0, true, {0, 1, 0, 0}, {100, 200, 300, 450}},
        {"below the system", 2, false, {1, 0, 0, 0}, {100, 200, 350, 500}},
        {"above the last system", 2, true, {1, 0, 0, 0}, {100, 200, 350, 500}},
        {"below the last stave", 3, false, {1, 0, 0, 0}, {100, 200, 350, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        session.CurStave = 1;
        MakeScore({2, 1});
        score.Stave(1).bracket = 1;
        score.Stave(1).brace = 1;
        EXPECT_TRUE(Run([&](EditTransaction& edit) { return InsertStaves(score, session, edit, c.after, c.copyFromNext, true); }));
        EXPECT_EQ(score.NStaves, 4);
        EXPECT_EQ(Joins(), c.joins);
        EXPECT_EQ(Ys(), c.ys);
        const TStave& fresh = score.Stave(c.after + 1);
        EXPECT_EQ(fresh.nobj, 0);
        EXPECT_EQ(fresh.brace, 0);
        EXPECT_EQ(fresh.lines, 5);
        EXPECT_EQ(Val(fresh.minx), 10);
        EXPECT_EQ(Val(fresh.maxx), 700);
        EXPECT_TRUE(boxes_.texts().empty());
    }
}

// A stave that comes in above a system's first stave and binds to it opens
// the system: the system's bar lines go over to it within the insertion, so
// that no later pack finds bar lines on a stave inside a system and drops
// them outside any edit.
TEST_F(StaveStructure, AStaveInsertedAboveASystemTakesOverItsBarlines)
{
    struct Case {
        const char* name;
        int after;
        bool copyFromNext;
        int count;
        std::vector<int> bars;   // bar lines of each stave after the insertion
    };
    // Systems {1, 2} and {3, 4}, their first staves with two bar lines each.
    const std::vector<Case> cases = {
        {"above the second system", 2, true, 1, {2, 0, 2, 0, 0}},
        {"two above the second system", 2, true, 2, {2, 0, 2, 0, 0, 0}},
        {"below the first system", 2, false, 1, {2, 0, 0, 2, 0}},
        {"before stave 1", 0, true, 1, {0, 2, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        MakeScore({2, 2});
        for (int n = 1; n <= score.NStaves; ++n)
            StaveRefresh(score, session, n);
        const int undos = UndoCount;
        ASSERT_TRUE(Run([&](EditTransaction& edit) { return InsertStaves(score, session, edit, c.after, c.copyFromNext, true, c.count); }));
        std::vector<int> bars;
        for (int n = 1; n <= score.NStaves; ++n)
            bars.push_back(Barlines(n));
        EXPECT_EQ(bars, c.bars);
        const auto inserted = StaveBytes(score);
        for (int n = 1; n <= score.NStaves; ++n)
            PackStave(score, session, n, true);
        EXPECT_EQ(FirstDifference(StaveBytes(score), inserted), "");
        EXPECT_GT(UndoCount, undos);
    }
}

// A stave added above a stave of a system, its last one too, stays within
// the system: it binds to the next stave as the stave above it did, and the
// system keeps its bar lines on its first stave.
TEST_F(StaveStructure, AStaveAddedAboveAStaveOfASystemStaysInTheSystem)
{
    struct Case {
        const char* name;
        int after;
        std::vector<int> joins;   // after the insertion
    };
    // Systems {1, 2, 3} and {4}, the first one bracketed with bar lines through.
    const Case cases[] = {
        {"above the system's last stave", 2, {1, 1, 1, 0, 0}},
        {"above a middle stave", 1, {1, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        MakeScore({3, 1});
        for (int n = 1; n <= 2; ++n) {
            score.Stave(n).brackdown = 1;
            score.Stave(n).bthru = 1;
        }
        boxes_.Answer(mrOK, false);
        ASSERT_TRUE(Run([&](EditTransaction& edit) { return InsertStaves(score, session, edit, c.after, true, true); }));
        EXPECT_EQ(Joins(), c.joins);
        const TStave& fresh = score.Stave(c.after + 1);
        EXPECT_TRUE(fresh.brackdown) << "the bracket runs on through it";
        EXPECT_TRUE(fresh.bthru) << "the bar lines run on through it";
        EXPECT_EQ(Barlines(1), 2);
        EXPECT_EQ(Barlines(4), 0);
        EXPECT_EQ(Barlines(5), 2);
    }
}

TEST_F(StaveStructure, InsertingInsideASystemAsksFirst)
{
    struct Case {
        int answer;
        bool switchOff;
        int staves;
    };
    for (const Case& c : {Case{mrCancel, false, 3}, Case{mrOK, false, 4}, Case{mrOK, true, 4}}) {
        SCOPED_TRACE(c.answer);
        FreshScore();
        UndoOpen();
        MakeScore({3});
        boxes_.clear();
        boxes_.Answer(c.answer, c.switchOff);
        const int undoBefore = UndoCount;
        EXPECT_EQ(Run([this](EditTransaction& edit) { return InsertStaves(score, session, edit, 1, false, true); }), c.staves == 4);
        EXPECT_EQ(score.NStaves, c.staves);
        EXPECT_EQ(UndoCount, undoBefore + (c.staves == 4 ? 2 : 0));
        ASSERT_EQ(boxes_.texts().size(), c.switchOff ? 2u : 1u);
        EXPECT_NE(boxes_.texts()[0].find("There is an better way"), std::string::npos);
    }
    // Switched off, the next insertion inside a system asks no more.
    boxes_.clear();
    EXPECT_TRUE(Run([this](EditTransaction& edit) { return InsertStaves(score, session, edit, 1, false, true); }));
    EXPECT_EQ(score.NStaves, 5);
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(StaveStructure, AnInsertionThatWouldPassTheStaveLimitIsRefusedWhole)
{
    MakeScore({2, 1});
    const auto before = StaveBytes(score);
    struct Case {
        int staves;    // the score's count, as far as the check sees it
        int count;
    };
    for (const Case& c : {Case{MaxStaves, 1}, Case{3, MaxStaves - 2}}) {
        boxes_.clear();
        score.NStaves = std::uint16_t(c.staves);
        EXPECT_FALSE(Run([&](EditTransaction& edit) { return InsertStaves(score, session, edit, 1, false, true, c.count); }));
        score.NStaves = 3;
        EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Not enough staves available to complete this operation."}));
    }
    EXPECT_EQ(StaveBytes(score), before);
    EXPECT_EQ(UndoCount, 0);
    // Up to the limit itself several staves go in at once.
    EXPECT_TRUE(Run([this](EditTransaction& edit) { return InsertStaves(score, session, edit, 3, false, true, 2); }));
    EXPECT_EQ(score.NStaves, 5);
}

TEST_F(StaveStructure, InsertingKeepsBeamsAndTiesAndCutsOnlyBeamsAcrossTheGap)
{
    // Stave 1 and 2 form a system: a beam crosses from stave 1 to stave 2;
    // stave 2 has a tie, stave 3 a beam of its own. The notes stand in the
    // last bar, after the bar lines, as packing leaves them.
    MakeScore({2, 1});
    const int a = AddNote(1, 550, 0);
    const int b = AddNote(2, 570, 0);
    score.Stave(1).objects[a].note.b_rt = std::uint8_t(b);
    score.Stave(1).objects[a].note.bodn = 1;
    score.Stave(2).objects[b].note.b_lf = std::uint8_t(a);
    score.Stave(2).objects[b].note.b_bup = 1;
    const int t1 = AddNote(2, 600, 2, durCrotchet);
    const int t2 = AddNote(2, 650, 2, durCrotchet);
    score.Stave(2).objects[t1].note.t_rt = std::uint8_t(t2);
    score.Stave(2).objects[t2].note.t_lf = std::uint8_t(t1);
    const int q1 = AddNote(3, 550, 1);
    const int q2 = AddNote(3, 590, 1);
    score.Stave(3).objects[q1].note.b_rt = std::uint8_t(q2);
    score.Stave(3).objects[q2].note.b_lf = std::uint8_t(q1);
    const Links crossA = LinksOf(score, 1, a), crossB = LinksOf(score, 2, b);
    const Links tie1 = LinksOf(score, 2, t1), tie2 = LinksOf(score, 2, t2);
    const Links beam1 = LinksOf(score, 3, q1), beam2 = LinksOf(score, 3, q2);

    // Between the systems: nothing crosses the gap.
    EXPECT_TRUE(Run([this](EditTransaction& edit) { return InsertStaves(score, session, edit, 2, false, true); }));
    EXPECT_EQ(LinksOf(score, 1, a), crossA);
    EXPECT_EQ(LinksOf(score, 2, b), crossB);
    EXPECT_EQ(LinksOf(score, 2, t1), tie1);
    EXPECT_EQ(LinksOf(score, 2, t2), tie2);
    EXPECT_EQ(LinksOf(score, 4, q1), beam1);
    EXPECT_EQ(LinksOf(score, 4, q2), beam2);

    // Inside the system, between the beamed notes: the beam is cut on both
    // sides rather than left pointing at the new empty stave.
    boxes_.Answer(mrOK);
    EXPECT_TRUE(Run([this](EditTransaction& edit) { return InsertStaves(score, session, edit, 1, false, true); }));
    EXPECT_EQ(LinksOf(score, 1, a), (Links{0, 0, 0, 0, false, false, false, false}));
    EXPECT_EQ(LinksOf(score, 3, b), (Links{0, 0, 0, 0, false, false, false, false}));
    EXPECT_EQ(LinksOf(score, 3, t1), tie1);
    EXPECT_EQ(LinksOf(score, 3, t2), tie2);
    EXPECT_EQ(LinksOf(score, 5, q1), beam1);
    EXPECT_EQ(Joins(), (std::vector<int>{1, 1, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(StaveStructure, DeletingCutsTheBeamsToItsNeighboursAndKeepsTheirOtherLinks)
{
    MakeScore({3});
    // Stave 2 beams up to stave 1 and down to stave 3; stave 3 has a tie.
    const int up = AddNote(1, 100, 0);
    const int mid = AddNote(2, 120, 0);
    const int down = AddNote(3, 140, 0);
    TNoteData& u = score.Stave(1).objects[up].note;
    TNoteData& m = score.Stave(2).objects[mid].note;
    TNoteData& d = score.Stave(3).objects[down].note;
    u.b_rt = std::uint8_t(mid);
    u.bodn = 1;
    m.b_lf = std::uint8_t(up);
    m.b_bup = 1;
    m.b_rt = std::uint8_t(down);
    m.bodn = 1;
    d.b_lf = std::uint8_t(mid);
    d.b_bup = 1;
    const int t1 = AddNote(3, 200, 3, durCrotchet);
    const int t2 = AddNote(3, 260, 3, durCrotchet);
    score.Stave(3).objects[t1].note.t_rt = std::uint8_t(t2);
    score.Stave(3).objects[t2].note.t_lf = std::uint8_t(t1);
    const Links tie1 = LinksOf(score, 3, t1), tie2 = LinksOf(score, 3, t2);

    session.CurStave = 2;
    EXPECT_TRUE(Run(OnScore(DeleteCurrentStaveRecord)));
    ASSERT_EQ(score.NStaves, 2);
    EXPECT_EQ(LinksOf(score, 1, up), (Links{0, 0, 0, 0, false, false, false, false}));
    EXPECT_EQ(LinksOf(score, 2, down), (Links{0, 0, 0, 0, false, false, false, false}));
    EXPECT_EQ(LinksOf(score, 2, t1), tie1);
    EXPECT_EQ(LinksOf(score, 2, t2), tie2);
    EXPECT_EQ(Joins(), (std::vector<int>{1, 0}));
}

TEST_F(StaveStructure, DeletingASystemsFirstStaveHandsItsBarlinesOn)
{
    MakeScore({2, 1});
    score.Stave(1).showbn = 1;
    session.CurStave = 1;
    EXPECT_TRUE(Run(OnScore(DeleteCurrentStaveRecord)));
    EXPECT_EQ(score.NStaves, 2);
    EXPECT_EQ(Barlines(1), 2);
    EXPECT_EQ(score.Stave(1).showbn, 1);
    EXPECT_EQ(Val(score.Stave(1).objects[1].y), Val(score.Stave(1).sy));
    EXPECT_EQ(Joins(), (std::vector<int>{0, 0}));

    // A next stave with no room left keeps what fits and says so.
    FreshScore();
    UndoOpen();
    MakeScore({2});
    for (int k = 0; k < AddLimit - 1; ++k)
        AddNote(2, 20 + k, 0, durCrotchet);
    boxes_.clear();
    session.CurStave = 1;
    EXPECT_TRUE(Run(OnScore(DeleteCurrentStaveRecord)));
    EXPECT_EQ(Barlines(1), 1);
    EXPECT_EQ(boxes_.texts().size(), 1u);
    EXPECT_NE(boxes_.texts()[0].find("Too many objects on new top stave"), std::string::npos);
}

TEST_F(StaveStructure, DeletingClosesTheBindingsOverTheGap)
{
    struct Case {
        const char* name;
        int cur;
        std::vector<int> joins;
        int aboveBrace, aboveBracket, aboveBrackdown;
    };
    // One system of three; every stave braced and bracketed with the next.
    const std::vector<Case> cases = {
        {"last of the system", 3, {1, 0}, 1, 1, 1},
        // The stave above takes the brace of the stave after the gap, which
        // as the system's last has none.
        {"middle of the system", 2, {1, 0}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        MakeScore({3});
        for (int n = 1; n <= 2; ++n) {
            score.Stave(n).brace = 1;
            score.Stave(n).brackdown = 1;
            score.Stave(n).bracket = 1;
            score.Stave(n).bthru = 1;
        }
        score.Stave(3).bracket = 1;
        session.CurStave = std::uint16_t(c.cur);
        EXPECT_TRUE(Run(OnScore(DeleteCurrentStaveRecord)));
        EXPECT_EQ(Joins(), c.joins);
        EXPECT_EQ(score.Stave(1).brace, c.aboveBrace);
        EXPECT_EQ(score.Stave(1).bracket, c.aboveBracket);
    }
    // The last stave of a system: the one above binds to nothing below.
    EXPECT_EQ(score.Stave(2).brace, 0);
    EXPECT_EQ(score.Stave(2).brackdown, 0);
    EXPECT_EQ(score.Stave(2).bthru, 0);
}

TEST_F(StaveStructure, TheOnlyStaveCannotBeDeleted)
{
    MakeScore({1});
    const auto before = StaveBytes(score);
    EXPECT_FALSE(Run(OnScore(DeleteCurrentStaveRecord)));
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Cannot delete the only stave."}));
    EXPECT_EQ(StaveBytes(score), before);
    EXPECT_EQ(UndoCount, 0);
}

// ---------------------------------------------------------------------------
// Undo

TEST_F(StaveStructure, UndoOfInsertingAndDeletingRestoresEveryStaveByteForByte)
{
    struct Case {
        const char* name;
        int cur;
        std::function<bool(EditTransaction&)> command;
        bool everyStaveBelow;   // saved one by one
    };
    auto insert = [this](int after, bool fromNext, int count = 1) {
        return [=, this](EditTransaction& e) { return InsertStaves(score, session, e, after, fromNext, true, count); };
    };
    // Four systems to a page with 175 pixels to spare: one stave more fits.
    const std::vector<Case> cases = {
        {"insert before stave 1", 1, insert(0, true), false},
        {"insert inside a system", 2, insert(1, false), false},
        {"insert at the foot of a page", 8, insert(8, false), false},
        {"insert on the last page", 21, insert(22, true), false},
        {"insert two, pushing a system over", 5, insert(4, false, 2), true},
        {"insert two on the last page", 23, insert(24, false, 2), false},
        {"delete a first stave", 1, OnScore(DeleteCurrentStaveRecord), false},
        {"delete a middle stave", 6, OnScore(DeleteCurrentStaveRecord), false},
        {"delete the last stave", 24, OnScore(DeleteCurrentStaveRecord), false},
        {"delete the first stave of a page", 9, OnScore(DeleteCurrentStaveRecord), false},
        {"toggle the join", 2, OnScore(ToggleJoinToNext), false},
        {"join below", 4, OnScore(JoinToStaveBelow), false},
        {"separate", 5, OnScore(SeparateFromStaveBelow), false},
        {"brace", 5, [this](EditTransaction& e) { return BraceWithStaveBelow(score, session, e, true); }, false},
        {"stave size", 3, OnScore(ToggleStaveSize), false},
        {"system copied below", 3, [this](EditTransaction& e) { return DuplicateSystem(score, session, e, 3, 4, false); }, true},
        {"system copied above", 9, [this](EditTransaction& e) { return DuplicateSystem(score, session, e, 9, 8, true); }, true},
        {"system deleted", 11, [this](EditTransaction& e) { return DeleteSystem(score, session, e, 11); }, true},
    };
    window_.SetPageImageSize(800, 1150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        // Twelve systems of two staves, four to a page, with notes.
        MakeScore(std::vector<int>(12, 2));
        score.Stave(8).pagebreak = 1;
        score.Stave(16).pagebreak = 1;
        for (int n = 1; n <= score.NStaves; ++n)
            for (int k = 0; k < 6; ++k)
                AddNote(n, 100 + 40 * k, k - 2);
        // As a loaded score lies: packed and paginated.
        for (int n = 1; n <= score.NStaves; ++n)
            StaveRefresh(score, session, n);
        PaginateSystems(score, session, session.Window().PageImageHeight());
        ASSERT_EQ(score.PageCount, 3);
        const auto before = StaveBytes(score);
        session.CurStave = std::uint16_t(c.cur);
        ASSERT_TRUE(Run(c.command));
        // Only a change that moves staves to other pages saves them all.
        EXPECT_EQ(UndoCount > 20, c.everyStaveBelow);
        EXPECT_NE(StaveBytes(score), before);
        UndoAsTheWindowDoes();
        EXPECT_EQ(FirstDifference(StaveBytes(score), before), "");
        EXPECT_EQ(UndoCount, 0);
    }
}

// ---------------------------------------------------------------------------
// Systems copied and deleted

TEST_F(StaveStructure, ACopiedSystemKeepsTheLayoutOfItsStavesWithoutTheirObjects)
{
    struct Case {
        const char* name;
        int a, b;
        bool above;
        int firstCopy;     // the copy's first stave
        int source;        // the source system's first stave afterwards
    };
    for (const Case& c : {Case{"below", 1, 3, false, 4, 1}, Case{"above", 4, 3, true, 4, 7}}) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        // Systems {1, 2, 3} and {4}; the first braced and named.
        MakeScore({3, 1});
        const char* names[] = {"Flute", "Oboe", "Horn"};
        for (int n = 1; n <= 3; ++n) {
            score.Stave(n).sname.assign(names[n - 1]);
            score.Stave(n).midiU = std::uint8_t(70 + n);
            score.Stave(n).bracket = 1;
        }
        score.Stave(1).brace = 1;
        score.Stave(1).brackdown = 1;
        score.Stave(4).sname.assign("Solo");
        AddClef(1, 20, ckTreble);
        AddKey(1, 40, 2);
        AddClef(2, 20, ckBass);
        EXPECT_TRUE(Run([&](EditTransaction& e) { return DuplicateSystem(score, session, e, c.a, c.b, c.above); }));
        const StaveRange sourceSystem = GetStaveGroup(score, c.source);
        const int n = sourceSystem.last - sourceSystem.first + 1;
        ASSERT_EQ(score.NStaves, 4 + (c.above ? 1 : 3));
        for (int k = 0; k < n; ++k) {
            const TStave& copy = score.Stave(c.firstCopy + k);
            const TStave& original = score.Stave(sourceSystem.first + k);
            EXPECT_EQ(copy.sname.str(), original.sname.str());
            EXPECT_EQ(copy.midiU, original.midiU);
            EXPECT_EQ(copy.bracket, original.bracket);
            EXPECT_EQ(copy.join, k + 1 < n);
            // No notes: at most the clef and key its stave of the system
            // before has.
            for (int i = 1; i <= copy.nobj; ++i)
                EXPECT_TRUE(copy.objects[i].typ == otClef || copy.objects[i].typ == otKeysig);
            EXPECT_EQ(copy.sy - score.Stave(c.firstCopy).sy, original.sy - score.Stave(sourceSystem.first).sy);
        }
        if (!c.above) {
            // The copy below system 1 starts as system 1 ends.
            const TStave& first = score.Stave(4);
            ASSERT_GE(first.nobj, 2);
            EXPECT_EQ(first.objects[1].typ, otClef);
            EXPECT_EQ(first.objects[2].typ, otKeysig);
            EXPECT_EQ(first.objects[2].keysig.ks, 2);
            EXPECT_EQ(score.Stave(5).objects[1].clef.clef, ckBass);
        }
    }
}

TEST_F(StaveStructure, DeletingASystemClosesUpTheStavesAfterIt)
{
    MakeScore({2, 2, 1});
    const int place = score.Stave(3).sy;
    session.CurStave = 3;
    EXPECT_TRUE(Run([this](EditTransaction& e) { return DeleteSystem(score, session, e, 3); }));
    EXPECT_EQ(score.NStaves, 3);
    EXPECT_EQ(session.CurStave, 3);
    // The system after it takes its place.
    EXPECT_EQ(Val(score.Stave(3).sy), place);
    EXPECT_EQ(Joins(), (std::vector<int>{1, 0, 0}));

    // The last system: the stave before it becomes current.
    EXPECT_TRUE(Run([this](EditTransaction& e) { return DeleteSystem(score, session, e, 3); }));
    EXPECT_EQ(score.NStaves, 2);
    EXPECT_EQ(session.CurStave, 2);
    // The only system stays.
    EXPECT_FALSE(Run([this](EditTransaction& e) { return DeleteSystem(score, session, e, 1); }));
    EXPECT_EQ(score.NStaves, 2);
}

// ---------------------------------------------------------------------------
// Joins, separations and braces

TEST_F(StaveStructure, BindingCommandsAreUndoableEditsAndKeepBarlinesOnTheFirstStave)
{
    struct Case {
        const char* name;
        int cur;
        std::function<bool(EditTransaction&)> command;
        bool changes;
        std::vector<int> joins;
        std::vector<int> barlines;    // on each stave after packing
    };
    // Systems {1, 2}, {3}, {4, 5} on one page.
    const std::vector<Case> cases = {
        {"join below", 2, OnScore(JoinToStaveBelow), true, {1, 1, 0, 1, 0}, {2, 0, 0, 2, 0}},
        {"join below, joined already", 1, OnScore(JoinToStaveBelow), false, {1, 0, 0, 1, 0}, {2, 0, 2, 2, 0}},
        {"join the last stave", 5, OnScore(JoinToStaveBelow), false, {1, 0, 0, 1, 0}, {2, 0, 2, 2, 0}},
        {"separate", 1, OnScore(SeparateFromStaveBelow), true, {0, 0, 0, 1, 0}, {2, 2, 2, 2, 0}},
        {"toggle the join on", 3, OnScore(ToggleJoinToNext), true, {1, 0, 1, 1, 0}, {2, 0, 2, 0, 0}},
        {"toggle the join off", 4, OnScore(ToggleJoinToNext), true, {1, 0, 0, 0, 0}, {2, 0, 2, 2, 2}},
        {"brace", 1, [this](EditTransaction& e) { return BraceWithStaveBelow(score, session, e, true); }, true, {1, 0, 0, 1, 0},
         {2, 0, 2, 2, 0}},
        {"brace an unjoined stave", 2, [this](EditTransaction& e) { return BraceWithStaveBelow(score, session, e, true); }, false,
         {1, 0, 0, 1, 0}, {2, 0, 2, 2, 0}},
        {"no brace when none", 4, [this](EditTransaction& e) { return BraceWithStaveBelow(score, session, e, false); }, false,
         {1, 0, 0, 1, 0}, {2, 0, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        MakeScore({2, 1, 2});
        window_.SetModified(false);
        session.CurStave = std::uint16_t(c.cur);
        EXPECT_EQ(Run(c.command), c.changes);
        EXPECT_EQ(Joins(), c.joins);
        std::vector<int> barlines;
        for (int n = 1; n <= score.NStaves; ++n)
            barlines.push_back(Barlines(n));
        EXPECT_EQ(barlines, c.barlines);
        EXPECT_EQ(window_.Modified(), c.changes);
        EXPECT_EQ(UndoCount > 0, c.changes);
    }
}

TEST_F(StaveStructure, TogglingTheJoinOfTheLastStaveIsRefused)
{
    MakeScore({1, 1});
    session.CurStave = 2;
    EXPECT_FALSE(Run(OnScore(ToggleJoinToNext)));
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_NE(boxes_.texts()[0].find("You have selected an option to bind this stave to the next stave."),
              std::string::npos);
    EXPECT_NE(boxes_.texts()[0].find("there's no stave to bind to."), std::string::npos);
    EXPECT_EQ(UndoCount, 0);
}

TEST_F(StaveStructure, SeparatingKeepsTheBracketOnlyUnderABracketedStave)
{
    struct Case {
        const char* name;
        int cur;
        int aboveBracket;
        int bracketAfter;
    };
    // One system of three; the current stave bracketed.
    for (const Case& c : {Case{"first on the page", 1, 0, 1}, Case{"under a bracket", 2, 1, 1},
                          Case{"under no bracket", 2, 0, 0}}) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        MakeScore({3});
        score.Stave(c.cur).bracket = 1;
        score.Stave(c.cur).brace = 1;
        if (c.cur > 1)
            score.Stave(c.cur - 1).bracket = std::uint8_t(c.aboveBracket);
        session.CurStave = std::uint16_t(c.cur);
        EXPECT_TRUE(Run(OnScore(SeparateFromStaveBelow)));
        EXPECT_EQ(score.Stave(c.cur).bracket, c.bracketAfter);
        EXPECT_EQ(score.Stave(c.cur).brace, 0);
        EXPECT_EQ(score.Stave(c.cur).join, 0);
    }
}

// ---------------------------------------------------------------------------
// Sizes and attributes

TEST_F(StaveStructure, ResizingMovesNotesAccidentalsAndDigitsToTheNewGap)
{
    MakeScore({1});
    const int sy = score.Stave(1).sy;
    const int note = AddNote(1, 100, 3);
    TScoreObject& acc = Append(1, otAccidental, 90);
    acc.accidental.ap = -5;
    const int accidental = score.Stave(1).nobj;
    TScoreObject& digit = Append(1, otSymbolRow, 120);
    digit.sy = 190;
    digit.y = sy + 5;
    const int smallDigit = score.Stave(1).nobj;
    TScoreObject& other = Append(1, otSymbolRow, 140);
    other.sy = 12;
    other.y = sy + 5;
    const int normalDigit = score.Stave(1).nobj;

    score.Stave(1).size = 1;
    RescaleStaveObjectsY(score, 1, true);
    EXPECT_EQ(Val(score.Stave(1).objects[note].y), sy - 7);          // 5 x 3 / 2, toward zero
    EXPECT_EQ(score.Stave(1).objects[accidental].y, sy + 12);   // 5 x -5 / 2, toward zero
    EXPECT_EQ(Val(score.Stave(1).objects[smallDigit].y), sy + 10);
    EXPECT_EQ(Val(score.Stave(1).objects[normalDigit].y), sy + 5);

    score.Stave(1).size = 0;
    score.Stave(1).objects[normalDigit].y = sy + 8;
    RescaleStaveObjectsY(score, 1, false);
    EXPECT_EQ(Val(score.Stave(1).objects[note].y), sy - 12);
    EXPECT_EQ(score.Stave(1).objects[accidental].y, sy + 20);
    EXPECT_EQ(Val(score.Stave(1).objects[normalDigit].y), sy + 16);
}

TEST_F(StaveStructure, ABracketSpreadsDownTheGroupItOpens)
{
    MakeScore({4});
    score.Stave(1).brackdown = 1;
    score.Stave(1).bracket = 1;
    score.Stave(2).brackdown = 1;
    score.Stave(3).brackdown = 1;
    CopyBracketFlags(score, 1, 2);
    EXPECT_EQ(score.Stave(2).bracket, 1);
    EXPECT_EQ(score.Stave(3).bracket, 1);
    EXPECT_EQ(score.Stave(4).bracket, 1);

    // A stave without a bracket ends the group above it.
    score.Stave(4).bracket = 0;
    score.Stave(4).brackdown = 0;
    CopyBracketFlags(score, 4, 3);
    EXPECT_EQ(score.Stave(2).brackdown, 0);
    EXPECT_EQ(score.Stave(1).brackdown, 1);
}

TEST_F(StaveStructure, SoundGoesToLaterStavesOfTheSameName)
{
    MakeScore({2, 2});
    const char* names[] = {"Violin", "Cello", " violin ", "Viola"};
    for (int n = 1; n <= 4; ++n)
        score.Stave(n).sname.assign(names[n - 1]);
    score.Stave(1).midiU = 41;
    score.Stave(1).midiD = 42;
    score.Stave(1).xpose = -2;
    CopySoundToNamedStaves(score, score.Stave(1), 1);
    EXPECT_EQ(score.Stave(3).midiU, 41);
    EXPECT_EQ(score.Stave(3).midiD, 42);
    EXPECT_EQ(score.Stave(3).xpose, -2);
    EXPECT_EQ(score.Stave(2).midiU, 0);
    EXPECT_EQ(score.Stave(4).midiU, 0);
    EXPECT_TRUE(StaveHasObjectType(score, 1, otBarline));
    EXPECT_FALSE(StaveHasObjectType(score, 2, otBarline));
}

} // namespace
