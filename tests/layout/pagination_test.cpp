/*
 * Checks how the systems of a score are laid out on pages and how a system is cut at a cursor
 * position. The tests build a column of staves from short specs, run pagination, strong
 * repagination, stacking or a chop on it, and read pages, heights and extents back from the score.
 * A window and message boxes that record what they are told show the effects outside the score,
 * such as the page displayed, the warnings and the modified mark. Tests that loop over layout
 * cases start each case from a fresh score, since these calls move the staves in place.
 */
#include "layout/pagination.h"

#include "model/systems.h"
#include "layout/system_chop.h"
#include "layout/vertical_queries.h"
#include "model/edit_transaction.h"
#include "model/object_kinds.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/stave_moves.h"
#include "model/stem_points.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Empty staves reach from sy - 38 to sy + 25, so a stave that opens a page
// lands at sy 63 (its upper extent 25 below the top).
constexpr int PageLength = 1000;
constexpr int TopOfPage = 63;

// Logs the calls a layout change makes on its window. GotoStave runs the base class first and
// notes the stave afterwards, so the window still behaves as a normal one.
class RecordingWindow : public ScoreWindow {
public:
    RecordingWindow(const Score& score, EditSession& session) : ScoreWindow(session), score_(score), session_(session) {}
    void GotoStave(int stave, bool redraw) override
    {
        ScoreWindow::GotoStave(stave, redraw);
        gotoStaves.push_back(stave);
    }
    // The page shown and the page count, as the window is told of them.
    void PagesChanged() override { pagesShown.push_back({session_.CurrentPage(), score_.PageCount}); }
    std::vector<int> gotoStaves;
    // Both numbers are read from the session and the score at the moment of the call. A
    // notification sent before the new page count is stored would therefore show up here with the
    // old count.
    std::vector<std::pair<int, int>> pagesShown;

private:
    const Score& score_;
    const EditSession& session_;
};

// One stave of a score under construction.
struct StaveSpec {
    int sy;
    bool join = false;       // joined to the next stave
    // Stretches only the lower extent: sy 300 with depth 1000 reaches from 262 to 1325, which is
    // 1063 high and more than a page of 1000 can hold.
    int depth = 0;           // a line hanging this far below sy
    bool pagebreak = false;
};

class Pagination : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // Strong repagination gets no length argument and takes the page length from this image
        // height, so it has to agree with the length the other tests pass in.
        window_.SetPageImageSize(800, PageLength);
        session.CurStave = 1;
    }
    void TearDown() override
    {
        // Tests that open the undo ring do not close it themselves. Closing it here also covers a
        // test that an ASSERT ends early.
        UndoClose();
        ScoreTest::TearDown();
    }

    // The system chop as the one change of an edit.
    bool Chop(int stave, int x, int side)
    {
        EditTransaction edit(score, session, UndoScope::None());
        const bool done = ChopStaveAtCursor(score, edit, stave, x, side);
        // The edit commits when it goes out of scope. A refused chop has to be cancelled first, or
        // an untouched score would count as edited.
        if (!done)
            edit.Cancel();
        return done;
    }

    // Replaces the staves by one per spec; staves count from 1 and specs from 0. The extents are
    // written directly, so they must match what the stave really holds: sy 100 without a line
    // gives 62 to 125.
    void Build(const std::vector<StaveSpec>& specs)
    {
        MakeStaves(int(specs.size()));
        for (int n = 1; n <= score.NStaves; ++n) {
            const StaveSpec& spec = specs[std::size_t(n - 1)];
            TStave& s = score.Stave(n);
            s.sy = spec.sy;
            s.miny = spec.sy - 38;
            s.maxy = spec.sy + 25 + spec.depth;
            s.join = spec.join;
            s.pagebreak = spec.pagebreak;
            s.minx = 0;
            s.maxx = 700;
            // The line backs up the deeper extent with a real object. It starts at sy and falls by
            // depth + 25, so it ends exactly at maxy, and extents worked out again from the
            // objects would agree with the values set above.
            if (spec.depth > 0) {
                TScoreObject& line = Append(n, otLine, 300);
                line.y = spec.sy;
                line.line.rely = std::int16_t(spec.depth + 25);
                line.line.relx = 20;
            }
        }
    }

    std::vector<int> PagesOf()
    {
        std::vector<int> pages;
        for (int n = 1; n <= score.NStaves; ++n)
            pages.push_back(score.Stave(n).pagen);
        return pages;
    }
    std::vector<int> Ys()
    {
        std::vector<int> ys;
        for (int n = 1; n <= score.NStaves; ++n)
            ys.push_back(Val(score.Stave(n).sy));
        return ys;
    }

    RecordingMessageBoxes boxes_;
    // Built from the score and session of the base fixture, which exist before this member and
    // outlive it, so the references the window keeps stay valid.
    RecordingWindow window_{score, session};
};

// ---------------------------------------------------------------------------
// Pagination

TEST_F(Pagination, SystemEndingAtThePageLengthStillFits)
{
    struct Case {
        int lastY;
        int page;
        int y;
    };
    // The lower extent decides, not sy: 975 + 25 is exactly 1000 and still fits, while 976 + 25 is
    // 1001 and sends the system to page 2.
    for (const Case& c : {Case{975, 1, 975}, Case{976, 2, TopOfPage}}) {
        SCOPED_TRACE(c.lastY);
        FreshScore();
        session.CurStave = 1;
        Build({{100}, {400}, {700}, {c.lastY}});
        EXPECT_EQ(PaginateSystems(score, session, PageLength), c.page);
        EXPECT_EQ(PagesOf(), (std::vector<int>{1, 1, 1, c.page}));
        // Page 1 lay downwards on page 1 already: it is not restacked.
        EXPECT_EQ(Ys(), (std::vector<int>{100, 400, 700, c.y}));
        // The extents must travel with the stave. On page 2 the upper one ends at 63 - 38 = 25,
        // the margin kept at the top of a page.
        EXPECT_EQ(Val(score.Stave(4).miny), c.y - 38);
        EXPECT_EQ(score.PageCount, c.page);
    }
}

// All six staves would fit by height, since the last ends at 825, so only the flag on stave 4 can
// cause the second page. Staves 5 and 6 are joined and move as one: 700 becomes 63 and 800 becomes
// 163.
TEST_F(Pagination, PageBreakOfThePreviousSystemOpensANewPage)
{
    Build({{100, true}, {200}, {400}, {600, false, 0, true}, {700, true}, {800}});
    EXPECT_EQ(PaginateSystems(score, session, PageLength), 2);
    EXPECT_EQ(PagesOf(), (std::vector<int>{1, 1, 1, 1, 2, 2}));
    // The system keeps its inner distances on the new page.
    EXPECT_EQ(Ys(), (std::vector<int>{100, 200, 400, 600, TopOfPage, TopOfPage + 100}));
}

TEST_F(Pagination, SystemsTallerThanThePageAreWarnedAboutAndStillPlaced)
{
    struct Case {
        const char* name;
        std::vector<StaveSpec> staves;
        std::vector<std::string> warnings;
        std::vector<int> pages;
        std::vector<int> ys;
    };
    // A warning depends on the height of the system, not on where it lies. The low first system
    // ends at 990 + 25 = 1015 but is only 63 high, so it gives no warning and keeps its place. For
    // a later tall system the warning names the page being filled when it failed to fit, although
    // the system then lands on the next one: "on page 1" goes with page 2.
    const std::vector<Case> cases = {
        {"first system stays on page 1",
         {{100, false, 1000}, {1200}},
         {"Cannot fit system 1 on page 1"},
         {1, 2},
         {100, TopOfPage}},
        // Not over the system already on page 1: a page of its own.
        {"later system while on page 1",
         {{100}, {300, false, 1000}, {1400}},
         {"Cannot fit system 2 on page 1"},
         {1, 2, 3},
         {100, TopOfPage, TopOfPage}},
        {"later system on page 4",
         {{100, false, 0, true}, {300, false, 0, true}, {500, false, 0, true}, {700}, {900, false, 1000}},
         {"Cannot fit system 5 on page 4"},
         {1, 2, 3, 4, 4 + 1},
         {100, TopOfPage, TopOfPage, TopOfPage, TopOfPage}},
        // Never a page 1 left empty, even when stave 1 lies too low.
        {"first system lying low",
         {{990}, {1100}},
         {},
         {1, 2},
         {990, TopOfPage}},
        {"a tall system of two staves",
         {{100}, {300, true}, {380, false, 1000}},
         {"Cannot fit system 2 on page 1"},
         {1, 2, 2},
         {100, TopOfPage, TopOfPage + 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        boxes_.clear();
        session.CurStave = 1;
        Build(c.staves);
        // Pages never decrease down the score, so the page of the last stave is also the page
        // count that is returned.
        EXPECT_EQ(PaginateSystems(score, session, PageLength), c.pages.back());
        EXPECT_EQ(boxes_.texts(MessageKind::Warning), c.warnings);
        EXPECT_EQ(PagesOf(), c.pages);
        EXPECT_EQ(Ys(), c.ys);
    }
}

// Stave 6 ends at 975 and closes page 1; stave 7 opens page 2 at 63. The second run therefore
// meets positions that start again in the middle of the score, and must neither pull stave 7 back
// to page 1 nor shift anything.
TEST_F(Pagination, RepaginatingAPaginatedScoreChangesNothing)
{
    Build({{100, true}, {180}, {400}, {700, true}, {780}, {950}, {1200}, {1500}});
    const int pages = PaginateSystems(score, session, PageLength);
    ASSERT_EQ(pages, 2);
    const std::vector<int> ys = Ys();
    const std::vector<int> pagesOf = PagesOf();

    EXPECT_EQ(PaginateSystems(score, session, PageLength), pages);
    EXPECT_EQ(Ys(), ys);
    EXPECT_EQ(PagesOf(), pagesOf);
}

TEST_F(Pagination, StackingHangsEachPageBelowTheOneBefore)
{
    Build({{100, true}, {300}, {100}, {250}});
    Pages({1, 1, 2, 2});
    TScoreObject& note = Append(3, otNote, 200);
    note.y = 90;
    note.note.stemEnd = {205, 70};

    StackStavesOnOnePage(score);
    EXPECT_EQ(PagesOf(), (std::vector<int>{1, 1, 1, 1}));
    // Stave 2 ends at 325 and the next page's first stave is hung 10 below it, with its upper
    // extent at 335. That extent was 62, so the whole of page 2 moves by 273: 100 becomes 373 and
    // 250 becomes 523.
    EXPECT_EQ(Ys(), (std::vector<int>{100, 300, 373, 523}));
    EXPECT_EQ(Val(score.Stave(3).miny), 335);
    EXPECT_EQ(Val(score.Stave(3).objects[1].y), 363);
    // Stem points are absolute positions, so they need the same shift of 273 as the note: 70
    // becomes 343. Left behind, the stem would point back to the old page.
    EXPECT_EQ(Val(score.Stave(3).objects[1].note.stemEnd.y), 343);
}

TEST_F(Pagination, EndsByTellingTheWindowThePageShownAndThePageCount)
{
    Build({{100}, {600}, {1200}, {1400}});
    // Stave 3 is the first one pushed to page 2, so the page shown has to follow the current stave
    // instead of staying at 1.
    session.CurStave = 3;
    EXPECT_EQ(PaginateActive(score, session), 2);
    EXPECT_EQ(session.CurrentPage(), 2);
    // Exactly one notification, already carrying the new page and the new count. An earlier one
    // with old numbers would add a second pair.
    EXPECT_EQ(window_.pagesShown, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(window_.gotoStaves, (std::vector<int>{3}));
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(SystemCount(score), 4);
    EXPECT_EQ(score.SystemList[3].page, 2);
}

// Inside an edit, pagination and the system chop name their staves for
// undo and leave the modified mark to the edit's end.
TEST_F(Pagination, InsideAnEditTheCommitMarksTheScore)
{
    UndoOpen();
    Build({{100}, {600}, {1200}, {1400}});
    {
        // With no undo scope of its own the edit saves nothing at the start. The snapshot found
        // below must come from the pagination, while the modified mark waits for the closing
        // brace.
        EditTransaction edit(score, session, UndoScope::None());
        EXPECT_EQ(PaginateSystems(score, session, edit, PageLength), 2);
        EXPECT_TRUE(UndoAvailable());
        EXPECT_FALSE(window_.Modified());
    }
    EXPECT_TRUE(window_.Modified());
    EXPECT_EQ(PagesOf(), (std::vector<int>{1, 1, 2, 2}));

    window_.SetModified(false);
    // Empties the ring and, with the line before, clears the mark, so that what is found
    // afterwards can only come from the chop.
    UndoDiscard(UndoCount);
    {
        EditTransaction edit(score, session, UndoScope::None());
        EXPECT_TRUE(ChopStaveAtCursor(score, edit, 1, 650, 2));
        EXPECT_TRUE(UndoAvailable());
        EXPECT_FALSE(window_.Modified());
    }
    EXPECT_TRUE(window_.Modified());
}

// The plain call with a page length leaves no snapshot behind, whereas PaginateActive saves one. A
// caller that uses the plain call has to provide for undo itself.
TEST_F(Pagination, UndoTakesTheWholeScoreBack)
{
    UndoOpen();
    Build({{100}, {600}, {1200}, {1400}});
    const std::vector<int> ys = Ys();

    PaginateSystems(score, session, PageLength);
    EXPECT_FALSE(UndoAvailable());
    ASSERT_EQ(PagesOf(), (std::vector<int>{1, 1, 2, 2}));

    // Back on one page, then paginated again with its snapshot.
    score.Stave(3).pagen = score.Stave(4).pagen = 1;
    // Puts the pushed staves back by hand to the positions they were built with, so that the
    // snapshot taken next holds the same heights as the list read at the start.
    score.Stave(3).sy = 1200;
    score.Stave(4).sy = 1400;
    PaginateActive(score, session);
    ASSERT_TRUE(UndoAvailable());
    Undo(score, session);
    EXPECT_EQ(Ys(), ys);
    EXPECT_EQ(PagesOf(), (std::vector<int>{1, 1, 1, 1}));
}

// ---------------------------------------------------------------------------
// Strong repagination

class StrongRepagination : public Pagination {
protected:
    // Strong repagination as the one change of an edit.
    std::int32_t Strong(std::int32_t gap)
    {
        EditTransaction edit(score, session, UndoScope::None());
        const std::int32_t pages = StrongRepaginate(score, edit, gap);
        // Zero pages means the question for the gap was cancelled, and a score of one stave is not
        // touched. In both cases there is no change to commit, and without Cancel the score would
        // be marked as modified.
        if (pages == 0 || score.NStaves <= 1)
            edit.Cancel();
        return pages;
    }
};

// The limit differs by one from ordinary pagination, where a system that ends exactly at the page
// length still fits. Here it must end above it.
TEST_F(StrongRepagination, ExactFitAlreadyCountsAsTooLong)
{
    // Stave 1 ends at 125; stave 2 is 63 high: with a gap of 30 it would end
    // at exactly 218.
    for (int length : {218, 219}) {
        SCOPED_TRACE(length);
        FreshScore();
        boxes_.clear();
        session.CurStave = 1;
        window_.SetPageImageSize(800, length);
        Build({{100}, {500}});
        const int expected = length == 218 ? 2 : 1;
        EXPECT_EQ(Strong(30), expected);
        EXPECT_EQ(PagesOf(), (std::vector<int>{1, expected}));
        // On page 1 the second stave starts at 125 + 30 = 155; at the top of page 2 it starts at
        // the margin of 25.
        EXPECT_EQ(Val(score.Stave(2).miny), expected == 1 ? 155 : 25);
        EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Page count is now " + std::to_string(expected)}));
        EXPECT_EQ(score.PageCount, expected);
        ASSERT_FALSE(window_.pagesShown.empty());
        EXPECT_EQ(window_.pagesShown.back().second, expected);
    }
}

// "Page break after" opens a new page after the flagged system, in
// pagination and in strong repagination alike: the flagged system stays on
// its page, and a flag on the last system changes nothing.
TEST_F(StrongRepagination, APageBreakOpensTheNextPageInBoth)
{
    // The same staves go through both kinds of pagination and must get the same pages. Heights are
    // compared for the strong kind only, since it also closes up the gaps between systems on page
    // 1.
    struct Case {
        const char* what;
        std::vector<StaveSpec> staves;
        std::vector<int> pages;
        std::vector<int> strongYs;   // fixed gaps of 30 from the first system
    };
    const Case cases[] = {
        {"after the third system", {{100}, {300}, {500, false, 0, true}, {700}}, {1, 1, 1, 2},
         // 125 + 30 + 38; 218 + 30 + 38; the top of page 2.
         {100, 193, 286, TopOfPage}},
        {"after a system of two staves", {{100}, {300, true}, {380, false, 0, true}, {700}}, {1, 1, 1, 2},
         {100, 193, 273, TopOfPage}},
        {"after the last system", {{100}, {300}, {500, false, 0, true}}, {1, 1, 1}, {100, 193, 286}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        session.CurStave = 1;
        Build(c.staves);
        PaginateSystems(score, session, PageLength);
        EXPECT_EQ(PagesOf(), c.pages);

        // The first run has moved the staves, so the strong run needs them built afresh to start
        // from the same heights.
        FreshScore();
        session.CurStave = 1;
        Build(c.staves);
        EXPECT_EQ(Strong(30), c.pages.back());
        EXPECT_EQ(PagesOf(), c.pages);
        EXPECT_EQ(Ys(), c.strongYs);
    }
}

// Here the warning names the page the system ends up on, unlike ordinary pagination, which names
// the one it did not fit on. Placed at 25 and 1063 high, the system reaches 1088 on a page of
// 1000.
TEST_F(StrongRepagination, SystemsHangingOffThePageAreReported)
{
    struct Case {
        std::vector<StaveSpec> staves;
        std::uint8_t terminology;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {{{100}, {300, false, 1000}}, 0,
         "System of Stave 2 is too large to fit on page 2.\n\nThe system hangs off the bottom."},
        {{{100}, {300, false, 1000}}, 1,
         "System of Staff 2 is too large to fit on page 2.\n\nThe system hangs off the bottom."},
        {{{100}, {300, true}, {380, false, 1000}}, 0,
         "System of staves 2-3 is too large to fit on page 2.\n\nThe system hangs off the bottom."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        FreshScore();
        boxes_.clear();
        session.CurStave = 1;
        // This option chooses between "Stave" and "Staff" in the message, so it is set again for
        // each case.
        session.Window().ownOptions.Terminology = c.terminology;
        Build(c.staves);
        EXPECT_EQ(Strong(30), 2);
        EXPECT_EQ(boxes_.texts(MessageKind::Warning), (std::vector<std::string>{c.warning}));
        EXPECT_EQ(Val(score.Stave(2).pagen), 2);
        EXPECT_EQ(Val(score.Stave(2).miny), 25);
    }
}

TEST_F(StrongRepagination, AsksForTheGap)
{
    Build({{100}, {300}});

    boxes_.Answer(mrCancel);
    // A gap of 0 means that the user is asked. Cancel comes back as 0 pages and leaves heights and
    // modified mark alone.
    EXPECT_EQ(Strong(0), 0);
    EXPECT_EQ(Ys(), (std::vector<int>{100, 300}));
    EXPECT_FALSE(window_.Modified());

    boxes_.clear();
    boxes_.AnswerText("50");
    Strong(0);
    EXPECT_EQ(Val(score.Stave(2).miny), 125 + 50);
    ASSERT_FALSE(boxes_.messages().empty());
    const RecordedMessage& query = boxes_.messages().front();
    EXPECT_EQ(query.kind, MessageKind::Input);
    EXPECT_EQ(query.caption, "Strong Repaginate");
    EXPECT_EQ(query.text, "Please confirm gap between systems:");
    EXPECT_EQ(query.detail, "30");
    EXPECT_TRUE(window_.Modified());

    boxes_.clear();
    boxes_.AnswerText("wide");
    // A negative gap asks as well. Text that is not a number is reported and replaced by the
    // default of 30, so the stave moves from 175 to 155 and the command still runs.
    Strong(-1);
    EXPECT_EQ(Val(score.Stave(2).miny), 125 + 30);
    EXPECT_EQ(boxes_.texts(MessageKind::Error), (std::vector<std::string>{"Error in input. '30' assumed."}));
}

TEST_F(StrongRepagination, OneStaveScoreIsLeftAlone)
{
    Build({{500}});
    Pages({3});
    // The single stave is dealt with before the question for the gap, so no box appears even
    // though the gap is 0. Its page stays 3 although the result is 1.
    EXPECT_EQ(Strong(0), 1);
    EXPECT_TRUE(boxes_.messages().empty());
    EXPECT_EQ(Val(score.Stave(1).pagen), 3);
}

// ---------------------------------------------------------------------------
// Cutting a system at the insertion point

TEST_F(Pagination, ChopRefusesToCutThroughMusic)
{
    struct Case {
        int side;
        int cutX;
        TObjectType type;
        int objectX;
        bool ok;
    };
    // The limits are not symmetrical. A left cut at 100 refuses a note at 100, while a right cut
    // at 400 accepts a bar line at 400. Texts and lines do not count as music and never block the
    // cut here.
    const Case cases[] = {
        {1, 100, otNote, 100, false},     // left: music must lie right of x
        {1, 99, otNote, 100, true},
        {1, 100, otClef, 100, false},
        {2, 400, otBarline, 400, true},   // right: up to and including x
        {2, 399, otBarline, 400, false},
        {2, 399, otAccidental, 400, false},
        {2, 100, otFulltext, 400, true},  // free objects may lie beyond
        {1, 500, otLine, 400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.cutX << " " << ObjectKind(c.type).name);
        FreshScore();
        boxes_.clear();
        Build({{100}, {200, true}, {300}, {400}});
        // The object lies on stave 3 but the cut is asked for on stave 2, so the check must cover
        // the whole system and the error must name the stave where the obstacle is.
        Append(3, c.type, c.objectX);
        const bool ok = Chop(2, c.cutX, c.side);
        EXPECT_EQ(ok, c.ok);
        for (int n = 1; n <= 4; ++n) {
            const bool inSystem = n == 2 || n == 3;
            // After a refusal stave 2 must keep its ends too, although nothing on it was in the
            // way: all staves are checked before one of them is changed. Staves 1 and 4 belong to
            // other systems and never change.
            const int minx = ok && inSystem && c.side == 1 ? c.cutX : 0;
            const int maxx = ok && inSystem && c.side == 2 ? c.cutX : 700;
            EXPECT_EQ(Val(score.Stave(n).minx), minx) << n;
            EXPECT_EQ(Val(score.Stave(n).maxx), maxx) << n;
        }
        if (ok)
            EXPECT_TRUE(boxes_.messages().empty());
        else
            EXPECT_EQ(boxes_.texts(MessageKind::Error),
                      (std::vector<std::string>{"Objects beyond current cursor position on stave 3.\nCannot chop here"}));
    }
}

TEST_F(Pagination, ChopSavesUndoOnlyWhenItCuts)
{
    UndoOpen();
    Build({{100}, {200, true}, {300}});
    Append(2, otNote, 300);
    // The note at 300 is not to the right of 300, so the cut is refused and must leave no
    // snapshot. A cut at 280 clears it.
    EXPECT_FALSE(Chop(3, 300, 1));
    EXPECT_FALSE(UndoAvailable());
    EXPECT_TRUE(Chop(3, 280, 1));
    EXPECT_TRUE(window_.Modified());
    EXPECT_TRUE(Chop(1, 650, 2));

    Undo(score, session);   // the one-stave system
    EXPECT_EQ(Val(score.Stave(1).maxx), 700);
    EXPECT_EQ(Val(score.Stave(2).minx), 280);
    Undo(score, session);   // both staves of the second system, in one step
    EXPECT_EQ(Val(score.Stave(2).minx), 0);
    EXPECT_EQ(Val(score.Stave(3).minx), 0);
    EXPECT_FALSE(UndoAvailable());
}

// ---------------------------------------------------------------------------
// Moves and queries

TEST_F(Pagination, MovingAStaveMovesItsObjectsAndCachedPoints)
{
    Build({{100}});
    TScoreObject& note = Append(1, otNote, 50);
    note.y = 96;
    note.note.stemStart = {52, 96};
    note.note.stemEnd = {52, 70};
    note.note.fby = 0;   // not computed: stays 0
    TScoreObject& rest = Append(1, otNote, 80);
    rest.y = 100;
    rest.note.rest = 1;
    rest.note.stemEnd = {80, 70};   // a rest's points are not points
    Append(1, otTempo, 90).y = 60;

    const TStave before = score.Stave(1);
    MoveStaveBy(score, 1, 0);
    // A move by 0 must leave every byte of the stave as it was.
    EXPECT_EQ(std::memcmp(&before, &score.Stave(1), sizeof(TStave)), 0);

    MoveStaveBy(score, 1, 40);
    const TStave& s = score.Stave(1);
    EXPECT_EQ(Val(s.sy), 140);
    EXPECT_EQ(Val(s.miny), before.miny + 40);
    EXPECT_EQ(Val(s.maxy), before.maxy + 40);
    EXPECT_EQ(Val(s.objects[1].y), 136);
    EXPECT_EQ(Val(s.objects[1].note.stemStart.y), 136);
    EXPECT_EQ(Val(s.objects[1].note.stemEnd.y), 110);
    EXPECT_EQ(Val(s.objects[1].note.fby), 0);
    EXPECT_EQ(Val(s.objects[2].y), 140);
    EXPECT_EQ(s.objects[2].note.stemEnd.y, 70);
    EXPECT_EQ(Val(s.objects[3].y), 100);

    // With false only the stave and its objects move. The extents stay 40 too low until something
    // sets them again.
    MoveStaveRecordBy(score.Stave(1), -40, false);
    EXPECT_EQ(Val(score.Stave(1).sy), 100);
    EXPECT_EQ(Val(score.Stave(1).miny), before.miny + 40);
    SetStaveY(score, 1, 200);
    EXPECT_EQ(Val(score.Stave(1).sy), 200);
    // Setting a height moves the objects by the difference: the tempo mark went from 60 to 100,
    // back to 60 with the record move, and then by 200 - 100 to 160.
    EXPECT_EQ(Val(score.Stave(1).objects[3].y), 160);
}

TEST_F(Pagination, SystemQueriesCountAlongTheJoinFlags)
{
    Build({{100, true}, {200}, {300}, {400, true}, {500, true}, {600}});
    struct Case {
        int arg;
        int first;
        int number;
    };
    // The argument serves once as a system number and once as a stave number. The systems start at
    // staves 1, 3 and 4; a system past the last gives 7, one more than the number of staves, so it
    // can end a loop over staves.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 3, 1}, Case{3, 4, 2}, Case{4, 7, 3}, Case{9, 7, 3}}) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(SystemFirstStave(score, c.arg), c.first);
        EXPECT_EQ(SystemNumberOfStave(score, c.arg), c.number);
    }
    // Stave numbers outside the score are drawn to the nearest system: 0 counts as the first, and
    // 9 above as the last.
    EXPECT_EQ(SystemNumberOfStave(score, 0), 1);
    EXPECT_EQ(SystemNumberOfStave(score, 6), 3);
}

TEST_F(Pagination, FarStemPointsAreDropped)
{
    Build({{100}});
    // fby 40 from its note and 20 from the stave: far.
    TScoreObject& far = Append(1, otNote, 100);
    far.y = 80;
    far.note.p = 5;   // where the extents put it again
    far.note.fbx = 130;
    far.note.fby = 120;
    far.note.stemEnd = {100, 84};   // near its note
    TScoreObject& unset = Append(1, otNote, 150);
    unset.note.fbx = 160;
    unset.note.fby = 0;
    TScoreObject& rest = Append(1, otNote, 200);
    rest.y = 100;
    rest.note.rest = 1;
    rest.note.fby = 300;

    // The arguments are the heights of stave, note and point. A point is far only when it is away
    // from both, and a height of 0 stands for no point at all.
    EXPECT_TRUE(IsFarPoint(100, 80, 120));
    EXPECT_FALSE(IsFarPoint(100, 80, 0));
    EXPECT_FALSE(IsFarPoint(100, 80, 115));   // near the stave
    EXPECT_FALSE(IsFarPoint(100, 150, 120));  // near the note

    // Counts the points dropped. Only the far one is cleared, both of its coordinates together;
    // the stem end of the same note lies 4 from it and stays.
    EXPECT_EQ(ClearFarStemPoints(score, 1), 1);
    EXPECT_EQ(Val(score.Stave(1).objects[1].note.fbx), 0);
    EXPECT_EQ(Val(score.Stave(1).objects[1].note.fby), 0);
    EXPECT_EQ(Val(score.Stave(1).objects[1].note.stemEnd.y), 84);
    // An x without a y is not a far point, so it is left as it is. The rest is skipped even with a
    // point 200 away.
    EXPECT_EQ(score.Stave(1).objects[2].note.fbx, 160);
    EXPECT_EQ(Val(score.Stave(1).objects[3].note.fby), 300);
}

} // namespace
