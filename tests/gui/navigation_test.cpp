/*
 * Checks how a score window moves over its pages and keeps its view, caret, rulers and pointer in
 * step. The first tests call plain arithmetic and drawing functions with fixed numbers; the rest
 * open a score through the fixture, drive it by commands, key, mouse and wheel events or direct
 * calls, and compare the session's page and stave, the image offset or whole screen images. Later
 * steps in a test often start from the state that earlier ones left, so their order matters. Some
 * tests swap process-wide hooks such as the message boxes, symbol chooser, text metrics or grabbed
 * part, and put them back before they end.
 */
#include "gui/score_frame_fixture.h"

#include "gui/edit_recorder.h"
#include "gui/page_pointer.h"

#include "widgets/qt_message_boxes.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/program_settings.h"
#include "render/gui/text_metrics.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/navigation.h"
#include "window/gui/pointer_focus.h"
#include "window/gui/rulers.h"
#include "window/pointer_hits.h"

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

namespace {

using NavigationTest = ScoreFrameTest;

TEST(NavigationArithmetic, TheImageKeepsItsMarginsWhenItMoves)
{
    struct Case {
        int position, delta, size, client, expected;
    };
    // The last argument of the call is the margin, 10. For an 800 wide image in a 500 wide client
    // the position may run from 500 - 10 - 800 = -310 up to 10, so -300 - 30 = -330 comes back as
    // -310. For a 300 wide image the range turns round, from 10 to 500 - 10 - 300 = 190, so 180 +
    // 30 = 210 comes back as 190.
    const Case cases[] = {
        {10, 30, 800, 500, 10},      // at the left margin already: no further
        {-100, 30, 800, 500, -70},   // a free move
        {-20, 40, 800, 500, 10},     // the left edge stops at the margin
        {-300, -30, 800, 500, -310}, // the right edge stops at the client's width - 10
        {-310, -30, 800, 500, -310},
        {0, 5, 800, 500, 5},
        // An image that fits moves between the margins and stops at either.
        {100, 30, 300, 500, 130},
        {180, 30, 300, 500, 190},
        {20, -30, 300, 500, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampedImagePosition(c.position, c.delta, c.size, c.client, 10), c.expected)
            << c.position << " " << c.delta;
}

TEST(NavigationArithmetic, ThePageNumberPromptCorrectsMissingPages)
{
    struct Case {
        int typed, expected;
        bool corrected;
    };
    // The score is taken to have 3 pages: anything below 1 becomes 1, anything above 3 becomes 3,
    // and a page that exists is returned as typed with no correction reported.
    const Case cases[] = {{0, 1, true}, {-4, 1, true}, {2, 2, false}, {3, 3, false}, {99, 3, true}};
    for (const Case& c : cases) {
        // Starts as false in each round, so a true result can only have been set by the call.
        bool corrected = false;
        EXPECT_EQ(CorrectedPageNumber(c.typed, 3, corrected), c.expected) << c.typed;
        EXPECT_EQ(corrected, c.corrected) << c.typed;
    }
    EXPECT_EQ(MissingPageText(0, 1), "Page  0 does not exist. Moving to page 1.");
}

TEST(Rulers, ScalesFollowTheStaveSizeAndTheUnits)
{
    EXPECT_DOUBLE_EQ(RulerPixelsPerUnit(0.25, true), 128.0);
    // The same scale per centimetre: 128 / 2.54 = 50.39.
    EXPECT_NEAR(RulerPixelsPerUnit(0.25, false), 50.39, 0.01);
    // A tick every 12.8 pixels in inches, about 5.04 in centimetres.
    EXPECT_EQ(RulerTickOffset(1, 128.0), 13);
    // Ticks stand a tenth of a unit apart and are rounded to whole pixels one by one, not added up
    // from rounded steps: tick 1 is 12.8, so 13, yet tick 10 is exactly 128. In centimetres tick 3
    // is 3 * 5.039 = 15.1, so 15.
    EXPECT_EQ(RulerTickOffset(10, 128.0), 128);
    EXPECT_EQ(RulerTickOffset(3, RulerPixelsPerUnit(0.25, false)), 15);
    // Whole units (0 and 10) get the longest tick, the half unit (5) a middle one, and the tenths
    // between them the shortest.
    const int lengths[] = {20, 10, 10, 10, 10, 15, 10, 10, 10, 10, 20};
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(RulerTickLength(i), lengths[i]) << i;

    QImage top(300, RulerDepth, QImage::Format_RGB32);
    // Ticks grow upwards from the bottom row. The 15 pixel tick therefore fills rows RulerDepth -
    // 15 to RulerDepth - 1, and the row above it must still be white. Column 70 lies between tick
    // 5 at 64 and tick 6 at 77.
    DrawRulerScale(top, true, 128.0);
    // Tick 5 (15 pixels long) at 64; nothing between ticks.
    EXPECT_NE(top.pixel(64, RulerDepth - 1), QColor(Qt::white).rgb());
    EXPECT_NE(top.pixel(64, RulerDepth - 15), QColor(Qt::white).rgb());
    EXPECT_EQ(top.pixel(64, RulerDepth - 16), QColor(Qt::white).rgb());
    EXPECT_EQ(top.pixel(70, RulerDepth - 1), QColor(Qt::white).rgb());
}

TEST_F(NavigationTest, PagesAreReachedByCommandsAndTheCurrentStaveFollows)
{
    OpenScore(12);
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // Three pages are needed so that page 2 is neither the first nor the last, and both directions
    // are enabled there.
    ASSERT_GE(score.PageCount, 3);
    const int last = score.PageCount;
    EXPECT_EQ(window_->Session().CurrentPage(), 1);
    EXPECT_FALSE(Enabled("acPrevPage"));
    EXPECT_TRUE(Enabled("acNextpage"));
    EXPECT_FALSE(Enabled("acTop"));
    EXPECT_TRUE(Enabled("acEnd"));

    ASSERT_TRUE(Commands().Run("acNextpage"));
    EXPECT_EQ(window_->Session().CurrentPage(), 2);
    // Turning the page also moves the current stave, to the first one on the new page; the page
    // top and bottom commands then move it within that page.
    EXPECT_EQ(session.CurStave, firststaveonpage(score, 2));
    EXPECT_TRUE(Enabled("acPrevPage"));
    EXPECT_TRUE(Enabled("acTop"));

    ASSERT_TRUE(Commands().Run("acPageBottom"));
    EXPECT_EQ(session.CurStave, laststaveonpage(score, 2));
    ASSERT_TRUE(Commands().Run("acPageTop"));
    EXPECT_EQ(session.CurStave, firststaveonpage(score, 2));
    EXPECT_EQ(window_->Settings().ScrollSpeed, 10);

    // Pages outside the score are ignored.
    window_->GotoPage(0, true);
    window_->GotoPage(last + 1, true);
    EXPECT_EQ(window_->Session().CurrentPage(), 2);

    ASSERT_TRUE(Commands().Run("acEnd"));
    EXPECT_EQ(session.CurStave, score.NStaves);
    EXPECT_EQ(window_->Session().CurrentPage(), last);
    // Going to the end also resets the insertion point to where typing starts on that stave, not
    // to the stave's left edge.
    EXPECT_EQ(session.InsertX, TypingStartX(score, score.NStaves));
    EXPECT_GT(session.InsertX, score.Stave(score.NStaves).minx + 20);   // after the clef and signatures
    EXPECT_FALSE(Enabled("acNextpage"));
    EXPECT_FALSE(Enabled("acEnd"));
    // Next page on the last page does nothing, even when asked directly.
    acNextpageExecute(window_->Context());
    EXPECT_EQ(window_->Session().CurrentPage(), last);

    ASSERT_TRUE(Commands().Run("acTop"));
    EXPECT_EQ(session.CurStave, 1);
    EXPECT_EQ(window_->Session().CurrentPage(), 1);
    EXPECT_EQ(session.InsertX, TypingStartX(score, 1));
    // The same at the other end: the handler is called directly on page 1, where the action is
    // disabled, and must stay there by itself.
    acPrevPageExecute(window_->Context());
    EXPECT_EQ(window_->Session().CurrentPage(), 1);

    // Repaginating keeps the pages and can be undone: a record of every
    // stave and the range record.
    const int undos = UndoCount;
    {
        // The recorder lives only for this block, so it sees the repaints of this one command.
        EditRecorder edits(*window_);
        ASSERT_TRUE(Commands().Run("Repaginateitem"));
        // One repaint of the whole page is expected, not one for each stave.
        EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Page()}));
        EXPECT_TRUE(window_->Modified());
    }
    EXPECT_EQ(score.PageCount, last);
    // The undo count grows by one record per stave plus one for the range; a score of 12 staves
    // would add 13.
    EXPECT_EQ(UndoCount, undos + score.NStaves + 1);

    // Outside music mode the page actions are not offered.
    window_->SetMode(emLine);
    EXPECT_FALSE(Enabled("acNextpage"));
    window_->SetMode(emMusic);
    EXPECT_TRUE(Enabled("acNextpage"));
}

// Each score window keeps the page it shows: another window opening on
// its own first page leaves it where it was, and its page commands go on
// from its own page.
TEST_F(NavigationTest, EachWindowKeepsItsOwnPage)
{
    OpenScore(12);
    ASSERT_GE(window_->EditedScore().PageCount, 3);
    ASSERT_TRUE(Commands().Run("acNextpage"));
    // The first window is moved off page 1 beforehand, so that a page number shared between the
    // windows would show up when the second one opens on page 1.
    ASSERT_EQ(window_->Session().CurrentPage(), 2);

    // Loading goes on after the call returns, so the loop below lets events run in steps of 10 ms,
    // for 3 seconds at most. The QPointer turns null if the window is destroyed meanwhile, which
    // ends the wait and fails the assertion.
    QPointer<TMDIChild> other = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
    for (int waited = 0; waited < 3000 && other && !other->Loaded(); waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(other && other->LoadSucceeded());
    EXPECT_EQ(other->Session().CurrentPage(), 1);
    EXPECT_EQ(window_->Session().CurrentPage(), 2);

    // Moves from 2 to 3. Had the command taken the other window's page 1 as its start, it would
    // end on 2.
    ASSERT_TRUE(Commands().Run("acNextpage"));
    EXPECT_EQ(window_->Session().CurrentPage(), 3);
    EXPECT_EQ(window_->Session().CurStave, firststaveonpage(window_->EditedScore(), 3));
    EXPECT_EQ(other->Session().CurrentPage(), 1);
    // QPointer watches the window without owning it, so the test deletes it.
    delete other.data();
}

TEST_F(NavigationTest, ThePageNumberPromptWarnsAndMovesToAPageThatExists)
{
    OpenScore(12);
    Score& score = window_->EditedScore();
    const int last = score.PageCount;
    struct Case {
        const char* typed;
        int page;
        bool warned;
    };
    const Case cases[] = {{"2", 2, false}, {"0", 1, true}, {"99", last, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops the texts of the round before, so the warning count below belongs to this case
        // alone.
        boxes_.clear();
        // The answer is queued before the command runs, because the prompt is answered while the
        // call is still in progress.
        boxes_.Answer(mrOK).AnswerText(c.typed);
        Pagenumber1Click(window_->Context());
        EXPECT_EQ(window_->Session().CurrentPage(), c.page);
        const std::vector<std::string> warnings = boxes_.texts(MessageKind::Warning);
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned && !warnings.empty()) {
            // The warning must name both the number typed and the page moved to, so the expected
            // text is built from the same two numbers.
            EXPECT_EQ(warnings[0], MissingPageText(std::atoi(c.typed), c.page));
        }
    }
    // Cancelled: nothing moves.
    boxes_.clear();
    // The last case, 99, left the window on the last page, so a cancelled prompt must leave it
    // there.
    boxes_.Answer(mrCancel);
    Pagenumber1Click(window_->Context());
    EXPECT_EQ(window_->Session().CurrentPage(), last);
    // Experienced users are moved without a word.
    settings_.UserLevel = 3;
    boxes_.clear();
    boxes_.Answer(mrOK).AnswerText("0");
    Pagenumber1Click(window_->Context());
    // The correction still takes place at this level: 0 leads from the last page to page 1, only
    // without the warning.
    EXPECT_EQ(window_->Session().CurrentPage(), 1);
    EXPECT_TRUE(boxes_.texts(MessageKind::Warning).empty());
}

TEST_F(NavigationTest, TheCaretMovesWithTheCurrentStaveAndLeavesNoTrace)
{
    OpenScore();
    EditSession& session = window_->Session();
    ASSERT_TRUE(window_->PageImage().CaretShown);
    const QImage withCaret = window_->Pointer()->ShownImage();
    // The marker is already on, so drawing it again must change nothing. A marker that simply
    // inverted its pixels would vanish here.
    window_->DrawInsertMarker(true);
    EXPECT_EQ(window_->Pointer()->ShownImage(), withCaret);
    window_->DrawInsertMarker(false);
    // The page without any caret; the later comparisons use it to find pixels left behind.
    const QImage bare = window_->Pointer()->ShownImage();
    EXPECT_NE(bare, withCaret);
    window_->DrawInsertMarker(true);
    EXPECT_EQ(window_->Pointer()->ShownImage(), withCaret);

    window_->SetCurrentStave(2);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_TRUE(window_->PageImage().CaretShown);
    EXPECT_TRUE(Enabled("acTop"));
    // One caret, on stave 2: taking it off leaves the bare page.
    window_->DrawInsertMarker(false);
    EXPECT_EQ(window_->Pointer()->ShownImage(), bare);
    window_->DrawInsertMarker(true);
    // Moves the caret 30 to the right and 30 back, then returns to stave 1. The picture must then
    // equal the very first one pixel for pixel, so none of these moves may leave a mark.
    window_->Pointer()->SetInsertX(session.InsertX + 30);
    window_->Pointer()->SetInsertX(session.InsertX - 30);
    window_->SetCurrentStave(1);
    EXPECT_FALSE(Enabled("acTop"));
    EXPECT_EQ(window_->Pointer()->ShownImage(), withCaret);

    // In preview only the number changes.
    session.EditMode = emPreview;
    window_->SetCurrentStave(2);
    EXPECT_EQ(session.CurStave, 2);
    // The picture still shows the caret at stave 1 although the current stave is now 2.
    EXPECT_EQ(window_->Pointer()->ShownImage(), withCaret);
    // Written straight into the session rather than through SetCurrentStave, so the stave number
    // agrees again with the caret that was left drawn on stave 1.
    session.EditMode = emMusic;
    session.CurStave = 1;
}

// The caret shows once, and not at all in header or footer editing, in
// print mode or without a current stave.
TEST_F(NavigationTest, TheCaretShowsOnceAndOnlyWhereItCan)
{
    OpenScore();
    EditSession& session = window_->Session();
    window_->ShowStaveCursor(false);
    ASSERT_FALSE(window_->PageImage().CaretShown);
    const QImage bare = window_->Pointer()->ShownImage();
    // In either mode the request to show the caret is refused, and the shown flag stays false
    // rather than claiming a caret that was not drawn.
    for (std::uint8_t mode : {std::uint8_t(emHeader), std::uint8_t(emFooter)}) {
        session.EditMode = mode;
        window_->ShowStaveCursor(true);
        EXPECT_FALSE(window_->PageImage().CaretShown);
    }
    session.EditMode = emMusic;
    {
        // Print mode lasts as long as this object, so the block ends it before the next check.
        const TPageImage::PrintingPage printing(window_->PageImage());
        window_->ShowStaveCursor(true);
        EXPECT_FALSE(window_->PageImage().CaretShown);
    }
    // Staves count from 1; 0 stands for no current stave.
    session.CurStave = 0;
    window_->ShowStaveCursor(true);
    EXPECT_FALSE(window_->PageImage().CaretShown);
    // Compares the picture after all the refusals, to prove that none of them drew anything while
    // leaving the flag false.
    EXPECT_EQ(window_->Pointer()->ShownImage(), bare);

    session.CurStave = 1;
    window_->ShowStaveCursor(true);
    EXPECT_TRUE(window_->PageImage().CaretShown);
    const QImage shown = window_->Pointer()->ShownImage();
    EXPECT_NE(shown, bare);
    window_->ShowStaveCursor(true);   // already shown: nothing
    EXPECT_EQ(window_->Pointer()->ShownImage(), shown);
    window_->ShowStaveCursor(false);
    EXPECT_EQ(window_->Pointer()->ShownImage(), bare);
}

TEST_F(NavigationTest, MovingTheCaretLeavesOneCaretAndNoSpecks)
{
    OpenScore(4);
    ASSERT_TRUE(window_->PageImage().CaretShown);
    // The order mixes jumps between pages, moves along a stave and moves between staves, so each
    // key starts from the place the one before it reached.
    for (Qt::Key key : {Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_End,
                        Qt::Key_PageUp, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Tab, Qt::Key_Down,
                        Qt::Key_Up}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(window_.data(), key);
        ASSERT_TRUE(window_->PageImage().CaretShown);
        // With the caret taken off, the page is the page drawn afresh.
        window_->DrawInsertMarker(false);
        // A deep copy is needed, because drawall below paints into the same bitmap.
        const QImage bare = window_->PageImage().PageBitmap().copy();
        window_->PageImage().drawall(window_->Session().CurrentPage());
        // Taken off once more so that the comparison holds whether or not the redraw put the caret
        // back.
        window_->DrawInsertMarker(false);
        EXPECT_EQ(bare, window_->PageImage().PageBitmap());
        // Restores the shown caret that the next key starts from.
        window_->DrawInsertMarker(true);
    }
}

// The parameter says whether the view has scroll bars. The same expectations must hold when the
// image itself is moved and when the bars move the content.
class ScrollTest : public ScoreFrameTest, public testing::WithParamInterface<bool> {};

TEST_P(ScrollTest, APointIsScrolledIntoViewWithinTheMargins)
{
    // Set before the score opens, so that the window is built with this choice.
    settings_.ScrollBarsOn = GetParam();
    OpenScore(2, QSize(500, 420));
    QWidget* viewport = window_->Pointer()->ScrollBox()->viewport();
    // The page must be taller than the view, otherwise there would be nothing to scroll.
    ASSERT_LT(viewport->height(), window_->PageImage().PageBitmap().height());
    // Close to the bottom right corner, so the view has to move both down and across; the second
    // target near the top left then makes it move back.
    const Point target{window_->PageImage().PageBitmap().width() - 30, window_->PageImage().PageBitmap().height() - 40};
    window_->Pointer()->ScrollToPoint(target);
    QPoint at = window_->Pointer()->PageToViewport(target);
    EXPECT_LE(at.y(), viewport->height() - ViewMarginY);
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.x(), viewport->width() - ViewMarginX);

    const Point top{30, 30};
    window_->Pointer()->ScrollToPoint(top);
    at = window_->Pointer()->PageToViewport(top);
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.y(), viewport->height() - ViewMarginY);
    EXPECT_GE(at.x(), 0);
    // Stopped by the image's margin (or the bar's end) rather than looping.
    EXPECT_LE(window_->Pointer()->ImageOffset().y(), ImageMarginY);
}

// Bool() yields false and true, so each test of the suite runs twice.
INSTANTIATE_TEST_SUITE_P(ScrollBars, ScrollTest, testing::Bool());

// Counts the moves of the page view (the page image, or the content the
// scroll bars move). A view that keeps moving without end is stopped, as a
// failure, once it has made far more moves than any point could need.
class ViewMoveCounter : public QObject {
public:
    explicit ViewMoveCounter(TMDIChild& window) : window_(window)
    {
        // Both widgets are watched, since it depends on the scroll bar setting which of them
        // moves. Qt drops the filters by itself when the counter is destroyed.
        window.Pointer()->MainImage()->installEventFilter(this);
        window.Pointer()->Content()->installEventFilter(this);
    }
    // Clears the flag in case the limit was reached. This touches the window, so the counter must
    // be destroyed before it.
    ~ViewMoveCounter() override { window_.Edit().noAutoScroll = false; }
    int moves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only move events raise the count, and the test for exactly 1000 reports the failure
        // once, however many moves follow.
        if (event->type() == QEvent::Move && ++moves == 1000) {
            ADD_FAILURE() << "the view kept moving";
            // Turning automatic scrolling off breaks the endless movement, so the test run can go
            // on instead of hanging.
            window_.Edit().noAutoScroll = true;
        }
        // The event is passed on, not swallowed, so counting does not change how the view behaves.
        return QObject::eventFilter(watched, event);
    }

private:
    TMDIChild& window_;
};

// A symbol carried or a text typed at the page's top edge brings that edge
// into view, or leaves the view where it is when it cannot move further:
// also where the whole page fits in the view with a little room to spare,
// with scroll bars or without.
TEST_F(NavigationTest, ThePointerAtThePagesTopEdgeMovesTheViewOnlyAsFarAsItCan)
{
    QtTextMetrics metrics;
    // The hook holds a pointer to this local object, so it has to be cleared before the test
    // returns.
    SetTextMetrics(&metrics);
    // Answers the choice of symbol at once with a fixed one, so that no dialog waits for a user.
    SetSymbolChooser([](ScoreView&) { return std::optional<TSymbolChoice>(TSymbolChoice{65, false}); });
    struct Case {
        const char* what;
        bool scrollBars;
        int room;   // the view's height less the page's
        std::function<void(TMDIChild&, QPoint)> act;
    };
    // Ctrl+F12 picks the symbol and enters symbol mode; the pointer then carries it to the given
    // point.
    const auto symbol = [](TMDIChild& window, QPoint at) {
        QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier);
        EXPECT_EQ(window.Session().EditMode, emSymbol);
        page_pointer::Move(window.Pointer()->MainImage(), at);
    };
    // The quote key enters text mode, the click sets the place, and the typed letters make the
    // text grow there, each of them a chance for the view to move.
    const auto text = [](TMDIChild& window, QPoint at) {
        QTest::keyClick(&window, '"');
        EXPECT_EQ(window.Session().EditMode, emText);
        page_pointer::Click(window.Pointer()->MainImage(), at);
        QTest::keyClicks(&window, "Allegro");
    };
    const Case cases[] = {
        {"a symbol, the page fits", false, 60, symbol},
        {"a symbol, the page fits, scroll bars", true, 60, symbol},
        {"a symbol, the page is taller", false, -300, symbol},
        {"a symbol, the page is taller, scroll bars", true, -300, symbol},
        {"a text, the page fits", false, 60, text},
        {"a text, the page fits, scroll bars", true, 60, text},
        {"a text, the page is taller", false, -300, text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings_.ScrollBarsOn = c.scrollBars;
        OpenScore(1, QSize(900, 700));
        QWidget* viewport = window_->Pointer()->ScrollBox()->viewport();
        const int page = window_->PageImage().PageBitmap().height();
        // Changes the frame by the difference between the wanted and the present view height. With
        // a view of 600, a page of 900 and a room of 60 the frame grows by 360, and the view
        // becomes 960. The assertion below confirms that the layout followed.
        frame_->resize(frame_->width(), frame_->height() + page + c.room - viewport->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(viewport->height(), page + c.room);
        // With automatic scrolling off the view would never move, and the count below would prove
        // nothing.
        ASSERT_FALSE(window_->Edit().noAutoScroll);
        const QPoint edge(window_->PageImage().PageBitmap().width() / 2, 5);
        {
            // The block destroys the counter before the frame, and with it the window it refers
            // to, is deleted.
            ViewMoveCounter counter(*window_);
            c.act(*window_, edge);
            // A few moves are fine; the limit of 20 separates them from a view that swings back
            // and forth.
            EXPECT_LT(counter.moves, 20);
        }
        const QPoint at = window_->Pointer()->PageToViewport(Point{edge.x(), edge.y()});
        EXPECT_GE(at.y(), 0);
        EXPECT_LT(at.y(), viewport->height());
        // Typing changed the score, so the modified mark is cleared before the frame goes; the
        // next case opens a fresh one.
        window_->SetModified(false);
        delete frame_.data();
    }
    // Both hooks are cleared here, as the metrics object ends with this test.
    SetSymbolChooser(nullptr);
    SetTextMetrics(nullptr);
}

TEST_F(NavigationTest, AWindowNarrowerThanTheFrameDoesNotScroll)
{
    OpenScore(2, QSize(500, 420));
    const QPoint before = window_->Pointer()->ImageOffset();
    window_->resize(window_->width() - 100, window_->height());
    QCoreApplication::processEvents();
    // Making the window narrower than its frame is what switches scrolling off; the rest of the
    // test relies on it.
    ASSERT_TRUE(window_->Edit().noAutoScroll);
    window_->Pointer()->ScrollToPoint(Point{100, window_->PageImage().PageBitmap().height() - 10});
    EXPECT_EQ(window_->Pointer()->ImageOffset(), before);
    bool atLimit = false;
    // The lower level call must refuse as well, not only ScrollToPoint, which is tried first.
    window_->Pointer()->imagescroll(0, -50, atLimit);
    EXPECT_EQ(window_->Pointer()->ImageOffset(), before);
}

TEST_F(NavigationTest, ANarrowPageIsScrolledDownButNeverAcross)
{
    OpenScore(2, QSize(1800, 420));
    QWidget* viewport = window_->Pointer()->ScrollBox()->viewport();
    ASSERT_GT(viewport->width(), window_->PageImage().PageBitmap().width());
    const int left = window_->Pointer()->ImageOffset().x();
    // The point lies on the page's left edge but far down, so bringing it into view could tempt
    // the view sideways; only the vertical offset may change.
    const Point low{0, window_->PageImage().PageBitmap().height() - 40};
    window_->Pointer()->ScrollToPoint(low);
    EXPECT_EQ(window_->Pointer()->ImageOffset().x(), left);
    EXPECT_LE(window_->Pointer()->PageToViewport(low).y(), viewport->height() - ViewMarginY);
}

TEST_F(NavigationTest, TheWheelScrollsDownAndWithAModifierAcross)
{
    OpenScore(2, QSize(500, 420));
    EditSession& session = window_->Session();
    QWidget* viewport = window_->Pointer()->ScrollBox()->viewport();
    const QPoint before = window_->Pointer()->ImageOffset();
    // Builds a wheel event with only an angle delta, where -120 is one notch towards the user.
    // sendEvent delivers it before returning, so the offset can be read at once.
    auto wheel = [viewport](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(window_->Pointer()->ImageOffset(), before + QPoint(0, -120));
    // Shift turns the notch sideways at half the distance, 60 for 120. The offsets add up, so the
    // earlier -120 downwards must still be there.
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(window_->Pointer()->ImageOffset(), before + QPoint(-60, -120));
    // In preview the wheel leaves the page alone.
    session.EditMode = emPreview;
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(window_->Pointer()->ImageOffset(), before + QPoint(-60, -120));
    session.EditMode = emMusic;
}

TEST_F(NavigationTest, TheRulersShowTheirScaleAndChangeUnits)
{
    OpenScore();
    EXPECT_FALSE(window_->Rulers()->RulersShown());
    ASSERT_TRUE(Commands().Run("miRuler"));
    EXPECT_TRUE(window_->Settings().RulersOn);
    EXPECT_TRUE(window_->Rulers()->RulersShown());
    EXPECT_TRUE(Commands().Action("miRuler")->isChecked());
    // Each ruler is longer than the page by RulerDepth, the depth of the ruler itself.
    EXPECT_EQ(window_->Rulers()->TopRulerImage().width(), window_->PageImage().PageBitmap().width() + RulerDepth);
    EXPECT_EQ(window_->Rulers()->LeftRulerImage().height(), window_->PageImage().PageBitmap().height() + RulerDepth);
    // Copied because the change of units draws the ruler anew; changing them twice must bring back
    // exactly this picture.
    const QImage first = window_->Rulers()->TopRulerImage().copy();
    window_->Commands().Run("miChangeUnits");
    EXPECT_NE(window_->Rulers()->TopRulerImage(), first);
    window_->Commands().Run("miChangeUnits");
    EXPECT_EQ(window_->Rulers()->TopRulerImage(), first);
    ASSERT_TRUE(Commands().Run("miHide"));
    EXPECT_FALSE(window_->Settings().RulersOn);
    EXPECT_FALSE(window_->Rulers()->RulersShown());
    EXPECT_FALSE(Commands().Action("miRuler")->isChecked());
}

TEST_F(NavigationTest, TheRulersMarkThePointerAsItMovesOverThePage)
{
    OpenScore();
    QWidget* image = window_->Pointer()->MainImage();
    // The position is given in the image's own coordinates, which are the numbers the rulers are
    // expected to mark.
    auto move = [image](QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(image->mapToGlobal(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image, &event);
    };
    auto tracking = [this](bool top) {
        // The ruler view is a plain widget (no meta-object of its own).
        for (QWidget* child : window_->findChildren<QWidget*>())
            if (const auto* ruler = dynamic_cast<const TRulerView*>(child); ruler && ruler->IsTop() == top)
                return ruler->Tracking();
        // Tells a ruler that was not found from one that reports a position.
        return -2;
    };
    // Hidden rulers mark nothing.
    move(QPoint(40, 30));
    EXPECT_LE(tracking(true), 0);
    ASSERT_TRUE(Commands().Run("miRuler"));
    move(QPoint(120, 80));
    // The top ruler follows x and the left one follows y; the second move shows that the marks are
    // updated and not just set once.
    EXPECT_EQ(tracking(true), 120);
    EXPECT_EQ(tracking(false), 80);
    move(QPoint(130, 95));
    EXPECT_EQ(tracking(true), 130);
    EXPECT_EQ(tracking(false), 95);
}

TEST_F(NavigationTest, ThePointerGoesToTheGrabbedPartOfALineOrHairpin)
{
    OpenScore();
    Score& score = window_->EditedScore();
    TScoreObject& line = small_score::Append(score, 1, otLine, 200);
    line.y = 50;
    line.line.relx = 100;
    line.line.rely = -20;
    // Objects count from 1, so right after an append the number of objects is the index of the new
    // one. The line is filled in before the hairpin is added, and both are addressed by index from
    // then on.
    const int lineIndex = score.Stave(1).nobj;
    TScoreObject& hairpin = small_score::Append(score, 1, otHairpin, 300);
    hairpin.y = 60;
    hairpin.hairpin.hwid = 80;
    hairpin.hairpin.high = 6;
    const int hairpinIndex = score.Stave(1).nobj;

    struct Case {
        int object;
        std::uint8_t part;
        Point expected;
    };
    // For the line, the middle is half the relative offset, 200 + 50 and 50 - 10, and the end is
    // all of it, 300 and 30. For the hairpin both parts lie at its full width, 300 + 80 = 380, and
    // differ in height: the middle is 60 + 6 and the end 60 - 6.
    const Case cases[] = {
        {lineIndex, gpObject, {200, 50}},   {lineIndex, gpMiddle, {250, 40}},
        {lineIndex, gpEnd, {300, 30}},      {hairpinIndex, gpObject, {300, 60}},
        {hairpinIndex, gpMiddle, {380, 66}}, {hairpinIndex, gpEnd, {380, 54}},
    };
    for (const Case& c : cases) {
        GrabbedPart = c.part;
        window_->PointAtObject(1, c.object);
        EXPECT_EQ(PointerPoint(window_->Edit()), c.expected) << c.object << " " << int(c.part);
    }
    // Any other part moves nothing.
    SetPointerPoint(window_->Edit(), Point{1, 2});
    GrabbedPart = 3;
    window_->PointAtObject(1, lineIndex);
    EXPECT_EQ(PointerPoint(window_->Edit()), (Point{1, 2}));
    // The grabbed part is global state, so it is set back for the tests that follow.
    GrabbedPart = gpObject;
}

} // namespace
TEST_F(NavigationTest, ReturnAnswersThePageNumberBox)
{
    // Keys go the whole way a user's keys go (shortcuts first, then the
    // focus widget of the active box).
    OpenScore(12);
    // Real dialogs take the place of the fixture's scripted answers, since the handling of keys in
    // the box is what is tested.
    QtMessageBoxes qtBoxes(frame_);
    SetMessageBoxes(&qtBoxes);
    bool typed = false;
    QTimer timer;
    timer.setInterval(10);
    // The command below blocks in the modal box until it closes, so the keys have to come from a
    // timer that fires inside the box's own event loop. The first tick that finds a box types 3
    // and Return. If a later tick still finds one, Return did not close it, and the box is
    // rejected so that the test fails instead of hanging.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (typed) {
            ADD_FAILURE() << "Return left the box open";
            box->reject();
            return;
        }
        typed = true;
        QTest::keyClick(box->windowHandle(), Qt::Key_3);
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    timer.start();
    Commands().Action("Pagenumber1")->trigger();
    timer.stop();
    // qtBoxes is local to this test, so the fixture's boxes are put back before it goes.
    SetMessageBoxes(&boxes_);
    // Without this check, a command that opened no box at all would be reported only as a wrong
    // page.
    EXPECT_TRUE(typed);
    EXPECT_EQ(window_->Session().CurrentPage(), 3);
}
