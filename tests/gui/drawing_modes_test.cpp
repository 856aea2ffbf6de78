// Lines, hairpins, curves and symbols drawn with the mouse in their modes on
// the offscreen platform: what the stave stores, the file written and read
// back, the undo of each drawing, and the full stave that refuses them.
#include "gui/page_pointer.h"
#include "gui/score_window_fixture.h"

#include "files/load_score.h"
#include "interchange/abc_export.h"
#include "interchange/abc_writer.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/groups.h"
#include "model/object_kinds.h"
#include "model/horizontal_measures.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/undo_ring.h"
#include "playback/octave_lines.h"
#include "playback/performance.h"
#include "playback/timed_events.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_curves.h"
#include "render/gui/text_metrics.h"
#include "window/drawn_objects.h"
#include "window/edit_state.h"
#include "window/working_area.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t TrillGlyph = 39;   // a repeatable symbol

// The fixture drives a real score window with synthetic mouse and key events. Open writes a score
// file and opens it, the pointer helpers send events to the page's main image, and Bytes and
// ObjectsOf read the result through Shown, so the same checks work on the live score and on the
// one read back.
class DrawingModesTest : public ScoreWindowFileTest {
public:
    DrawingModesTest() : ScoreWindowFileTest("drawing_modes_test", 3) {}

    // The base class is set up first. The two choosers then answer in place of the palette and the
    // shapes window. They read symbolGlyph_ and shapeChoice_ when they are called, so a test can
    // change either field right up to the command that asks.
    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        SetTextMetrics(&metrics_);
        InstallCurveDrawing();
        SetSymbolChooser([this](ScoreView&) { return std::optional<TSymbolChoice>(TSymbolChoice{symbolGlyph_, false}); });
        SetShapeChooser([this](ScoreView&) { return shapeChoice_; });
    }
    // The choosers capture this fixture and the metrics pointer names its member, so none of them
    // may outlive it. The window may already be gone here, deleted by the test itself, hence the
    // check before its modified flag is cleared.
    void TearDown() override
    {
        SetSymbolChooser(nullptr);
        SetShapeChooser(nullptr);
        if (window_)
            window_->SetModified(false);
        ScoreWindowFileTest::TearDown();
        SetTextMetrics(nullptr);
    }

    // Writes a score of the given number of systems, opens it and waits until it has loaded, since
    // loading is not finished when OpenScoreWindow returns. Messages collected up to then are
    // dropped, so a test sees just its own. A test may call this again once it has deleted the
    // previous window.
    TMDIChild& Open(int systems = 1)
    {
        file_ = WriteScore("drawn.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        window_->SetEditUnlocked(true);
        boxes_.clear();
        return *window_;
    }

    // The button is the one the event is about, while held names the buttons down after it: a left
    // press passes LeftButton for both, and a left release passes LeftButton and NoButton.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        page_pointer::Send(window_->Pointer()->MainImage(), type, p, button, held, mods);
    }
    void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton) { page_pointer::Move(window_->Pointer()->MainImage(), p, held); }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) { page_pointer::Click(window_->Pointer()->MainImage(), p, button); }
    void Drag(QPoint from, QPoint to) { page_pointer::Drag(window_->Pointer()->MainImage(), from, to); }

    // The score looked at: the open window's, or the one read back from its
    // file once the window is gone.
    const Score& Shown() const { return window_ ? window_->EditedScore() : readBack_; }

    // A point above stave 1, dx pixels into it.
    QPoint At(int dx, int dy) const { return QPoint(Shown().Stave(1).minx + dx, Shown().Stave(1).sy + dy); }

    // Copies the stave's whole memory, so that comparing two results catches a change in any
    // field, not just in the object under test. Callers compare with EXPECT_TRUE on == because
    // EXPECT_EQ would print both byte strings on a failure.
    std::string Bytes(int stave) const
    {
        const char* bytes = reinterpret_cast<const char*>(&Shown().Stave(stave));
        return std::string(bytes, bytes + sizeof(TStave));
    }
    // Returns copies in the stave's order. Objects are counted from 1 on the stave but from 0 in
    // the result, so a link such as c_lf, which holds a place on the stave, cannot be used as an
    // index here.
    std::vector<TScoreObject> ObjectsOf(int stave, TObjectType type) const
    {
        const TStave& st = Shown().Stave(stave);
        std::vector<TScoreObject> found;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == type)
                found.push_back(st.objects[i]);
        return found;
    }

    QtTextMetrics metrics_;
    std::string file_;
    // Filled by a test after it has deleted its window; from then on Shown answers with it.
    Score readBack_;
    // What the symbol palette answers.
    std::uint8_t symbolGlyph_ = TrillGlyph;
    // What the shapes window answers: a solid circle unless a test says
    // otherwise; nothing for a cancelled window.
    std::optional<TShapeChoice> shapeChoice_ = TShapeChoice{3, TDrawobjectData{1, 0, 0, 0, 0, 0}};
};

// How each kind is drawn, and what the stave then holds of it.
struct DrawnCase {
    const char* name;
    const char* command;
    std::function<void(DrawingModesTest&)> draw;
    TObjectType type;
    // Runs twice for each case, on the live stave and again on the score read from the file after
    // the window is deleted. It must therefore reach the score through Shown and hold no reference
    // into the window.
    std::function<void(const DrawingModesTest&, const std::vector<TScoreObject>&)> check;
};

// The cases are drawn one after another on the same stave, each in a stretch of its own, and
// before[k] is the stave just ahead of drawing k. That makes the saved file hold all the drawings
// at once and lets the undo steps be checked one by one in reverse.
TEST_F(DrawingModesTest, EachKindDrawnWithTheMouseIsStoredSavedReadBackAndUndone)
{
    TMDIChild& window = Open();
    // The line's ldep and the hairpin's deep are both expected to take this width.
    window.ChangeSettings().DefaultLineWidth = 2;
    const std::vector<DrawnCase> cases = {
        {"line", "acLinemode",
         [](DrawingModesTest& t) {
             // From 100 to 180 across and from -40 to -52 down gives relx 80 and rely -12. The
             // drag stores the line but leaves the mode on, so a right click has to end it.
             t.Drag(t.At(100, -40), t.At(180, -52));
             t.Click(t.At(200, -40), Qt::RightButton);
         },
         otLine,
         [](const DrawingModesTest& t, const std::vector<TScoreObject>& o) {
             ASSERT_EQ(o.size(), 1u);
             EXPECT_EQ(o[0].x, t.At(100, 0).x());
             EXPECT_EQ(o[0].y, t.Shown().Stave(1).sy - 40);
             EXPECT_EQ(o[0].line.relx, 80);
             EXPECT_EQ(o[0].line.rely, -12);
             EXPECT_EQ(o[0].line.ldep, 2);
             EXPECT_EQ(o[0].line.ltyp, 0);
             EXPECT_EQ(o[0].line.seg, 5);
             EXPECT_EQ(o[0].line.gap, 5);
         }},
        {"hairpin", "acHairpin", [](DrawingModesTest& t) { t.Drag(t.At(260, 40), t.At(360, 48)); }, otHairpin,
         [](const DrawingModesTest& t, const std::vector<TScoreObject>& o) {
             ASSERT_EQ(o.size(), 1u);
             EXPECT_EQ(o[0].x, t.At(260, 0).x());
             EXPECT_EQ(o[0].y, t.Shown().Stave(1).sy + 40);
             // The width is 360 - 260 = 100 and the height is 48 - 40 = 8, both measured from the
             // point where the button went down.
             EXPECT_EQ(o[0].hairpin.hwid, 100);
             EXPECT_EQ(o[0].hairpin.high, 8);
             EXPECT_EQ(o[0].hairpin.deep, 2);
             EXPECT_EQ(o[0].hairpin.hvol, 127);
         }},
        // Clicked right to left, twice on one point: three points in x order.
        {"curve", "acCurve",
         [](DrawingModesTest& t) {
             // Four left clicks give three points, because the repeated click at 440 adds none.
             // The right click on the last point ends the curve without adding a fourth.
             t.Click(t.At(480, -30));
             t.Click(t.At(440, -44));
             t.Click(t.At(440, -44));
             t.Click(t.At(400, -30));
             t.Click(t.At(400, -30), Qt::RightButton);
         },
         otCurve,
         [depth = window.Settings().DefaultCurveDepth](const DrawingModesTest& t, const std::vector<TScoreObject>& o) {
             ASSERT_EQ(o.size(), 3u);
             // The stave keeps its objects in x order: the chain's links
             // name the points' places among them.
             std::vector<int> at;
             for (int i = 1; i <= t.Shown().Stave(1).nobj; ++i)
                 if (t.Shown().Stave(1).objects[i].typ == otCurve)
                     at.push_back(i);
             ASSERT_EQ(at.size(), 3u);
             // The points come back at x 400, 440 and 480. Each names its neighbours by their
             // places on the stave: the middle one has at[0] on its left and at[2] on its right,
             // and the outer ends hold 0, which is free to mean no neighbour because places start
             // at 1.
             for (std::size_t i = 0; i < 3; ++i) {
                 EXPECT_EQ(o[i].x, t.At(400 + 40 * int(i), 0).x()) << i;
                 EXPECT_EQ(o[i].curve.c_lf, i == 0 ? 0 : at[i - 1]) << i;
                 EXPECT_EQ(o[i].curve.c_rt, i == 2 ? 0 : at[i + 1]) << i;
                 EXPECT_EQ(o[i].curve.cgrad, 90);
                 // The depth was copied when the case was built, so this still works once the
                 // window and its settings are gone.
                 EXPECT_EQ(o[i].curve.cdep, depth);
             }
             EXPECT_EQ(o[1].y, t.Shown().Stave(1).sy - 44);
         }},
        {"symbol", "acSymbol",
         [](DrawingModesTest& t) {
             // The pointer first stops at a different place, so the check shows that the symbol is
             // stored where the click falls, at 560 and -64, and not where the pointer was last
             // seen moving.
             t.Move(t.At(540, -60));
             t.Click(t.At(560, -64));
         },
         otSymbolRow,
         [](const DrawingModesTest& t, const std::vector<TScoreObject>& o) {
             ASSERT_EQ(o.size(), 1u);
             EXPECT_EQ(o[0].x, t.At(560, 0).x());
             EXPECT_EQ(o[0].y, t.Shown().Stave(1).sy - 64);
             EXPECT_EQ(o[0].sy, TrillGlyph);
             EXPECT_EQ(o[0].row.rep, 0);
         }},
        // A solid circle: centre clicked, then a point 3 across and 4 down
        // on its edge after moving there.
        {"shape", "acShape",
         [](DrawingModesTest& t) {
             t.Click(t.At(620, -60));
             // This move pulls the edge out further than the final click does. The stored radius
             // must come from the last point.
             t.Move(t.At(640, -40));
             t.Move(t.At(623, -56));
             t.Click(t.At(623, -56));
         },
         otDrawobject,
         [](const DrawingModesTest& t, const std::vector<TScoreObject>& o) {
             ASSERT_EQ(o.size(), 1u);
             EXPECT_EQ(o[0].x, t.At(620, 0).x());
             EXPECT_EQ(o[0].y, t.Shown().Stave(1).sy - 60);
             EXPECT_EQ(o[0].sy, NoSymbol);
             EXPECT_EQ(o[0].draw.dtyp, 0);
             EXPECT_EQ(o[0].draw.solid, 1);
             EXPECT_EQ(o[0].draw.dwhite, 0);
             // The edge lies 3 across and 4 down from the centre, so the radius is the root of 9 +
             // 16, which is 5.
             EXPECT_EQ(o[0].draw.p1x, 5);
         }},
    };

    std::vector<std::string> before;
    std::vector<std::vector<TScoreObject>> drawn;
    for (const DrawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each drawing, so that the flag found set afterwards comes from this
        // drawing and not from an earlier one.
        window.SetModified(false);
        before.push_back(Bytes(1));
        ASSERT_TRUE(window.Commands().Run(c.command));
        c.draw(*this);
        // The line and the curve get back to music mode through their right click; the hairpin,
        // the symbol and the shape do so by themselves once they are stored.
        EXPECT_EQ(window.Session().EditMode, emMusic);
        EXPECT_TRUE(window.Modified());
        EXPECT_TRUE(boxes_.messages().empty());
        drawn.push_back(ObjectsOf(1, c.type));
        c.check(*this, drawn.back());
    }

    // The file has to be written before the undo loop, as that loop takes all the drawings off the
    // stave again.
    ASSERT_TRUE(window.Commands().Run("FileSaveItem"));
    // Each undo step takes away one drawing and leaves the stave as it was.
    for (std::size_t k = cases.size(); k-- > 0;) {
        SCOPED_TRACE(cases[k].name);
        int stave = 0;
        bool restored = false;
        UndoStep(window.EditedScore(), window.Session(), stave, restored, false, {});
        EXPECT_TRUE(restored);
        EXPECT_TRUE(Bytes(1) == before[k]);
    }

    // Deleting the window empties window_, and with that Shown, At and ObjectsOf turn to
    // readBack_, which is loaded next.
    delete window_.data();
    ResetScore(readBack_);
    const EditSession readBackSession;
    ASSERT_TRUE(LoadScoreFile(readBack_, readBackSession, FrameSettings{}, file_).ok);
    // The objects read are compared with the copies taken right after each drawing, and then put
    // through the same check as the live ones.
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const std::vector<TScoreObject> read = ObjectsOf(1, cases[k].type);
        ASSERT_EQ(read.size(), drawn[k].size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].x, drawn[k][i].x);
            EXPECT_EQ(read[i].y, drawn[k][i].y);
            EXPECT_EQ(read[i].sy, drawn[k][i].sy);
        }
        cases[k].check(*this, read);
    }
}

// "Dotted" ticked in the curve tool's choice dialog dots the next curve put
// down, and that one only.
TEST_F(DrawingModesTest, TheNextCurveIsDottedOnceWhenTheChoiceSaysSo)
{
    TMDIChild& window = Open();
    // Set once, ahead of both curves. The first curve must use it up, so the second pass of the
    // loop starts with it off.
    window.Edit().nextCurveDotted = true;
    for (const bool dotted : {true, false}) {
        SCOPED_TRACE(dotted ? "the next curve" : "the one after");
        const int dx = dotted ? 100 : 300;
        ASSERT_TRUE(window.Commands().Run("acCurve"));
        Click(At(dx, -30));
        Click(At(dx + 40, -44));
        Click(At(dx + 80, -30), Qt::RightButton);
        int starts = 0;
        // On the second pass the first curve is still on the stave, so the curve just drawn is
        // picked out by the x of its first click and by having no left neighbour. Counting the
        // starts makes sure that the check inside was really reached.
        for (const TScoreObject& o : ObjectsOf(1, otCurve))
            if (o.x == At(dx, 0).x() && o.curve.c_lf == 0) {
                EXPECT_EQ(o.curve.catt & 1, dotted ? 1 : 0);
                ++starts;
            }
        EXPECT_EQ(starts, 1);
        EXPECT_FALSE(window.Edit().nextCurveDotted);
        window.SetModified(false);
    }
}

// The first half shows that line mode outlives each line and that lines meeting at a corner stay
// two objects. The second half interrupts a hairpin while the button is down.
TEST_F(DrawingModesTest, LinesChainUntilTheRightButtonAndEscAbandonsAHairpin)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    ASSERT_TRUE(window.Commands().Run("acLinemode"));
    Drag(At(100, -40), At(160, -40));
    Drag(At(160, -40), At(160, -80));
    EXPECT_EQ(session.EditMode, emLine);
    Click(At(200, -40), Qt::RightButton);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(ObjectsOf(1, otLine).size(), 2u);

    const std::string before = Bytes(1);
    window.SetModified(false);
    ASSERT_TRUE(window.Commands().Run("acHairpin"));
    Move(At(260, 40));
    // The button is pressed and not released, so Esc arrives in the middle of the drag. Nothing
    // has been stored by then, and nothing may be stored or marked as modified afterwards.
    Send(QEvent::MouseButtonPress, At(260, 40), Qt::LeftButton, Qt::LeftButton);
    Move(At(320, 46), Qt::LeftButton);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // The key goes to the window itself as a press and a release, with the text that an Esc
        // key carries.
        QKeyEvent esc(type, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QApplication::sendEvent(window_.data(), &esc);
    }
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_TRUE(Bytes(1) == before);
    EXPECT_FALSE(window.Modified());
}

// A line is drawn as the mode's hint says: a click where it starts, the
// pointer moved (the line follows it) and a click where it ends store one
// line between the two clicks; the next two clicks draw the next line.
TEST_F(DrawingModesTest, ALineIsClickedFromItsStartToItsEnd)
{
    TMDIChild& window = Open();
    ASSERT_TRUE(window.Commands().Run("acLinemode"));
    // A deep copy, since the page image goes on being painted while the line follows the pointer.
    const QImage before = window.PageImage().PageBitmap().copy();
    Move(At(100, -40));
    Click(At(100, -40));
    // The first click only fixes the start; the stave gets its line with the second.
    EXPECT_TRUE(ObjectsOf(1, otLine).empty());
    Move(At(160, -40));
    // The line shows between the click and the pointer.
    const QImage shown = window.PageImage().PageBitmap();
    // Looks at the 41 pixels from 110 to 150 on the line's own row, leaving out 10 pixels next to
    // each end. More than 30 of them must differ from the page as it was before the line.
    int changed = 0;
    for (int x = At(110, 0).x(); x <= At(150, 0).x(); ++x)
        changed += shown.pixel(x, At(0, -40).y()) != before.pixel(x, At(0, -40).y());
    EXPECT_GT(changed, 30);
    // This click ends the first line and the next one, on the same point, starts the second. It
    // then goes straight up, which gives relx 0 and rely -40.
    Click(At(160, -40));
    Click(At(160, -40));
    Move(At(160, -80));
    Click(At(160, -80));
    const std::vector<TScoreObject> lines = ObjectsOf(1, otLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x, At(100, 0).x());
    EXPECT_EQ(lines[0].line.relx, 60);
    EXPECT_EQ(lines[0].line.rely, 0);
    EXPECT_EQ(lines[1].line.relx, 0);
    EXPECT_EQ(lines[1].line.rely, -40);
    EXPECT_EQ(window.Session().EditMode, emLine);
}

// The opening of a hairpin's jaws at its left and at its right end, as its
// outline (which drawing, printing and the moving feedback draw) has them.
std::pair<int, int> Jaws(const TScoreObject& o)
{
    // The outline must fill exactly two segments, the two sides of the hairpin, each running from
    // the point's end to the mouth's end.
    std::array<TSegment, 2> lines{};
    EXPECT_EQ(ObjectKind(otHairpin).outline(o, lines), 2);
    const TSegment& a = lines[0];
    const TSegment& b = lines[1];
    // The opening is taken as half the distance between the two sides. Sides that stand 16 apart
    // give 8, the same number as the difference in height between the two clicks that draw the
    // hairpin.
    const int atPoint = std::abs(a.y1 - b.y1) / 2;
    const int atMouth = std::abs(a.y2 - b.y2) / 2;
    // A hairpin drawn from right to left has its point on the right, so its segments run
    // backwards. The pair is swapped then, to keep the left opening first.
    return a.x1 <= a.x2 ? std::pair{atPoint, atMouth} : std::pair{atMouth, atPoint};
}

// A crescendo clicked from its point in one system to its open end in the
// next (and a diminuendo clicked from its point back into the system
// before) is one hairpin in two pieces: the second goes on with the opening
// the first reached at the break, the mouth growing evenly over both, at one
// height over each stave. It plays as one: from the loudness before it (the
// note at its point too) to the next level, rising (or falling) steadily
// over both systems.
TEST_F(DrawingModesTest, AHairpinIntoTheNextSystemGoesOnWhereItsFirstPieceEnded)
{
    struct Case {
        const char* name;
        bool crescendo;
        int dy;       // of the clicks, from each stave's line
        int target;   // the velocity it ends at, from mf (90)
    };
    const Case cases[] = {
        {"a crescendo over the staves from system 1 into system 2", true, -40, 105},
        {"a diminuendo under the staves from system 2 back into system 1", false, 40, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMDIChild& window = Open(2);
        Score& score = window.EditedScore();
        // The second system must begin at stave 3. The rest of the test looks for the second piece
        // there, directly below stave 1's place in the first system.
        ASSERT_EQ(GetStaveGroup(score, 3).first, 3);
        const int end = score.Stave(1).maxx;
        const int start = StavesMusicStart(score, 3, 4);
        // From the first note of system 1 to the last of system 2, the open
        // end 8 lower than the point.
        const QPoint inFirst(130, score.Stave(1).sy + c.dy + (c.crescendo ? 0 : 8));
        // The point keeps the height dy and the mouth is 8 lower. The crescendo is clicked from
        // 130 in system 1 to 615 in system 2; the diminuendo has its point at 615 and is clicked
        // from there back to 130.
        const QPoint inSecond(615, score.Stave(3).sy + c.dy + (c.crescendo ? 8 : 0));
        ASSERT_TRUE(window.Commands().Run("acHairpin"));
        Click(c.crescendo ? inFirst : inSecond);
        Click(c.crescendo ? inSecond : inFirst);
        const std::vector<TScoreObject> first = ObjectsOf(1, otHairpin);
        const std::vector<TScoreObject> second = ObjectsOf(3, otHairpin);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        // The width is negative when the point lies on the right, as in the diminuendo, so the
        // left and right ends are found as the smaller and larger of x and x plus the width.
        EXPECT_EQ(std::min<int>(first[0].x, first[0].x + first[0].hairpin.hwid), 130);
        EXPECT_EQ(std::max<int>(first[0].x, first[0].x + first[0].hairpin.hwid), end);
        EXPECT_EQ(std::min<int>(second[0].x, second[0].x + second[0].hairpin.hwid), start);
        EXPECT_EQ(std::max<int>(second[0].x, second[0].x + second[0].hairpin.hwid), 615);
        // Both pieces are stored at the height of the point over their own stave, although the
        // second click was 8 lower.
        EXPECT_EQ(first[0].y, score.Stave(1).sy + c.dy);
        EXPECT_EQ(second[0].y, score.Stave(3).sy + c.dy);

        // The lengths of the two pieces. Together they are the length over which the mouth opens
        // and the loudness changes; the gap between the systems counts for nothing.
        const int before = end - 130;
        const int after = 615 - start;
        const auto [firstLeft, firstRight] = Jaws(first[0]);
        const auto [secondLeft, secondRight] = Jaws(second[0]);
        EXPECT_EQ(secondLeft, firstRight) << "the second piece opens where the first ended";
        // The opening at the break is the share of 8 reached there, counted from the point. With
        // pieces of 300 and 500 pixels a crescendo has opened to 8 * 300 / 800 = 3, while a
        // diminuendo, whose point is at the far end, still stands at 8 * 500 / 800 = 5.
        EXPECT_EQ(firstRight, int(std::lround(8.0 * (c.crescendo ? before : after) / (before + after))));
        EXPECT_EQ(firstLeft, c.crescendo ? 0 : 8);
        EXPECT_EQ(secondRight, c.crescendo ? 8 : 0);

        // Each note under it plays as far from mf towards the target as it
        // stands along the hairpin, over both systems.
        ASSERT_TRUE(BuildPerformance(score, window.Session(),
                                     PerformanceOptions::WholeScore(score, (folder_ / "hairpin.mid").string(), false)));
        int notes = 0;
        // Events are counted from 1. Those that are no notes, and the notes of the staves without
        // a piece of the hairpin, are passed over.
        for (int i = 1; i <= PlayEventCount(); ++i) {
            const TPlayEvent& e = PlayEvents[std::size_t(i)];
            if (e.kind != pkNote || (e.stave != 1 && e.stave != 3))
                continue;
            // The remainder takes the system out of the key and leaves the note's x, which can
            // then be measured against the ends of the pieces.
            const int x = e.positionKey % SystemKeyStep;
            // A note of stave 3 has the whole first piece behind it, so that length is added to
            // its distance from the start of the second.
            const double along = e.stave == 1 ? x - 130 : before + x - start;
            // Halfway along, the crescendo is at 90 + 15 * 0.5 = 97.5 and the diminuendo at 90 -
            // 15 * 0.5 = 82.5. Played velocities are whole numbers, hence the tolerance of 1.
            const double expected = 90 + (c.target - 90) * along / (before + after);
            EXPECT_NEAR(e.note.velocity, expected, 1.0) << "the note at x " << x << " of stave " << e.stave;
            ++notes;
        }
        // Without this count the loop would pass just as well if no note had been found.
        EXPECT_EQ(notes, 16);

        // The tune exported opens it once and closes it once.
        const AbcScoreSource source = AbcSourceOfScore(score, FrameSettings{}, window.Session());
        std::string tune;
        for (const std::string& line : WriteAbcTune(source, ProposedAbcTuneFields(source)))
            tune += line + "\n";
        // Counts the places where the mark stands in the tune, searching on from one character
        // after each find.
        const auto count = [&tune](const std::string& mark) {
            int n = 0;
            for (std::size_t at = tune.find(mark); at != std::string::npos; at = tune.find(mark, at + 1))
                ++n;
            return n;
        };
        // The score holds two hairpin objects, yet the tune may carry one opening and one closing
        // mark. A piece exported by itself would give two of each.
        EXPECT_EQ(count(c.crescendo ? "!<(!" : "!>(!"), 1) << tune;
        EXPECT_EQ(count(c.crescendo ? "!<)!" : "!>)!"), 1) << tune;
        window.SetModified(false);
        // The next case opens a fresh score, so that neither the hairpin nor the loudness of this
        // one reaches it.
        delete window_.data();
    }
}

TEST_F(DrawingModesTest, AnOctaveLineIntoTheNextSystemIsDrawnInTwoPieces)
{
    TMDIChild& window = Open(2);
    Score& score = window.EditedScore();
    ASSERT_EQ(GetStaveGroup(score, 3).first, 3);
    const int end = score.Stave(1).maxx;
    const int start = StavesMusicStart(score, 3, 4);
    // Unlike At, these two take x as a position on the page and add only the height of the stave,
    // so that points in both systems share one scale.
    const auto at1 = [&score](int x, int dy) { return QPoint(x, score.Stave(1).sy + dy); };
    const auto at3 = [&score](int x, int dy) { return QPoint(x, score.Stave(3).sy + dy); };

    symbolGlyph_ = 146;   // 8va
    ASSERT_TRUE(window.Commands().Run("acSymbol"));
    Move(at1(450, -50));
    Click(at1(450, -50));
    ASSERT_TRUE(window.Commands().Run("acLinemode"));
    // The line starts just right of the sign and ends in the other system, at the same height of
    // -46 over its stave.
    Drag(at1(470, -46), at3(260, -46));
    Click(at3(280, -46), Qt::RightButton);
    const std::vector<TScoreObject> lines = ObjectsOf(1, otLine);
    const std::vector<TScoreObject> goesOn = ObjectsOf(3, otLine);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(goesOn.size(), 1u);
    // The first piece runs to the right end of its stave and stays level there, however far down
    // the page the drag ended.
    EXPECT_EQ(lines[0].x + lines[0].line.relx, end);
    EXPECT_EQ(lines[0].line.rely, 0);
    EXPECT_EQ(goesOn[0].x + goesOn[0].line.relx, 260);
    EXPECT_EQ(goesOn[0].y, score.Stave(3).sy - 46);
    EXPECT_EQ(goesOn[0].line.rely, 0);
    // The tool placed one sign, on stave 1. The second sign must come with the continuation,
    // standing where the music of stave 3 starts, so that the line there is still read as an
    // octave line.
    const std::vector<TScoreObject> signs = ObjectsOf(3, otSymbolRow);
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(signs[0].sy, 146);
    EXPECT_EQ(signs[0].x, start);
    // Every note under either piece is played an octave up.
    for (int stave : {1, 3}) {
        const TStave& st = score.Stave(stave);
        // One shift for each object, looked up by its place on the stave, which counts from 1.
        const std::vector<int> shifts = OctaveShifts(st);
        for (int i = 1; i <= st.nobj; ++i) {
            const TScoreObject& o = st.objects[i];
            if (o.typ != otNote)
                continue;
            // On stave 1 the notes right of the sign at 450 are covered, on stave 3 those up to
            // the line's end at 260. Those are raised by 12 semitones and the rest by 0, so a
            // shift that runs on too far fails as well.
            const bool under = stave == 1 ? o.x > 450 : o.x <= 260;
            EXPECT_EQ(shifts[std::size_t(i)], under ? 12 : 0) << "stave " << stave << " x " << o.x;
        }
    }
}

// Below user level 3 the pointer is kept in the band around the current
// stave; while a line or hairpin is being drawn the band reaches into the
// next system, down to the stave in the current one's place there, so that
// the drawing can go on across the break, and it is the stave's own again
// once the drawing is stored.
TEST_F(DrawingModesTest, BelowLevelThreeTheWorkingAreaReachesTheNextSystemWhileDrawing)
{
    TMDIChild& window = Open(2);
    window.ChangeSettings().UserLevel = 2;
    Score& score = window.EditedScore();
    const auto at1 = [&score](int x, int dy) { return QPoint(x, score.Stave(1).sy + dy); };
    const auto at3 = [&score](int x, int dy) { return QPoint(x, score.Stave(3).sy + dy); };
    for (const char* command : {"acHairpin", "acLinemode"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(window.Commands().Run(command));
        Move(at1(500, 40));
        // The press begins the drawing, and with it the band widens. It must now hold a point
        // under stave 3 but stop before one 20 pixels below the line of stave 4, the other stave
        // of that system.
        Send(QEvent::MouseButtonPress, at1(500, 40), Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(window.Pointer()->WorkingArea().Contains(at3(300, 48).y()));
        EXPECT_FALSE(window.Pointer()->WorkingArea().Contains(score.Stave(4).sy + 20));
        Move(at3(300, 48), Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at3(300, 48), Qt::LeftButton, Qt::NoButton);
        // The release stores the drawing, and the same point must be out of reach again at once,
        // even in line mode, which is still on at this moment.
        EXPECT_FALSE(window.Pointer()->WorkingArea().Contains(at3(300, 48).y()));
        // A hairpin has already returned to music mode here; line mode waits for its right click.
        if (window.Session().EditMode == emLine)
            Click(at3(320, 48), Qt::RightButton);
        EXPECT_EQ(window.Session().EditMode, emMusic);
    }
    // A piece on stave 3 from each tool shows that the pointer really got there and was not held
    // back at the edge of the first system.
    EXPECT_EQ(ObjectsOf(3, otHairpin).size(), 1u);
    EXPECT_EQ(ObjectsOf(3, otLine).size(), 1u);
}

TEST_F(DrawingModesTest, PageKeysMoveTheToolToAnotherStaveOfThePageAndTakeTheStringsColourAlong)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ASSERT_GE(score.NStaves, 2);
    ASSERT_EQ(score.Stave(2).pagen, score.Stave(1).pagen);
    // Pixels of a stave's middle line (the row above its y) in the strings
    // colour.
    auto stringsPixels = [&window, &score](int stave) {
        const QImage& image = window.PageImage().PageBitmap();
        int count = 0;
        // Comparing gives 0 or 1, so the sum is the number of matching pixels. The image's width
        // bounds the loop too, because a stave may reach beyond the page image.
        for (int x = score.Stave(stave).minx; x < score.Stave(stave).maxx && x < image.width(); ++x)
            count += PixelColour(image, x, score.Stave(stave).sy - 1) == window.Settings().StringsColour;
        return count;
    };
    const int width = score.Stave(1).maxx - score.Stave(1).minx;
    const std::string before = Bytes(1) + Bytes(2);
    session.CurStave = 1;
    struct Case {
        const char* command;
        TEditMode mode;
    };
    for (const Case& c : {Case{"acLinemode", emLine}, Case{"acHairpin", emHairpin}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(window.Commands().Run(c.command));
        Move(At(100, -40));
        EXPECT_GT(stringsPixels(1), width / 2);
        // Page Down goes from stave 1 to 2 and Page Up back to 1, so now is the stave arrived at
        // and 3 - now the one just left. The colour must be gone from the latter entirely, while
        // on the former more than half the row is enough.
        for (const int key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier);
                QApplication::sendEvent(window_.data(), &event);
            }
            const int now = key == Qt::Key_PageDown ? 2 : 1;
            EXPECT_EQ(session.CurStave, now);
            EXPECT_EQ(session.EditMode, c.mode);
            EXPECT_GT(stringsPixels(now), width / 2);
            EXPECT_EQ(stringsPixels(3 - now), 0);
        }
        // Nothing was placed on the way.
        Click(At(200, -40), Qt::RightButton);
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_TRUE(Bytes(1) + Bytes(2) == before);
    }
}

TEST_F(DrawingModesTest, ARepaintedStaveClearsWhatItSharesWithTheSystemAbove)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    ASSERT_GE(int(score.NStaves), 2);
    // Each stave a system of its own.
    for (int s = 1; s <= score.NStaves; ++s)
        score.Stave(s).join = 0;
    const int below = int(score.NStaves);
    const int above = below - 1;
    // The system above hangs down into the top of the one below, as lyrics
    // under a stave reach over the next stave's clef and label.
    score.Stave(above).maxy = std::int16_t(score.Stave(below).miny + 12);
    window.PageImage().drawall(1);
    QImage& page = window.PageImage().PageBitmap();
    // The mark lies 6 pixels below the top of the lower stave, inside the 12 that both staves now
    // claim. It is painted straight into the page, and since it belongs to no object, just
    // clearing the background can remove it.
    const QPoint mark(score.Stave(below).maxx - 4, score.Stave(below).miny + 6);
    page.setPixel(mark, qRgb(255, 0, 0));
    // Only the lower stave is named as damaged, yet the shared strip must be cleared along with
    // the rest of it.
    window.Repaint(EditDamage::Staves(below, below));
    EXPECT_EQ(QColor(page.pixel(mark)), QColor(Qt::white));
}

TEST_F(DrawingModesTest, AFullStaveRefusesEveryDrawingAndKeepsNothing)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    TStave& stave = score.Stave(1);
    // A stave of 251 objects, as while an object is pending on a full stave.
    for (int extra = 0; stave.nobj < AddLimit + 1; ++extra) {
        // The count is raised first because the objects start at place 1: the new count is also
        // the place of the new object.
        TScoreObject& o = stave.objects[++stave.nobj];
        ClearObject(o);
        o.typ = otSymbolRow;
        o.sy = TrillGlyph;
        o.x = std::int16_t(stave.minx + 10 + 2 * extra);   // no two alike, or packing merges them
        o.y = stave.sy - 90;
    }
    // Objects written straight into the stave need a refresh. The picture of the stave is taken
    // after it, so that whatever the refresh changes is not mistaken for a change by a drawing.
    StaveRefresh(score, session, 1);
    ASSERT_EQ(score.Stave(1).nobj, AddLimit + 1);
    const std::string before = Bytes(1);
    // A refused drawing must leave no undo step behind, or the user's next undo would appear to do
    // nothing.
    const int undos = UndoCount;
    window.SetModified(false);

    struct Attempt {
        const char* name;
        const char* command;
        std::function<void(DrawingModesTest&)> draw;
        int message;
    };
    // The curve is refused with the message about too many curve points, while the line, the
    // hairpin and the symbol say that the stave is too complex.
    const std::vector<Attempt> attempts = {
        {"line", "acLinemode", [](DrawingModesTest& t) { t.Drag(t.At(100, -40), t.At(180, -50)); t.Click(t.At(1, 1), Qt::RightButton); },
         kMsgStaveTooComplex},
        {"hairpin", "acHairpin", [](DrawingModesTest& t) { t.Drag(t.At(100, 40), t.At(180, 48)); }, kMsgStaveTooComplex},
        {"curve", "acCurve",
         [](DrawingModesTest& t) {
             t.Click(t.At(100, -30));
             t.Click(t.At(140, -40));
             t.Click(t.At(140, -40), Qt::RightButton);
         },
         kMsgTooManyCurvePoints},
        {"symbol", "acSymbol", [](DrawingModesTest& t) { t.Click(t.At(300, -60)); }, kMsgStaveTooComplex},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        boxes_.clear();
        ASSERT_TRUE(window.Commands().Run(a.command));
        a.draw(*this);
        EXPECT_EQ(session.EditMode, emMusic);
        ASSERT_FALSE(boxes_.messages().empty());
        // Just the first message is compared; a drawing may raise more than one on its way out.
        EXPECT_EQ(boxes_.texts().front(), LoadStr(a.message));
        EXPECT_TRUE(Bytes(1) == before);
        EXPECT_EQ(UndoCount, undos);
        EXPECT_FALSE(window.Modified());
    }
}

TEST_F(DrawingModesTest, CurvePointsStopAtTheirLimit)
{
    const Score& score = Open().EditedScore();
    // The collected points are tested by themselves, without a mouse or a mode, so the limit is
    // reached by calling Add directly.
    TCurveDrawing curve;
    for (int i = 0; i < MaxCurvePoints; ++i)
        ASSERT_TRUE(curve.Add(score, 1, Point{10 * i, 100}));
    // Add returns false both at the limit and for a point close to one already there. The message
    // tells the two apart: it comes up here but not for the near point below.
    EXPECT_FALSE(curve.Add(score, 1, Point{10 * MaxCurvePoints, 100}));
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{LoadStr(kMsgTooManyCurvePoints)});
    boxes_.clear();
    // Near points are one point, and no message.
    EXPECT_FALSE(curve.Add(score, 1, Point{11, 101}));
    // The point at 11, 101 is one pixel from the second one at 10, 100. It counts as that point,
    // even with the list full, so there is nothing to warn about.
    EXPECT_TRUE(boxes_.messages().empty());
    EXPECT_EQ(curve.Points().size(), std::size_t(MaxCurvePoints));
}

} // namespace

namespace {

// Each mode is entered, set up through its tool bar commands and used once. What the stave stores
// is read at the end, so a setting that leaked from one tool into the next would show.
TEST_F(DrawingModesTest, TheToolBarsSetHowTheNextLineHairpinAndCurveAreDrawn)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    ScoreCommands& commands = window.Commands();
    ASSERT_TRUE(commands.Run("acLinemode"));
    QSpinBox* spacing = window.ToolBars()->ToolBar("ToolBarLine")->findChild<QSpinBox*>("sesize");
    ASSERT_NE(spacing, nullptr);
    for (const char* button : {"tbsolidline", "tbWigglyline", "tblinechgattr", "tbEndLinemode"})
        EXPECT_NE(window.ToolBars()->ToolBar("ToolBarLine")->findChild<QWidget*>(button), nullptr) << button;
    // The spacing has no meaning for a solid line, which the mode starts with; choosing the wiggly
    // one enables it.
    EXPECT_FALSE(spacing->isEnabled());
    ASSERT_TRUE(commands.Run("acLine3"));
    ASSERT_TRUE(commands.Run("acWiggly"));
    EXPECT_TRUE(spacing->isEnabled());
    EXPECT_TRUE(commands.Action("acWiggly")->isChecked());
    EXPECT_FALSE(commands.Action("acSolid")->isChecked());
    // One number sets two fields: the stored line must have both its segment and its gap at 8.
    spacing->setValue(8);
    Drag(At(100, -40), At(180, -40));
    Click(At(1, 1), Qt::RightButton);

    // The thickness of 3 chosen for the line must not carry over. The hairpin starts from the
    // default and is then set to 0.
    ASSERT_TRUE(commands.Run("acHairpin"));
    // Each mode starts from the default thickness and a solid line.
    EXPECT_TRUE(commands.Action("acLine" + std::to_string(window.Settings().DefaultLineWidth))->isChecked());
    ASSERT_TRUE(commands.Run("acLine0"));
    Drag(At(260, 40), At(360, 48));

    ASSERT_TRUE(commands.Run("acCurve"));
    ASSERT_TRUE(commands.Run("acCurve4"));
    ASSERT_TRUE(commands.Run("acDotCurve"));
    ASSERT_TRUE(commands.Run("tbvertcurve"));
    Click(At(400, -30));
    Click(At(440, -44));
    // The tool bar's button ends the curve as the right button does, here with two points.
    ASSERT_TRUE(commands.Run("tbendcurvemode"));
    EXPECT_EQ(session.EditMode, emMusic);

    const std::vector<TScoreObject> lines = ObjectsOf(1, otLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line.ldep, 3);
    EXPECT_EQ(lines[0].line.ltyp, 2);
    EXPECT_EQ(lines[0].line.seg, 8);
    EXPECT_EQ(lines[0].line.gap, 8);
    const std::vector<TScoreObject> hairpins = ObjectsOf(1, otHairpin);
    ASSERT_EQ(hairpins.size(), 1u);
    EXPECT_EQ(hairpins[0].hairpin.deep, 0);
    const std::vector<TScoreObject> curve = ObjectsOf(1, otCurve);
    ASSERT_EQ(curve.size(), 2u);
    for (const TScoreObject& point : curve) {
        EXPECT_EQ(point.curve.cdep, 4);
        // Compared as a whole, so that both points carry the dots and the tick and no other
        // attribute.
        EXPECT_EQ(point.curve.catt, CurveDotted | CurveTick);
    }
}

TEST_F(DrawingModesTest, AStyleOfTheLineMenuChangesTheSelectedLineInOneEdit)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // The command and the six style fields expected after it. Dash and break bring values of their
    // own, while wiggly and solid keep the segment and gap that the line had.
    struct StyleCase {
        const char* command;
        std::uint8_t ltyp, seg, gap, leg, wend, legdir;
    };
    // The line starts solid, with segment 7, gap 9 and no legs.
    const StyleCase cases[] = {
        {"acDash", 1, 0, 5, 0, 0, 0},
        {"aclineBreak", 3, 0, 20, 15, 6, 1},
        {"acWiggly", 2, 7, 9, 0, 0, 0},
        {"acSolid", 0, 7, 9, 0, 0, 0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.command);
        TStave& stave = score.Stave(1);
        // This reference is good only until the refresh below, which may move objects to other
        // places; afterwards the line is looked for by its type.
        TScoreObject& line = stave.objects[++stave.nobj];
        ClearObject(line);
        line.typ = otLine;
        line.sy = NoSymbol;
        line.x = std::int16_t(stave.minx + 300);
        line.y = stave.sy - 40;
        line.line.relx = 60;
        line.line.seg = 7;
        line.line.gap = 9;
        StaveRefresh(score, session, 1);
        // The search has no upper bound. It ends because the line was just added and the line of
        // the case before has lost its type.
        int index = 1;
        while (score.Stave(1).objects[index].typ != otLine)
            ++index;
        const std::string before = Bytes(1);
        window.SetModified(false);
        // The focus names the line and focusSelected marks it as selected. All three are needed
        // for the command to change the object and not just the tool.
        session.FocusStave = 1;
        session.FocusObject = index;
        window.Edit().focusSelected = true;

        ASSERT_TRUE(window.Commands().Run(c.command));
        const TLineData& changed = score.Stave(1).objects[index].line;
        EXPECT_EQ(changed.ltyp, c.ltyp);
        EXPECT_EQ(changed.seg, c.seg);
        EXPECT_EQ(changed.gap, c.gap);
        EXPECT_EQ(changed.leg, c.leg);
        EXPECT_EQ(changed.wend, c.wend);
        EXPECT_EQ(changed.legdir, c.legdir);
        EXPECT_TRUE(window.Modified());
        // The tool takes over the style as well, so the next line drawn would look like the one
        // just changed.
        EXPECT_EQ(window.Edit().lineStyle, c.ltyp);

        int undone = 0;
        bool restored = false;
        // All the fields a style sets must go back in a single step.
        UndoStep(score, session, undone, restored, false, {});
        EXPECT_TRUE(Bytes(1) == before);
        // Retiring the line keeps the search of the next case from stopping at this one.
        score.Stave(1).objects[index].typ = otNothing;
        StaveRefresh(score, session, 1);
    }
    // Without a selected focus only the tool changes.
    window.Edit().focusSelected = false;
    const std::string before = Bytes(1);
    ASSERT_TRUE(window.Commands().Run("acDash"));
    EXPECT_EQ(window.Edit().lineStyle, 1);
    EXPECT_TRUE(Bytes(1) == before);
}

} // namespace

namespace {

TEST_F(DrawingModesTest, UAndLowerUSlurTwoSelectedNotesOfOneStave)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // Finds a note's place by its x. The answer 0 means there is none, as places start at 1.
    const auto noteAt = [&score](int stave, int x) {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otNote && score.Stave(stave).objects[i].x == x)
                return i;
        return 0;
    };
    const int a = noteAt(1, 130);
    const int b = noteAt(1, 195);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // The key leaves several-selected mode when it slurs.
    const auto slurKey = [&](int staveB, int noteB, char key) {
        window.SetMode(emMultiSelect);
        session.SelectionCount = 0;
        SelectionAdd(score, session, 1, a);
        SelectionAdd(score, session, staveB, noteB);
        const QString text = QString(QChar(key));
        const Qt::KeyboardModifiers mods = key == 'U' ? Qt::ShiftModifier : Qt::NoModifier;
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_U, mods, text);
            QApplication::sendEvent(window_.data(), &event);
        }
        // A pair on one stave is dealt with and ends the selecting; a pair on two staves leaves
        // the mode on.
        EXPECT_EQ(session.EditMode, staveB == 1 ? emMusic : emMultiSelect);
    };
    // These refer to the notes in the score itself, so they show the links as each key changes
    // them. A slur adds no object, and so both places stay valid.
    const TNoteData& first = score.Stave(1).objects[a].note;
    const TNoteData& second = score.Stave(1).objects[b].note;
    const std::string before = Bytes(1);

    // The three keys go through the whole cycle: U links the notes with t_ov at 1, u on the
    // slurred pair keeps the link and sets t_ov to 0, and a second u takes the slur away, which
    // leaves the stave exactly as before.
    slurKey(1, b, 'U');
    EXPECT_EQ(first.t_rt, b);
    EXPECT_EQ(second.t_lf, a);
    EXPECT_EQ(second.t_ov, 1);
    EXPECT_TRUE(window.Modified());
    slurKey(1, b, 'u');
    EXPECT_EQ(first.t_rt, b);
    EXPECT_EQ(second.t_ov, 0);
    slurKey(1, b, 'u');
    EXPECT_EQ(first.t_rt, 0);
    EXPECT_TRUE(Bytes(1) == before);

    // Notes of two staves are no pair for a slur.
    const std::string two = Bytes(2);
    slurKey(2, noteAt(2, 195), 'U');
    EXPECT_TRUE(Bytes(1) == before);
    EXPECT_TRUE(Bytes(2) == two);
}

} // namespace

namespace {

TEST_F(DrawingModesTest, ATempoMarkStandsAboveTheTopStaveAndOnlyWarnsBelowIt)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // Accepts the dialog without touching its fields, so the mark gets the values that the dialog
    // opens with.
    const DialogExec accept = [](QDialog&) { return int(QDialog::Accepted); };
    // Stave 2 is not the top one, so the message comes and no object is left in hand.
    session.CurStave = 2;
    EXPECT_FALSE(PlaceWithDialog(window.Context(), otTempo, accept));
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{LoadStr(1092)});
    EXPECT_FALSE(session.ObjectPending);

    session.CurStave = 1;
    session.InsertX = 300;
    boxes_.clear();
    ASSERT_TRUE(PlaceWithDialog(window.Context(), otTempo, accept));
    ASSERT_TRUE(session.ObjectPending);
    EXPECT_EQ(session.PendingObject.typ, otTempo);
    EXPECT_EQ(session.PendingObject.x, 300);
    // The height is worked out from the stave's line: up by the double stave gap and then 30 more.
    EXPECT_EQ(session.PendingObject.y, score.Stave(1).sy - DoubleStaveGap(score, 1) - 30);
    EXPECT_FALSE(session.PendingObject.tempo.trel);
    EXPECT_EQ(session.PendingObject.tempo.tdur, durCrotchet);
    EXPECT_EQ(session.PendingObject.tempo.tdots, 0);
    EXPECT_EQ(session.PendingObject.tempo.tbpm, 120);
    // Accepting the dialog only puts the mark in hand. It reaches the stave, and marks the score
    // as modified, with this call.
    PlacePendingObject(window.EditedScore(), window.Session(), window.Edit(), false);
    EXPECT_EQ(ObjectsOf(1, otTempo).size(), 1u);
    EXPECT_TRUE(window.Modified());
}

} // namespace

namespace {

TEST_F(DrawingModesTest, TheAttachmentStringsShowWhileTheButtonIsHeld)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // A line whose start lies 40 pixels above stave 1 and 100 into it: its
    // string rises at 45 degrees from the stave's centre line.
    TStave& stave = score.Stave(1);
    TScoreObject& line = stave.objects[++stave.nobj];
    ClearObject(line);
    line.typ = otLine;
    line.sy = NoSymbol;
    line.x = std::int16_t(stave.minx + 300);
    line.y = stave.sy - 40;
    line.line.relx = 60;
    StaveRefresh(score, session, 1);
    // The line was written straight into the stave, so the page has to be drawn again before it
    // can serve as the picture without strings.
    window.PageImage().drawall(1);
    const QImage before = window.PageImage().PageBitmap().copy();

    // Held on the main tool bar's button, as the user holds it.
    auto* button = window.ToolBars()->ToolBar("ToolBar1")->findChild<QToolButton*>("tbstrings");
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton);
    const QImage shown = window.PageImage().PageBitmap().copy();
    EXPECT_NE(shown, before);
    // Halfway along the string, 20 pixels above the centre line.
    const QPoint middle(stave.minx + 300 - 20, stave.sy - 20);
    EXPECT_NE(shown.pixel(middle), before.pixel(middle));
    QTest::mouseRelease(button, Qt::LeftButton);
    // Every pixel must be back as it was, including those of notes and lines that the strings
    // crossed.
    EXPECT_EQ(window.PageImage().PageBitmap(), before);
}

// A multi-bar rest placed with the symbol tool asks its length and the bars
// after it are numbered again; a refused length stores 0, which numbering
// then counts (and keeps) as one bar, no digits standing above the rest.
TEST_F(DrawingModesTest, AMultiBarRestAsksItsLength)
{
    // Takes the place of the fixture's own chooser for this test; TearDown removes it like the
    // other.
    SetSymbolChooser([](ScoreView&) { return std::optional<TSymbolChoice>(TSymbolChoice{SymMultiBarRest, false}); });
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    struct Case {
        const char* typed;
        int stored;
        std::vector<std::string> errors;
    };
    const Case cases[] = {{"6", 6, {}}, {"0", 1, {"Bad number format."}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_.clear();
        // The answer has to be ready before the click, as placing the rest is what asks for it.
        boxes_.AnswerText(c.typed);
        ASSERT_TRUE(window.Commands().Run("acSymbol"));
        Move(At(540, 0));
        Click(At(560, 0));
        const std::vector<TScoreObject> rests = ObjectsOf(1, otSymbolRow);
        ASSERT_EQ(rests.size(), 1u);
        EXPECT_EQ(rests[0].row.spare, c.stored);
        EXPECT_EQ(boxes_.texts(MessageKind::Error), c.errors);
        if (c.stored == 6) {
            // The bar line after the rest's bar: 2 + 6.
            int number = 0;
            for (int i = 1; i <= score.Stave(1).nobj; ++i)
                if (score.Stave(1).objects[i].typ == otBarline && score.Stave(1).objects[i].x == 690)
                    number = score.Stave(1).objects[i].barline.bn;
            // The number is looked for on the bar line at x 690. It stays at 0, and fails, if no
            // such bar line is found.
            EXPECT_EQ(number, 8);
        }
        int stave = 0;
        bool restored = false;
        // Takes the rest off again, so that the next case finds exactly one on the stave as well.
        UndoStep(score, session, stave, restored, false, {});
    }
}

} // namespace

namespace {

TEST_F(DrawingModesTest, AShapeIsSizedByItsKindFromItsFirstCorner)
{
    struct SizeCase {
        std::uint8_t code;
        Point to;
        std::int16_t p1x, p1y;
    };
    // First corner (or centre) at (100, 200), size 7 and 9 before.
    const SizeCase cases[] = {
        {0, {140, 220}, 40, 20},    // rectangle: width and height
        {5, {90, 180}, -10, -20},   // solid ellipse drawn up and left
        {2, {103, 204}, 5, 9},      // circle: radius, height kept
        {7, {100, 190}, 10, 9},     // solid square: half its side
        {6, {101, 201}, 1, 9},      // rounded to the nearest pixel
        {9, {140, 220}, 7, 9},      // no such shape: the size is kept
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(int(c.code));
        TScoreObject shape;
        ClearObject(shape);
        shape.x = 100;
        shape.y = 200;
        // The old size differs from the results worked out from the points, so a field that should
        // be left alone shows it by still holding 7 or 9.
        shape.draw.p1x = 7;
        shape.draw.p1y = 9;
        SizeShape(shape, c.code, c.to);
        EXPECT_EQ(shape.draw.p1x, c.p1x);
        EXPECT_EQ(shape.draw.p1y, c.p1y);
    }
}

TEST_F(DrawingModesTest, ShapeModeShowsItsHintAndEscOrTheRightButtonLeaveNothingBehind)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    // Changed after opening: the window follows the fixture's settings as they stand, and the page
    // hint depends on this level.
    settings_.UserLevel = 2;
    window.PageImage().drawall(1);
    const QImage page = window.PageImage().PageBitmap().copy();
    const std::string before = Bytes(1);
    window.SetModified(false);

    // A cancelled shapes window leaves music mode as it was.
    shapeChoice_.reset();
    // The command itself still counts as run when the shapes window is cancelled, so the mode and
    // the button are what show that nothing was begun.
    ASSERT_TRUE(window.Commands().Run("acShape"));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(window.Commands().Action("acShape")->isChecked());

    shapeChoice_ = TShapeChoice{4, TDrawobjectData{0, 0, 0, 3, 0, 0}};
    struct Leave {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Leave> leaves = {
        {"Esc",
         [this] {
             for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                 QKeyEvent esc(type, Qt::Key_Escape, Qt::NoModifier, "\x1b");
                 QApplication::sendEvent(window_.data(), &esc);
             }
         }},
        {"right button", [this] { Click(At(300, -20), Qt::RightButton); }},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(window.Commands().Run("acShape"));
        EXPECT_EQ(session.EditMode, emShape);
        EXPECT_TRUE(window.Commands().Action("acShape")->isChecked());
        // The hint is made of two strings of the resource, joined without anything between them.
        EXPECT_EQ(window.Pointer()->ModeHintText().toStdString(), LoadStr(568) + LoadStr(569));
        Move(At(200, -70));
        // The click fixes the first corner, and the following move shows the shape being sized. It
        // is left there, half drawn, with nothing yet on the stave.
        Click(At(220, -60));
        Move(At(260, -30));
        EXPECT_NE(window.PageImage().PageBitmap(), page);
        l.leave();
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_TRUE(Bytes(1) == before);
        EXPECT_FALSE(window.Modified());
        EXPECT_TRUE(window.Pointer()->ModeHintText().isEmpty());
        // Both the outline of the shape and the hint must be off the page, down to the last pixel.
        EXPECT_TRUE(window.PageImage().PageBitmap() == page);
    }

    // Level 3 users get no page hints, not even the shape's.
    settings_.UserLevel = 3;
    ASSERT_TRUE(window.Commands().Run("acShape"));
    EXPECT_TRUE(window.Pointer()->ModeHintText().isEmpty());
    window.SetMode(emMusic);
}

TEST_F(DrawingModesTest, LeavingLineModeTakesTheAttachLineOffWhereverThePointerWas)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    window.PageImage().drawall(1);
    ASSERT_TRUE(window.Commands().Run("acLinemode"));
    // A line across the top of stave 1: its band is stave 1's.
    Drag(At(100, -60), At(180, 10));
    // Below the next stave, which the band's redraw leaves be.
    Move(At(400, 300));
    Click(At(400, 300), Qt::RightButton);
    ASSERT_EQ(session.EditMode, emMusic);
    // A strip from the row after stave 2 down to the row the pointer was on. With stave 2 ending
    // at 400 and stave 1's line at 150 it is 50 high and covers rows 401 to 450.
    const QRect below(0, score.Stave(2).maxy + 1, window.PageImage().PageBitmap().width(), score.Stave(1).sy + 300 - score.Stave(2).maxy);
    // Taken before the full redraw, so a piece of the attach line left under the stave is still in
    // it and makes the comparison with the fresh page fail.
    const QImage left = window.PageImage().PageBitmap().copy(below);
    window.PageImage().drawall(1);
    EXPECT_TRUE(window.PageImage().PageBitmap().copy(below) == left);
}

} // namespace

namespace {

TEST_F(DrawingModesTest, TheSymbolToolWarnsOfNotesAndAccidentalsAndHintsByGlyph)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    struct SymbolCase {
        const char* what;
        std::uint8_t glyph;
        std::uint8_t level;
        // Both numbers name the first of two strings that are shown joined: 750 stands for 750 and
        // 751 together.
        int warning;   // 0: none
        int hint;      // 0: none shown
    };
    const SymbolCase cases[] = {
        {"a crotchet", 25, 2, 750, 562},
        {"the last note glyph", 156, 1, 750, 562},
        {"a flat", 45, 2, 752, 562},
        {"a double sharp", 229, 1, 752, 562},
        {"a crotchet at level 3", 25, 3, 0, 0},
        {"a multi-bar rest", 137, 2, 0, 556},
        {"a bar repeat", 70, 2, 0, 556},
        {"a trill extension", 180, 2, 0, 558},
        {"a trill", TrillGlyph, 1, 0, 562},
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The level and the glyph have to be set before the command, because the warning and the
        // hint are chosen as the mode is entered.
        settings_.UserLevel = c.level;
        symbolGlyph_ = c.glyph;
        boxes_.clear();
        ASSERT_TRUE(window.Commands().Run("acSymbol"));
        ASSERT_EQ(session.EditMode, emSymbol);
        if (c.warning)
            EXPECT_EQ(boxes_.texts(), std::vector<std::string>{LoadStr(c.warning) + LoadStr(c.warning + 1)});
        else
            EXPECT_TRUE(boxes_.messages().empty());
        EXPECT_EQ(window.Pointer()->ModeHintText().toStdString(), c.hint ? LoadStr(c.hint) + LoadStr(c.hint + 1) : "");
        // Leaves the mode without placing anything, so each case starts from music mode and with
        // the hint gone.
        Click(At(300, -60), Qt::RightButton);
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_TRUE(window.Pointer()->ModeHintText().isEmpty());
    }
    // Music mode chosen from the menu takes the hint away too.
    settings_.UserLevel = 2;
    ASSERT_TRUE(window.Commands().Run("acSymbol"));
    EXPECT_FALSE(window.Pointer()->ModeHintText().isEmpty());
    ASSERT_TRUE(window.Commands().Run("EnterMusicClick"));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_TRUE(window.Pointer()->ModeHintText().isEmpty());
}

TEST_F(DrawingModesTest, ExtraInformationSwitchesTheScreensMarksInMusicModeOnly)
{
    TMDIChild& window = Open();
    window.PageImage().drawall(1);
    const QImage shown = window.PageImage().PageBitmap().copy();
    QAction* item = window.Commands().Action("miScreeninfo");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());

    ASSERT_TRUE(window.Commands().Run("miScreeninfo"));
    EXPECT_EQ(window.Settings().ScreenInfoFlags, 0);
    // The menu's tick has to follow the flags in both directions.
    EXPECT_FALSE(item->isChecked());
    // The stave names go from the page.
    const QImage plain = window.PageImage().PageBitmap().copy();
    EXPECT_NE(plain, shown);

    // While an object is pending the switch stays as it is.
    ASSERT_TRUE(PlaceWithDialog(window.Context(), otTempo, [](QDialog&) { return int(QDialog::Accepted); }));
    // The command's own answer is not checked. What counts is that the flags and the tick stay as
    // they were.
    window.Commands().Run("miScreeninfo");
    EXPECT_EQ(window.Settings().ScreenInfoFlags, 0);
    EXPECT_FALSE(item->isChecked());
    // Esc drops it (another mode is refused while it is in hand).
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent esc(type, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QApplication::sendEvent(window_.data(), &esc);
    }
    // This mode change doubles as the check that Esc dropped the pending tempo mark, since it
    // would be refused otherwise.
    window.SetMode(emLine);
    EXPECT_EQ(window.Session().EditMode, emLine);
    // The switch works in music mode only, so line mode has to be left before it is tried again.
    window.SetMode(emMusic);

    ASSERT_TRUE(window.Commands().Run("miScreeninfo"));
    // Switching back on sets all eight flags at once, as switching off cleared them all.
    EXPECT_EQ(window.Settings().ScreenInfoFlags, 255);
    EXPECT_TRUE(item->isChecked());
    EXPECT_NE(window.PageImage().PageBitmap(), plain);
}

} // namespace

namespace {

TEST_F(DrawingModesTest, ASlurTurnsIntoACurveInOneEditAndAFullStaveRefuses)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // Looks a note up by its x, and does so anew after each change: points put in between move the
    // notes behind them to other places.
    const auto noteAt = [&score](int x) {
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (score.Stave(1).objects[i].typ == otNote && score.Stave(1).objects[i].x == x)
                return i;
        return 0;
    };
    const int a = noteAt(130);
    const int b = noteAt(195);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_NE(score.Stave(1).objects[a].note.p, score.Stave(1).objects[b].note.p);
    // The slur is made by hand and needs both links, the left note naming the right one's place
    // and the other way round.
    score.Stave(1).objects[a].note.t_rt = std::uint8_t(b);
    score.Stave(1).objects[b].note.t_lf = std::uint8_t(a);
    const std::string before = Bytes(1);
    window.SetModified(false);
    session.FocusStave = 1;
    // The command works from the focused note, here the right end of the slur.
    session.FocusObject = b;

    ASSERT_TRUE(window.Commands().Run("miConvertslurtocurve"));
    EXPECT_EQ(ObjectsOf(1, otCurve).size(), 3u);
    // The curve replaces the slur, so both links must be gone or the arc would be drawn twice.
    EXPECT_EQ(score.Stave(1).objects[noteAt(195)].note.t_lf, 0);
    EXPECT_EQ(score.Stave(1).objects[noteAt(130)].note.t_rt, 0);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Slur/tie converted. You can now edit the curve points."});
    EXPECT_TRUE(window.Modified());
    int stave = 0;
    bool restored = false;
    // A single step must remove all three points and put both links back.
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_TRUE(restored);
    EXPECT_TRUE(Bytes(1) == before);

    // Too full for three more points: nothing changes, nothing to undo.
    TStave& st = score.Stave(1);
    // Three more points would make 251 objects, one over the limit. The undo has restored the
    // slur, so there is still one to convert, and the refusal can only come from the lack of room.
    for (int extra = 0; st.nobj < 248; ++extra) {
        TScoreObject& o = st.objects[++st.nobj];
        ClearObject(o);
        o.typ = otSymbolRow;
        o.sy = TrillGlyph;
        o.x = std::int16_t(st.minx + 400 + 2 * extra);
        o.y = st.sy - 90;
    }
    StaveRefresh(score, session, 1);
    // The refresh may have moved the note, so its place is looked up again before the focus is put
    // on it.
    session.FocusObject = noteAt(195);
    const std::string full = Bytes(1);
    const int undos = UndoCount;
    boxes_.clear();
    window.SetModified(false);
    window.Commands().Run("miConvertslurtocurve");
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Stave 1 is too complex to convert. Operation abandoned."});
    EXPECT_TRUE(Bytes(1) == full);
    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(window.Modified());
}

} // namespace
