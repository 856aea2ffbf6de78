// The score window's pointer: mouse events sent to the page image (the
// window's MainImage widget) of a loaded score, checking the focus, the
// objects moved, the undo ring and the block actions.
#include "gui/edit_recorder.h"
#include "gui/score_window_fixture.h"
#include "gui/small_score.h"
#include "gui/status_line_recorder.h"
#include "files/save_test_doubles.h"

#include "model/block_state.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/selection.h"
#include "model/services.h"
#include "platform/paths.h"
#include "model/chord_layout.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/surface.h"
#include "render/gui/text_metrics.h"
#include "window/edit_state.h"
#include "window/mode_hints.h"
#include "window/gui/score_window.h"
#include "window/gui/score_commands.h"
#include "window/gui/file_commands.h"
#include "model/edit_transaction.h"
#include "window/gui/keyboard_entry.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/keyboard_movement.h"
#include "window/gui/pointer_focus.h"
#include "window/pointer_hits.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int g_blockAnswer = 2;
// Looks at the window while the block dialog is up.
std::function<void()> g_whileBlockDialog;
int AnswerBlockDialog(bool)
{
    if (g_whileBlockDialog)
        g_whileBlockDialog();
    return g_blockAnswer;
}

class MouseEditingTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

protected:
    void SetUp() override
    {
        SetTextMetrics(&metrics_);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        SetScoreWindowHooks({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = 1;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        SetBlockActionChooser(AnswerBlockDialog);
        folder_ = fs::path(platform::DataFolder()) / "mouse_editing_test";
        fs::create_directories(folder_);

        const std::string file = (folder_ / "score.scv").string();
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, Systems());
            ASSERT_TRUE(small_score::Write(score, session, file));
        }
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        ASSERT_FALSE(window_.isNull());
        ASSERT_TRUE(window_->LoadSucceeded());
        window_->SetEditUnlocked(true);
        window_->ChangeSettings().HintShowCounts = {0, 0};
        image_ = window_->Pointer()->MainImage();
        boxes_.clear();
    }
    // The systems of two staves of the score loaded.
    virtual int Systems() const { return 2; }

    void TearDown() override
    {
        SetBlockActionChooser(nullptr);
        if (window_) {
            window_->SetModified(false);
            delete window_.data();
        }
        SetTextMetrics(nullptr);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers mods)
    {
        QMouseEvent event(type, QPointF(p), QPointF(image_->mapToGlobal(p)), button, held, mods);
        QApplication::sendEvent(image_, &event);
    }
    void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, held, mods);
    }
    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, p, button, button, mods);
    }
    void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonRelease, p, button, Qt::NoButton, mods);
    }
    // Press, moves in steps with the button held, release; the keys held
    // while moving may differ from those held at the press.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Drag(from, to, mods, mods);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers pressMods, Qt::KeyboardModifiers moveMods)
    {
        Move(from, Qt::NoButton, pressMods);
        Press(from, Qt::LeftButton, pressMods);
        const QPoint half = from + (to - from) / 2;
        Move(half, Qt::LeftButton, moveMods);
        Move(to, Qt::LeftButton, moveMods);
        Release(to, Qt::LeftButton, moveMods);
    }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Move(p, Qt::NoButton, mods);
        Press(p, button, mods);
        Release(p, button, mods);
    }

    // The first object of the stave of the type at x; 0 for none.
    int Find(int stave, TObjectType type, int x) const
    {
        const TStave& s = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == type && s.objects[i].x == x)
                return i;
        return 0;
    }
    // The first object of the type (the stave's objects are kept in x
    // order, so indices change as objects move).
    TScoreObject& First(int stave, TObjectType type)
    {
        TStave& s = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == type)
                return s.objects[i];
        ADD_FAILURE() << "no object of type " << int(type);
        return s.objects[0];
    }
    int Count(int stave, TObjectType type) const
    {
        const TStave& s = window_->EditedScore().Stave(stave);
        int n = 0;
        for (int i = 1; i <= s.nobj; ++i)
            n += s.objects[i].typ == type;
        return n;
    }
    // Where the pointer picks the note: its head.
    QPoint NoteHandle(int stave, int index) const
    {
        const TScoreObject& o = window_->EditedScore().Stave(stave).objects[index];
        return QPoint(o.note.headX, o.y);
    }
    TScoreObject& Add(int stave, TObjectType type, int x, int y)
    {
        TScoreObject& o = small_score::Append(window_->EditedScore(), stave, type, x);
        o.y = y;
        return o;
    }
    int PixelsNear(QPoint p, Colour colour, int r = 8) const
    {
        int n = 0;
        for (int y = p.y() - r; y <= p.y() + r; ++y)
            for (int x = p.x() - r; x <= p.x() + r; ++x)
                n += PixelColour(window_->PageImage().PageBitmap(), x, y) == colour;
        return n;
    }
    int EditPixelsNear(QPoint p, int r = 8) const { return PixelsNear(p, window_->Settings().EditColour, r); }

    QtTextMetrics metrics_;
    fs::path folder_;
    RecordingMessageBoxes boxes_;
    QPointer<TMDIChild> window_;
    QWidget* image_ = nullptr;
};

TEST_F(MouseEditingTest, TheFocusFollowsThePointerAndIsHighlighted)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int note = Find(1, otNote, 195);
    ASSERT_GT(note, 0);
    const QPoint head = NoteHandle(1, note);
    ASSERT_EQ(EditPixelsNear(head), 0);

    Move(head);
    EXPECT_EQ(session.FocusStave, 1);
    EXPECT_EQ(session.FocusObject, note);
    EXPECT_TRUE(window_->Edit().focusSelected);
    EXPECT_EQ(GrabbedPart, gpObject);
    EXPECT_EQ(session.PendingObject.x, 195);   // the focus object's copy
    EXPECT_GT(EditPixelsNear(head), 0);

    // Off every object: the focus goes and the note is back in ink.
    Move(QPoint(head.x() + 30, score.Stave(1).sy + 60));
    EXPECT_EQ(session.FocusObject, -1);
    EXPECT_EQ(session.FocusStave, -1);
    EXPECT_FALSE(window_->Edit().focusSelected);
    EXPECT_EQ(EditPixelsNear(head), 0);
}

TEST_F(MouseEditingTest, TheHighlightGoesWhenTheFocusMovesWithoutThePointerLeaving)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int note = Find(1, otNote, 195);
    ASSERT_GT(note, 0);
    const QPoint head = NoteHandle(1, note);

    // A press beside the note, with no move before it.
    Move(head);
    ASSERT_GT(EditPixelsNear(head), 0);
    const QPoint beside(head.x() + 30, score.Stave(1).sy);
    Press(beside);
    Release(beside);
    EXPECT_EQ(session.FocusObject, -1);
    EXPECT_EQ(EditPixelsNear(head), 0);

    // "@" takes the focus to the object nearest the insertion point.
    Move(head);
    ASSERT_GT(EditPixelsNear(head), 0);
    window_->Pointer()->SetInsertX(head.x() + 200);
    QTest::keyClick(window_.data(), '@');
    ASSERT_EQ(session.FocusStave, 1);
    EXPECT_NE(session.FocusObject, note);
    EXPECT_EQ(EditPixelsNear(head), 0);
}

// The object under the pointer when another is taken in hand stops being
// the focus: the keys that follow are the object in hand's, so the first
// Space places it, and the object pointed at goes back to ink.
TEST_F(MouseEditingTest, TheFirstSpacePlacesTheObjectTakenInHandOverAnotherObject)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const QPoint clef(45, score.Stave(1).sy);
    const auto acceptDialogs = [](const char* command, TMDIChild& window) {
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        accept.start(10);
        window.Commands().Action(command)->trigger();
    };
    struct Case {
        const char* what;
        TObjectType type;
        std::function<void()> take;
    };
    const Case cases[] = {
        {"Add > Key signature", otKeysig, [&] { acceptDialogs("PlaceKeysignature", *window_); }},
        {"Add > Time signature", otTimesig, [&] { acceptDialogs("PlaceTimeSignature", *window_); }},
        {"Ctrl+Q", otClef, [&] { QTest::keyClick(window_.data(), Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.CurStave = 1;
        window_->Pointer()->SetInsertX(560);
        Move(clef + QPoint(1, 0));
        Move(clef);
        ASSERT_EQ(session.FocusObject, Find(1, otClef, 45));
        ASSERT_GT(EditPixelsNear(clef), 0);
        const int objects = score.Stave(1).nobj;
        const int ofType = Count(1, c.type);
        boxes_.Answer(mrNo);   // on its own stave
        c.take();
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, c.type);
        EXPECT_FALSE(window_->Edit().focusSelected);
        EXPECT_EQ(EditPixelsNear(clef), 0);

        QTest::keyClick(window_.data(), Qt::Key_Space);
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_EQ(score.Stave(1).nobj, objects + 1);
        EXPECT_EQ(Count(1, c.type), ofType + 1);
        EXPECT_GT(session.InsertX, 560);
    }
}

TEST_F(MouseEditingTest, NothingIsFoundWhileTheScoreIsLockedOrOnASmallStave)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int note = Find(1, otNote, 195);
    const QPoint head = NoteHandle(1, note);
    window_->SetEditUnlocked(false);
    Move(head);
    EXPECT_EQ(session.FocusObject, -1);
    // A drag does not start either: the click only moves the insertion point.
    Drag(head, head + QPoint(20, 0));
    EXPECT_EQ(score.Stave(1).objects[note].x, 195);
    EXPECT_EQ(session.EditMode, emMusic);

    window_->SetEditUnlocked(true);
    score.Stave(1).size = 1;
    Move(head + QPoint(1, 0));
    EXPECT_EQ(session.FocusObject, -1);
    EXPECT_EQ(session.FocusStave, -1);
}

TEST_F(MouseEditingTest, AClickOnPaperMovesTheInsertionPointToTheNearestStave)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const QPoint p(505, score.Stave(2).sy + 12);
    Click(p);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.InsertX, 505);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_FALSE(window_->Modified());
}

TEST_F(MouseEditingTest, DraggingANoteMovesItAcrossOnlyAndCanBeUndone)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int note = Find(1, otNote, 195);
    const int y = score.Stave(1).objects[note].y;
    const int before = UndoCount;
    const QPoint head = NoteHandle(1, note);
    Drag(head, head + QPoint(22, 15));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(score.Stave(1).objects[note].x, 217);
    EXPECT_EQ(score.Stave(1).objects[note].y, y);
    EXPECT_GT(UndoCount, before);
    EXPECT_TRUE(window_->Modified());

    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(score.Stave(1).objects[note].x, 195);
}

TEST_F(MouseEditingTest, LineHandlesMoveTheirOwnEnd)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int sy = score.Stave(1).sy;
    TScoreObject& line = Add(1, otLine, 300, sy - 40);
    line.line.relx = 80;
    line.line.rely = 0;
    window_->PageImage().drawall(1);

    struct Case {
        const char* what;
        QPoint grab;
        QPoint by;
        Qt::KeyboardModifiers mods;
        int x, y, relx, rely;
    } cases[] = {
        {"end", {380, sy - 40}, {20, -10}, Qt::NoModifier, 300, sy - 40, 100, -10},
        {"start keeps the end", {300, sy - 40}, {-10, 6}, Qt::NoModifier, 290, sy - 34, 90, -6},
        {"middle moves it all", {340, sy - 40}, {10, 4}, Qt::NoModifier, 310, sy - 36, 80, 0},
        {"end with Shift stays level", {380, sy - 40}, {30, 5}, Qt::ShiftModifier, 300, sy - 40, 110, 0},
        {"end with Shift goes upright", {380, sy - 40}, {3, -20}, Qt::ShiftModifier, 300, sy - 40, 80, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TScoreObject& o = First(1, otLine);
            o.x = 300;
            o.y = sy - 40;
            o.line.relx = 80;
            o.line.rely = 0;
        }
        // Shift, which at the press would select, is taken up once the
        // drag has begun.
        Drag(c.grab, c.grab + c.by, Qt::NoModifier, c.mods);
        const TScoreObject& o = First(1, otLine);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
        EXPECT_EQ(o.line.relx, c.relx);
        EXPECT_EQ(o.line.rely, c.rely);
        EXPECT_EQ(session.EditMode, emMusic);
    }
}

TEST_F(MouseEditingTest, HairpinJawsOpenSymmetrically)
{
    Score& score = window_->EditedScore();
    const int sy = score.Stave(2).sy;
    TScoreObject& pin = Add(2, otHairpin, 300, sy + 40);
    pin.hairpin.hwid = 60;
    pin.hairpin.high = 8;
    window_->PageImage().drawall(1);
    // The lower jaw end dragged down, then the upper one dragged up: the
    // mouth widens both times; the whole hairpin moves by its start.
    Drag(QPoint(360, sy + 48), QPoint(370, sy + 53));
    EXPECT_EQ(First(2, otHairpin).hairpin.hwid, 70);
    EXPECT_EQ(First(2, otHairpin).hairpin.high, 13);
    Drag(QPoint(370, sy + 40 - 13), QPoint(370, sy + 40 - 16));
    EXPECT_EQ(First(2, otHairpin).hairpin.high, 16);
    EXPECT_EQ(First(2, otHairpin).x, 300);
    Drag(QPoint(300, sy + 40), QPoint(290, sy + 45));
    const TScoreObject& o = First(2, otHairpin);
    EXPECT_EQ(o.x, 290);
    EXPECT_EQ(o.y, sy + 45);
    EXPECT_EQ(o.hairpin.hwid, 70);
    EXPECT_EQ(o.hairpin.high, 16);
}

TEST_F(MouseEditingTest, AMelismaLineShrinksToNothingButNotBelow)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int sy = score.Stave(1).sy;
    TScoreObject& text = Add(1, otPageText, 300, sy + 45);
    text.piece.text = "la";
    text.piece.emel = 30;
    window_->PageImage().drawall(1);
    const int index = score.Stave(1).nobj;
    const QPoint handle(330, sy + 45 + FontDotCentre(score, text.piece.font, 1));
    Move(handle);
    ASSERT_EQ(session.FocusObject, index);
    EXPECT_EQ(GrabbedPart, gpEnd);
    Drag(handle, handle - QPoint(100, 0));
    EXPECT_EQ(First(1, otPageText).piece.emel, 0);
    EXPECT_EQ(First(1, otPageText).x, 300);
}

TEST_F(MouseEditingTest, CtrlDragMovesEveryTimeSignatureOfTheSystemAtThatX)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    ASSERT_NE(Find(1, otTimesig, 80), 0);
    ASSERT_NE(Find(2, otTimesig, 80), 0);
    const QPoint on(80, score.Stave(1).sy);
    Move(on);
    ASSERT_EQ(session.FocusObject, Find(1, otTimesig, 80));
    Drag(on, on + QPoint(12, 7), Qt::ControlModifier);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_NE(Find(1, otTimesig, 92), 0);
    EXPECT_NE(Find(2, otTimesig, 92), 0);
    EXPECT_EQ(First(2, otTimesig).y, score.Stave(2).sy);
    EXPECT_EQ(session.SelectionCount, 0);
}

TEST_F(MouseEditingTest, CtrlDragMovesTheFullTextsOfTheStaveAtThatHeight)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int y = score.Stave(1).sy - 70;
    for (const int x : {300, 420}) {
        TScoreObject& text = Add(1, otFulltext, x, y);
        text.fulltext.fstr = "Word";
    }
    Add(1, otFulltext, 360, y - 30).fulltext.fstr = "High";
    Add(2, otFulltext, 300, y).fulltext.fstr = "Next";
    StaveRefresh(score, session, 1);
    StaveRefresh(score, session, 2);
    const QPoint on(303, y + 3);
    Move(on);
    ASSERT_EQ(session.FocusObject, Find(1, otFulltext, 300));
    Drag(on, on + QPoint(12, 7), Qt::ControlModifier);
    EXPECT_EQ(session.EditMode, emMusic);
    // The texts at its height on its stave move with it, along both axes;
    // one higher up and one on another stave stay.
    EXPECT_NE(Find(1, otFulltext, 312), 0);
    EXPECT_NE(Find(1, otFulltext, 432), 0);
    EXPECT_EQ(score.Stave(1).objects[Find(1, otFulltext, 432)].y, y + 7);
    EXPECT_EQ(score.Stave(1).objects[Find(1, otFulltext, 360)].y, y - 30);
    EXPECT_EQ(score.Stave(2).objects[Find(2, otFulltext, 300)].y, y);
    EXPECT_EQ(session.SelectionCount, 0);
}

TEST_F(MouseEditingTest, ACtrlDraggedBarLineRespacesTheMusicOfItsTwoBars)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int bar = Find(1, otBarline, 400);
    ASSERT_NE(bar, 0);
    const QPoint on(400, score.Stave(1).sy);
    Move(on);
    ASSERT_EQ(session.FocusObject, bar);
    EditRecorder edits(*window_);
    Drag(on, on + QPoint(-40, 0), Qt::ControlModifier);
    // The drop is one edit: the system repainted once.
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 2)}));
    EXPECT_NE(Find(1, otBarline, 360), 0);
    EXPECT_NE(Find(1, otBarline, 690), 0);   // the next bar line stays
    EXPECT_NE(Find(1, otClef, 45), 0);       // before the music: untouched
    // The first bar's notes close up before the bar line, the second bar's
    // spread after it; their order is kept.
    std::vector<int> xs;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otNote)
            xs.push_back(score.Stave(1).objects[i].x);
    ASSERT_EQ(xs.size(), 8u);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_LT(xs[3], 360);
    EXPECT_LT(xs[3], 325);
    EXPECT_GT(xs[4], 360);
    EXPECT_LT(xs[4], 420);
    EXPECT_LT(xs[7], 690);
    EXPECT_TRUE(window_->Modified());
}

// A bar line dragged past the next one is packed in its drop, before the
// bars are numbered: the numbers run in order along the stave, and stay so
// once the window is back in music mode.
TEST_F(MouseEditingTest, ABarLineDraggedPastTheNextIsNumberedWhereItLands)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int bar = Find(1, otBarline, 400);
    ASSERT_NE(bar, 0);
    ASSERT_NE(Find(1, otBarline, 690), 0);
    const QPoint on(400, score.Stave(1).sy);
    Move(on);
    ASSERT_EQ(session.FocusObject, bar);
    Drag(on, QPoint(720, score.Stave(1).sy));
    ASSERT_NE(Find(1, otBarline, 720), 0);
    EXPECT_EQ(session.EditMode, emMusic);
    const TStave& stave = score.Stave(1);
    int lastNumber = -1;
    for (int i = 1; i <= stave.nobj; ++i) {
        const TScoreObject& o = stave.objects[i];
        EXPECT_FALSE(i > 1 && PacksBefore(o, stave.objects[i - 1])) << "object " << i << " at x " << o.x;
        if (o.typ != otBarline)
            continue;
        EXPECT_GE(o.barline.bn, lastNumber) << "bar line " << i << " at x " << o.x;
        lastNumber = o.barline.bn;
    }
}

// The drop keeps the focus on the object dragged, wherever the stave's
// order puts it: Delete at once, with the pointer still on it, deletes it.
TEST_F(MouseEditingTest, TheFocusStaysOnAnObjectDraggedPastAnother)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    ASSERT_NE(Find(1, otBarline, 400), 0);
    ASSERT_NE(Find(1, otBarline, 690), 0);
    const QPoint on(400, score.Stave(1).sy);
    Move(on);
    Drag(on, QPoint(720, score.Stave(1).sy));
    const int dropped = Find(1, otBarline, 720);
    ASSERT_NE(dropped, 0);
    EXPECT_EQ(session.FocusStave, 1);
    EXPECT_EQ(session.FocusObject, dropped);
    QTest::keyClick(window_.data(), Qt::Key_Delete);
    EXPECT_EQ(Find(1, otBarline, 720), 0);
    EXPECT_NE(Find(1, otBarline, 690), 0);
}

TEST_F(MouseEditingTest, CtrlDragMovesTheStaveAndEveryStaveBelowItOnThePage)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int sy1 = score.Stave(1).sy;
    const int sy2 = score.Stave(2).sy;
    const int sy4 = score.Stave(4).sy;
    const int before = UndoCount;
    const QPoint on(580, sy2 + 2);
    EditRecorder edits(*window_);
    Drag(on, on + QPoint(0, 25), Qt::ControlModifier);
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Page()}));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_EQ(score.Stave(1).sy, sy1);
    // The drag measures from the stave's line, where the pointer was put.
    EXPECT_EQ(score.Stave(2).sy, sy2 + 27);
    EXPECT_EQ(score.Stave(4).sy, sy4 + 27);
    EXPECT_GT(UndoCount, before);
    EXPECT_TRUE(window_->Modified());
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(score.Stave(2).sy, sy2);
    EXPECT_EQ(score.Stave(4).sy, sy4);
}

// Every stave of the score, byte for byte.
std::vector<std::vector<char>> ScoreBytes(const Score& score)
{
    std::vector<std::vector<char>> staves;
    for (int s = 0; s <= score.NStaves; ++s) {
        const char* bytes = reinterpret_cast<const char*>(&score.Stave(s));
        staves.emplace_back(bytes, bytes + sizeof(TStave));
    }
    return staves;
}

TEST_F(MouseEditingTest, ADraggedObjectChangesTheScoreOnlyWhenDropped)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int note = Find(1, otNote, 195);
    const QPoint head = NoteHandle(1, note);
    const auto before = ScoreBytes(score);
    const int undos = UndoCount;
    EditRecorder edits(*window_);
    Move(head);
    Press(head);
    Move(head + QPoint(10, 0), Qt::LeftButton);
    Move(head + QPoint(22, 0), Qt::LeftButton);
    // While dragging only the feedback shows the note at its new place.
    EXPECT_EQ(session.EditMode, emDragObject);
    EXPECT_TRUE(ScoreBytes(score) == before);
    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(window_->Modified());
    EXPECT_TRUE(edits.repaints.empty());
    EXPECT_GT(EditPixelsNear(head + QPoint(22, 0), 4), 0);

    Release(head + QPoint(22, 0));
    // The drop is one edit: the system saved for undo, the note moved, the
    // score marked and the system repainted once.
    EXPECT_EQ(score.Stave(1).objects[note].x, 217);
    EXPECT_EQ(UndoCount, undos + 2);   // a record per stave, one step
    EXPECT_EQ(edits.modifiedMarks, 1);
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 2)}));
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_TRUE(ScoreBytes(score) == before);
}

// A tempo mark plays from where it stands: taken by the pointer, its hint
// says that moving it left or right moves where the tempo changes. A note
// has no such hint, and the hint goes when the mark is dropped.
TEST_F(MouseEditingTest, DraggingATempoMarkSaysItMovesWhereTheTempoChanges)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    TScoreObject& mark = Add(1, otTempo, 250, score.Stave(1).sy - 50);
    mark.tempo.tdur = durCrotchet;
    mark.tempo.tbpm = 96;
    StaveRefresh(score, session, 1);
    const QPoint handle(250 + 2, score.Stave(1).objects[Find(1, otTempo, 250)].y + 5);
    const QString hint = QString::fromStdString(LoadStr(TempoMoveHint) + LoadStr(TempoMoveHint + 1));
    ASSERT_NE(hint, "");

    for (const int level : {1, 2}) {
        settings_.UserLevel = std::uint8_t(level);
        Move(handle);
        Press(handle);
        Move(handle + QPoint(12, 0), Qt::LeftButton);
        ASSERT_EQ(session.EditMode, emDragObject);
        EXPECT_EQ(window_->Pointer()->ModeHintText(), hint) << "level " << level;
        Release(handle + QPoint(12, 0));
        EXPECT_EQ(window_->Pointer()->ModeHintText(), "") << "level " << level;
        EXPECT_GT(Find(1, otTempo, 262), 0) << "the mark moved with the pointer";
        Drag(handle + QPoint(12, 0), handle);
    }

    // Level 3 users are spared page hints; a dragged note gets none.
    settings_.UserLevel = 3;
    Move(handle);
    Press(handle);
    Move(handle + QPoint(12, 0), Qt::LeftButton);
    EXPECT_EQ(window_->Pointer()->ModeHintText(), "");
    Release(handle);
    settings_.UserLevel = 1;
    const QPoint head = NoteHandle(1, Find(1, otNote, 195));
    Move(head);
    Press(head);
    Move(head + QPoint(10, 0), Qt::LeftButton);
    EXPECT_EQ(session.EditMode, emDragObject);
    EXPECT_NE(window_->Pointer()->ModeHintText(), hint);
    Release(head);
}

TEST_F(MouseEditingTest, EscOrAClickWithoutMovingLeavesTheScoreAsItWas)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const QPoint head = NoteHandle(1, Find(1, otNote, 195));
    const QPoint timesig(80, score.Stave(1).sy);
    const QPoint stave(580, score.Stave(2).sy + 2);
    struct Case {
        const char* what;
        QPoint from;
        QPoint by;
        Qt::KeyboardModifiers mods;
        bool esc;
    } cases[] = {
        {"a note, Esc", head, {20, 10}, Qt::NoModifier, true},
        {"a Ctrl group drag, Esc", timesig, {12, 0}, Qt::ControlModifier, true},
        {"a stave, Esc", stave, {0, 25}, Qt::ControlModifier, true},
        {"a note clicked", head, {0, 0}, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = ScoreBytes(score);
        const int undos = UndoCount;
        window_->SetModified(false);
        EditRecorder edits(*window_);
        Move(c.from, Qt::NoButton, c.mods);
        Press(c.from, Qt::LeftButton, c.mods);
        if (c.by != QPoint()) {
            Move(c.from + c.by / 2, Qt::LeftButton, c.mods);
            Move(c.from + c.by, Qt::LeftButton, c.mods);
        }
        if (c.esc) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
            QApplication::sendEvent(window_.data(), &press);
            EXPECT_EQ(session.EditMode, emMusic);
            // The feedback is gone from the page.
            EXPECT_EQ(EditPixelsNear(c.from + c.by, 4), 0);
        }
        Release(c.from + c.by, Qt::LeftButton, c.mods);
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_TRUE(ScoreBytes(score) == before);
        EXPECT_EQ(UndoCount, undos);
        EXPECT_FALSE(window_->Modified());
        EXPECT_EQ(edits.modifiedMarks, 0);
        EXPECT_EQ(session.SelectionCount, 0);
    }
}

TEST_F(MouseEditingTest, ACompressPickDragsTheNextObjectToTheRelease)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    ASSERT_TRUE(window_->Commands().Run("pushleft"));
    ASSERT_EQ(session.EditMode, emCompress);
    const int sy = score.Stave(1).sy;
    const auto before = ScoreBytes(score);
    UndoDiscard(UndoCount);
    Press(QPoint(300, sy + 20));
    EXPECT_EQ(session.CurStave, 1);
    EXPECT_EQ(session.InsertX, 300);
    // More than 5 pixels to the right: the compress works on the right side
    // and takes the first object right of the press.
    Move(QPoint(307, sy + 20), Qt::LeftButton);
    EXPECT_EQ(session.CompressDirection, cdRight);
    EXPECT_EQ(session.CompressLimitX, 325);
    Release(QPoint(312, sy + 20));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Find(1, otNote, 325), 0);
    EXPECT_NE(Find(1, otNote, 312), 0);
    EXPECT_NE(Find(1, otNote, 260), 0);   // left of the press: untouched
    EXPECT_TRUE(window_->Modified());
    // The drag wrote no record of its own: one step takes the compress back.
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_TRUE(ScoreBytes(score) == before);
    EXPECT_FALSE(UndoAvailable());
}

// Compress mode is worked with the mouse alone. As it is entered, the hint
// (at levels 1 and 2) and the status line (at every level) say how, and
// that Esc leaves it; Esc does, before a press and while the button is held
// with the guide line shown, and the score stays as it was.
TEST_F(MouseEditingTest, CompressModeSaysHowItWorksAndEscLeavesIt)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const std::string hint = LoadStr(CompressModeHint) + LoadStr(CompressModeHint + 1);
    ASSERT_NE(LoadStr(CompressModeHint), "");
    const int sy = score.Stave(1).sy;
    const QImage& page = window_->PageImage().PageBitmap();
    auto guideShown = [&] {
        for (int y = sy - 30; y <= score.Stave(2).sy + 30; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (PixelColour(page, x, y) == Colour(255))
                    return true;
        return false;
    };
    struct Case {
        const char* what;
        std::uint8_t level;
        bool dragging;
    };
    const Case cases[] = {{"a beginner, Esc at once", 1, false}, {"an advanced user, Esc while dragging", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings_.UserLevel = c.level;
        StatusLineShown status;
        const auto before = ScoreBytes(score);
        window_->SetModified(false);
        ASSERT_TRUE(window_->Commands().Run("pushleft"));
        ASSERT_EQ(session.EditMode, emCompress);
        EXPECT_EQ(window_->Pointer()->ModeHintText().toStdString(), c.level < 3 ? hint : "");
        EXPECT_NE(status.shown.find("Esc leaves compress mode."), std::string::npos) << status.shown;
        if (c.dragging) {
            Press(QPoint(300, sy + 20));
            Move(QPoint(307, sy + 20), Qt::LeftButton);
            ASSERT_EQ(session.CompressDirection, cdRight);
            ASSERT_TRUE(guideShown());
        }
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QApplication::sendEvent(window_.data(), &esc);
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_EQ(window_->Pointer()->ModeHintText(), "");
        EXPECT_EQ(status.shown, "");
        EXPECT_FALSE(guideShown());
        if (c.dragging)
            Release(QPoint(312, sy + 20));
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_TRUE(ScoreBytes(score) == before);
        EXPECT_FALSE(window_->Modified());
    }
}

TEST_F(MouseEditingTest, ShiftClicksBuildASelectionAndAPlainClickEndsIt)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int a = Find(1, otNote, 195);
    const int b = Find(2, otNote, 260);
    Click(NoteHandle(1, a), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.EditMode, emMultiSelect);
    EXPECT_EQ(session.SelectionCount, 1);
    Click(NoteHandle(2, b), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.SelectionCount, 2);
    EXPECT_TRUE(SelectionContains(session, 2, b));
    Click(NoteHandle(2, b), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.SelectionCount, 1);
    EXPECT_FALSE(SelectionContains(session, 2, b));
    Click(QPoint(600, score.Stave(1).sy + 60));
    EXPECT_EQ(session.EditMode, emMusic);
}

// A command on the selection that the selection does not allow yet says in
// its tip what to select: Make triplets until the notes add up to three
// equal parts, Merge to multi-bar rest without its two whole-bar rests,
// Slur without two notes of one stave.
// Once the notes are there, Make triplets is offered and its tip is its own
// again.
TEST_F(MouseEditingTest, ASelectionCommandGreyedSaysWhatToSelect)
{
    ScoreCommands& commands = window_->Commands();
    Click(NoteHandle(1, Find(1, otNote, 130)), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(window_->Session().EditMode, emMultiSelect);
    // As the Bar menu brings its items up to date when it opens.
    window_->UpdateMenus();
    for (const char* name : {"tbtriplets", "acmultbarcompress", "tbslur"}) {
        QAction* action = commands.Action(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_TRUE(action->toolTip().startsWith("Shift+click the ")) << name << ": " << action->toolTip().toStdString();
        EXPECT_EQ(action->statusTip(), action->toolTip()) << name;
    }
    Click(NoteHandle(1, Find(1, otNote, 195)), Qt::LeftButton, Qt::ShiftModifier);
    Click(NoteHandle(1, Find(1, otNote, 260)), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(window_->Session().SelectionCount, 3);
    QAction* triplets = commands.Action("tbtriplets");
    EXPECT_TRUE(triplets->isEnabled()) << "three crotchets";
    EXPECT_FALSE(triplets->toolTip().contains("Shift+click")) << triplets->toolTip().toStdString();
}

// U slurs two notes of one stave. Two notes Shift+clicked on either side of
// a system break: Slur stays greyed and says how such a slur is drawn, and U
// says the same in the status line until the selection ends, and leaves the
// score alone. A single note Shift+clicked has no partner: U says what to
// select, where it used to end the selection without a word.
TEST_F(MouseEditingTest, ASlurUCannotMakeIsRefusedWithAWord)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> notes;   // stave, x
        const char* says;                         // a part of the word
    };
    const Case cases[] = {
        {"over a system break", {{2, 260}, {3, 130}}, "system break"},
        {"one note alone", {{1, 130}}, "Shift+click the two notes"},
    };
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    ASSERT_EQ(GetStaveGroup(score, 3).first, 3) << "staves 2 and 3 stand in two systems";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [stave, x] : c.notes)
            Click(NoteHandle(stave, Find(stave, otNote, x)), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(session.SelectionCount, int(c.notes.size()));
        window_->UpdateMenus();
        QAction* slur = window_->Commands().Action("tbslur");
        ASSERT_NE(slur, nullptr);
        EXPECT_FALSE(slur->isEnabled());
        EXPECT_TRUE(slur->toolTip().contains(c.says)) << slur->toolTip().toStdString();
        StatusLineShown status;
        const auto before = ScoreBytes(score);
        QKeyEvent u(QEvent::KeyPress, Qt::Key_U, Qt::ShiftModifier, "U");
        QApplication::sendEvent(window_.data(), &u);
        EXPECT_EQ(status.shown, slur->toolTip().toStdString());
        EXPECT_TRUE(ScoreBytes(score) == before);
        // The word goes with the selection.
        Click(QPoint(600, score.Stave(1).sy + 60));
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_EQ(status.shown, "");
    }
}

// Esc abandons a Shift+click selection whole, as it ends the edit of the
// red note in music mode: the notes go back to ink, the last one clicked
// too, and none is left for the keys to act on, so a letter typed next
// changes none of them.
TEST_F(MouseEditingTest, EscLetsGoOfTheSelectionsFocusToo)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const Colour selecting = window_->Settings().SelectingColour;
    const int a = Find(1, otNote, 195);
    const int b = Find(1, otNote, 260);
    // The pointer comes to the first note before Shift is held.
    Move(NoteHandle(1, a));
    Click(NoteHandle(1, a), Qt::LeftButton, Qt::ShiftModifier);
    Click(NoteHandle(1, b), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(session.SelectionCount, 2);
    ASSERT_GT(PixelsNear(NoteHandle(1, b), selecting), 0);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent esc(type, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QApplication::sendEvent(window_.data(), &esc);
    }
    ASSERT_EQ(session.EditMode, emMusic);
    EXPECT_FALSE(window_->Edit().focusSelected);
    EXPECT_LT(session.FocusObject, 1);
    for (const int note : {a, b})
        EXPECT_EQ(PixelsNear(NoteHandle(1, note), selecting), 0) << note;
    const int pitchA = score.Stave(1).objects[a].note.p;
    const int pitchB = score.Stave(1).objects[b].note.p;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, Qt::Key_E, Qt::NoModifier, "e");
        QApplication::sendEvent(window_.data(), &e);
    }
    EXPECT_EQ(score.Stave(1).objects[a].note.p, pitchA);
    EXPECT_EQ(score.Stave(1).objects[b].note.p, pitchB);
}

TEST_F(MouseEditingTest, ShiftClickOnALockedScoreWarns)
{
    EditSession& session = window_->Session();
    window_->SetEditUnlocked(false);
    Click(NoteHandle(1, Find(1, otNote, 195)), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.SelectionCount, 0);
    EXPECT_EQ(boxes_.messages().size(), 1u);
}

// Selected with Shift+click, a note shows in the selecting colour for as
// long as it is selected, also after the pointer has passed over it and
// left; Up and Down leave a Shift+click selection where it is.
TEST_F(MouseEditingTest, ASelectedNoteShowsAsSelectedAfterThePointerLeavesIt)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const Colour selecting = window_->Settings().SelectingColour;
    const int a = Find(1, otNote, 195);
    const int b = Find(1, otNote, 260);
    const QPoint away(600, score.Stave(1).sy + 60);
    Click(NoteHandle(1, a), Qt::LeftButton, Qt::ShiftModifier);
    Click(NoteHandle(1, b), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(session.EditMode, emMultiSelect);
    ASSERT_EQ(session.SelectionCount, 2);
    Move(away);
    EXPECT_GT(PixelsNear(NoteHandle(1, a), selecting), 0);
    EXPECT_GT(PixelsNear(NoteHandle(1, b), selecting), 0);
    // Over one and off again.
    Move(NoteHandle(1, a));
    Move(away);
    EXPECT_GT(PixelsNear(NoteHandle(1, a), selecting), 0);
    const int p = score.Stave(1).objects[a].note.p;
    QTest::keyClick(window_.data(), Qt::Key_Down);
    EXPECT_EQ(score.Stave(1).objects[a].note.p, p);
    EXPECT_EQ(session.SelectionCount, 2);
    EXPECT_FALSE(window_->Modified());
}

// A drag that leaves every object where it was is no edit: no undo record
// and the score not marked modified. A note drags only across, so a drag up
// or down moves nothing.
TEST_F(MouseEditingTest, ADragThatMovesNothingLeavesTheScoreUnmodified)
{
    Score& score = window_->EditedScore();
    struct Case {
        const char* what;
        std::vector<QPoint> path;   // the moves with the button held, from the head
    };
    const Case cases[] = {
        {"a note dragged up", {{0, -8}, {0, -15}}},
        {"a note dragged down", {{0, 10}, {0, 25}}},
        {"a note dragged across and back", {{12, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int note = Find(1, otNote, 195);
        const QPoint head = NoteHandle(1, note);
        const auto before = ScoreBytes(score);
        const int undos = UndoCount;
        window_->SetModified(false);
        Move(head);
        Press(head);
        for (const QPoint& by : c.path)
            Move(head + by, Qt::LeftButton);
        Release(head + c.path.back());
        EXPECT_EQ(window_->EditedScore().Stave(1).objects[note].x, 195);
        EXPECT_EQ(UndoCount, undos);
        EXPECT_FALSE(window_->Modified());
        EXPECT_EQ(window_->windowTitle().indexOf("(modified)"), -1);
        // The stored score is as it was, whatever the drawing laid out anew.
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            const TScoreObject& o = score.Stave(1).objects[i];
            const TScoreObject& was = *reinterpret_cast<const TScoreObject*>(before[1].data() + offsetof(TStave, objects)
                                                                               + i * sizeof(TScoreObject));
            EXPECT_EQ(o.x, was.x);
            EXPECT_EQ(o.y, was.y);
        }
    }
}

// Click a note, move it with a key and finish with Enter (as the help
// says), Esc or a new system: the note stops being edited, and what is
// typed next goes in at the insertion point.
TEST_F(MouseEditingTest, EnterEscOrANewSystemEndTheEditOfTheNoteClicked)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    struct Case {
        const char* what;
        int noteX;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"Enter", 195, [this] { QTest::keyClick(window_.data(), Qt::Key_Return); }},
        {"Esc", 260, [this] { QTest::keyClick(window_.data(), Qt::Key_Escape); }},
        {"New System", 325, [this] { ASSERT_TRUE(window_->Commands().Run("acNewsystem")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.CurStave = 1;
        window_->Pointer()->SetInsertX(560);
        const int note = Find(1, otNote, c.noteX);
        ASSERT_GT(note, 0);
        const int p = score.Stave(1).objects[note].note.p;
        Click(NoteHandle(1, note));
        ASSERT_TRUE(window_->Edit().focusSelected);
        ASSERT_EQ(session.FocusObject, note);
        QTest::keyClick(window_.data(), Qt::Key_Down);
        ASSERT_EQ(score.Stave(1).objects[note].note.p, p - 7);

        c.end();
        EXPECT_FALSE(window_->Edit().focusSelected);
        EXPECT_EQ(session.FocusObject, -1);
        EXPECT_EQ(EditPixelsNear(NoteHandle(1, note)), 0);

        // The keys of the next note: a value and a letter, then Space.
        const int stave = session.CurStave;
        const int x = session.InsertX;
        const int objects = score.Stave(stave).nobj;
        QTest::keyClicks(window_.data(), "5c ");
        EXPECT_EQ(score.Stave(1).objects[note].note.p, p - 7);
        EXPECT_EQ(score.Stave(1).objects[note].note.d, durCrotchet);
        EXPECT_FALSE(session.ObjectPending);
        ASSERT_EQ(score.Stave(stave).nobj, objects + 1);
        bool placed = false;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
            const TScoreObject& o = score.Stave(stave).objects[i];
            placed = placed || (o.typ == otNote && o.x == x && o.note.d == durQuaver);
        }
        EXPECT_TRUE(placed);
    }
}

// Up and Down on a note clicked take the note's accidental along, and with
// the stem setting Auto a stem that went the automatic way is decided again
// at the new pitch; a stem turned by hand, or set while the stem setting is
// not Auto, stays.
TEST_F(MouseEditingTest, AnOctaveMoveTakesTheAccidentalAndDecidesAnAutomaticStemAgain)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // Sharps before the notes at 195 and 420, both at the pitch -1.
    for (int x : {195, 420}) {
        TScoreObject& sharp = Add(1, otAccidental, x, score.Stave(1).sy + 4);
        sharp.accidental.atyp = 1;
        sharp.accidental.ap = -1;
    }
    PackStave(score, session, 1, true);
    const auto sharpAt = [&](int x) -> const TScoreObject& { return score.Stave(1).objects[Find(1, otAccidental, x)]; };
    ASSERT_EQ(sharpAt(195).accidental.ap, -1);

    struct Case {
        const char* what;
        int noteX;
        int paletteStem;
        Qt::Key key;
        int p;
        int stem;
    };
    const Case cases[] = {
        {"up across the middle: stem down", 130, stemAuto, Qt::Key_Up, 5, stemDown},
        {"down across the middle: stem up", 325, stemAuto, Qt::Key_Down, -6, stemUp},
        {"with its sharp", 195, stemAuto, Qt::Key_Down, -8, stemUp},
        {"a stem turned by hand", 260, stemAuto, Qt::Key_Up, 7, stemUp},
        {"the stem setting not Auto", 615, stemUp, Qt::Key_Down, -5, stemDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoteDefaults.s = std::uint8_t(c.paletteStem);
        const int note = Find(1, otNote, c.noteX);
        ASSERT_GT(note, 0);
        Move(QPoint(600, score.Stave(1).sy + 60));
        Move(NoteHandle(1, note));
        ASSERT_EQ(session.FocusObject, note);
        QTest::keyClick(window_.data(), c.key);
        EXPECT_EQ(score.Stave(1).objects[note].note.p, c.p);
        EXPECT_EQ(score.Stave(1).objects[note].note.s, c.stem);
    }
    NoteDefaults.s = stemAuto;
    // The sharp went with its note; the other one at that pitch stayed.
    EXPECT_EQ(sharpAt(195).accidental.ap, -8);
    EXPECT_EQ(sharpAt(195).y, score.Stave(1).objects[Find(1, otNote, 195)].y);
    EXPECT_EQ(sharpAt(420).accidental.ap, -1);
    // Each move is one undo step, the sharp's with its note's.
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(sharpAt(195).accidental.ap, -8);
    UndoStep(score, session, stave, restored, false, {});
    EXPECT_EQ(sharpAt(195).accidental.ap, -1);
    EXPECT_EQ(score.Stave(1).objects[Find(1, otNote, 195)].note.p, -1);
}

// "Merge 2 curves" (block menu) links the curve points selected with
// Shift+click one after another from left to right, however many: the
// joining ends of two curves, or every point of three.
TEST_F(MouseEditingTest, MergeCurvesLinksEveryPointSelected)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int y = score.Stave(1).sy - 50;
    for (const std::vector<int>& xs : std::vector<std::vector<int>>{{140, 170}, {230, 270}, {330, 370}}) {
        const int first = score.Stave(1).nobj + 1;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            TScoreObject& point = Add(1, otCurve, xs[i], y);
            point.curve.cdep = 2;
            point.curve.c_lf = std::uint8_t(i == 0 ? 0 : first + int(i) - 1);
            point.curve.c_rt = std::uint8_t(i + 1 == xs.size() ? 0 : first + int(i) + 1);
        }
    }
    PackStave(score, session, 1, true);
    window_->PageImage().drawall(1);
    // The xs of the curve through the point at x, first to last.
    const auto curveThrough = [&](int x) {
        const TStave& st = score.Stave(1);
        int i = Find(1, otCurve, x);
        for (int guard = 0; guard < 20 && st.objects[i].curve.c_lf != 0; ++guard)
            i = st.objects[i].curve.c_lf;
        std::vector<int> xs;
        for (; i != 0 && xs.size() < 20; i = st.objects[i].curve.c_rt)
            xs.push_back(st.objects[i].x);
        return xs;
    };
    struct Case {
        const char* what;
        std::vector<int> clicked;
        bool enabled;
        std::vector<int> curve;   // through the first point clicked, after the merge
    };
    const Case cases[] = {
        {"the joining ends of two curves", {170, 230}, true, {140, 170, 230, 270}},
        {"every point of three curves", {370, 140, 270, 170, 330, 230}, true, {140, 170, 230, 270, 330, 370}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int x : c.clicked)
            Click(QPoint(x, y), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(session.EditMode, emMultiSelect);
        ASSERT_EQ(session.SelectionCount, int(c.clicked.size()));
        EXPECT_EQ(window_->Commands().IsEnabled("acMerge2curves"), c.enabled);
        EXPECT_EQ(window_->Commands().Run("acMerge2curves"), c.enabled);
        EXPECT_EQ(curveThrough(c.clicked.front()), c.curve);
        if (c.enabled) {
            EXPECT_EQ(session.EditMode, emMusic);
            EXPECT_EQ(session.SelectionCount, 0);
            int stave = 0;
            bool restored = false;
            UndoStep(score, session, stave, restored, false, {});
            EXPECT_TRUE(restored);
            EXPECT_EQ(curveThrough(140), (std::vector<int>{140, 170}));
        } else {
            Click(QPoint(600, score.Stave(1).sy + 60));
        }
        window_->PageImage().drawall(1);
    }
}

// ---------------------------------------------------------------------------
// Blocks

class BlockModeTest : public MouseEditingTest {
protected:
    // Marks the block from one corner to the other in block mode, the
    // dialog answering `answer`.
    void MarkBlock(QPoint from, QPoint to, int answer)
    {
        g_blockAnswer = answer;
        window_->SetMode(emBlock);
        Drag(from, to);
    }
    // The first two notes of both staves of the first system.
    void MarkFirstTwoNotes(int answer)
    {
        const Score& score = window_->EditedScore();
        MarkBlock(QPoint(120, score.Stave(1).sy - 30), QPoint(205, score.Stave(2).sy + 30), answer);
    }
};

TEST_F(BlockModeTest, AnEmptyBlockIsExplainedAndEnds)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    MarkBlock(QPoint(600, score.Stave(1).sy + 40), QPoint(650, score.Stave(1).sy + 50), 999);
    EXPECT_EQ(session.EditMode, emMusic);
    ASSERT_EQ(boxes_.texts(MessageKind::Information).size(), 1u);
    EXPECT_EQ(boxes_.texts(MessageKind::Information)[0].rfind("There are no objects enclosed in the box", 0), 0u);
}

TEST_F(BlockModeTest, DeleteRemovesTheMarkedObjects)
{
    EditSession& session = window_->Session();
    const int notes1 = Count(1, otNote);
    const int before = UndoCount;
    EditRecorder edits(*window_);
    MarkFirstTwoNotes(999);
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Page()}));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Count(1, otNote), notes1 - 2);
    EXPECT_EQ(Find(1, otNote, 130), 0);
    EXPECT_EQ(Find(2, otNote, 195), 0);
    EXPECT_NE(Find(1, otNote, 260), 0);
    EXPECT_GT(UndoCount, before);
    EXPECT_TRUE(window_->Modified());
}

TEST_F(BlockModeTest, TheMarkedObjectsShowInTheSelectingColourWhileTheDialogAsks)
{
    Score& score = window_->EditedScore();
    const QRect band(110, score.Stave(1).sy - 40, 110, score.Stave(2).sy - score.Stave(1).sy + 80);
    const QRgb selecting = ToQRgb(window_->Settings().SelectingColour);
    auto selectingPixels = [&] {
        const QImage image = window_->PageImage().PageBitmap().copy(band).convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (selecting & 0xFFFFFF);
        return count;
    };
    // An outlined band leaves the colours inside it alone.
    window_->ChangeSettings().OutlineBlock = true;
    int whileAsked = -1;
    g_whileBlockDialog = [&] { whileAsked = selectingPixels(); };
    MarkFirstTwoNotes(2);
    g_whileBlockDialog = nullptr;
    EXPECT_GT(whileAsked, 20);
    EXPECT_EQ(selectingPixels(), 0);
}

// Picture File and Pic to Clipboard give the marked area of the page as
// printed ink shows it: the notes in black, no selection colours, and the
// score untouched.
TEST_F(BlockModeTest, TheMarkedAreaBecomesAPictureFileOrAClipboardImage)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const QRect area(QPoint(120, score.Stave(1).sy - 30), QPoint(205, score.Stave(2).sy + 30));
    const auto inkOf = [](const QImage& image) {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += (image.pixel(x, y) & 0xFFFFFF) == 0;
        return ink;
    };
    window_->PageImage().drawall(1);
    window_->ShowStaveCursor(false);
    const QImage expected = window_->PageImage().PageBitmap().copy(area);
    ASSERT_GT(inkOf(expected), 100);
    const int undos = UndoCount;

    QGuiApplication::clipboard()->clear();
    MarkFirstTwoNotes(901);
    EXPECT_EQ(session.EditMode, emMusic);
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(expected.format());
    EXPECT_EQ(copied, expected);

    scorefile_test::ScriptedChooser chooser;
    SetFileNameChooser(&chooser);
    const std::string file = (folder_ / "block.png").string();
    std::error_code ec;
    fs::remove(file, ec);
    // Cancelled: nothing is written.
    MarkFirstTwoNotes(900);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].defaultExtension, "png");
    EXPECT_FALSE(fs::exists(file));
    chooser.answer = file;
    MarkFirstTwoNotes(900);
    SetFileNameChooser(nullptr);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(QImage(QString::fromStdString(file)).convertToFormat(expected.format()), expected);

    EXPECT_EQ(UndoCount, undos);
    EXPECT_FALSE(window_->Modified());
    EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(BlockModeTest, CancelLeavesTheScoreAndTheMarkedAreaAsTheyWere)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    // Where the band and the selection were: as the block's redraw leaves
    // the staves.
    window_->PageImage().RedrawStaveRange(1, 2);
    const QRect band(110, score.Stave(1).sy - 40, 110, score.Stave(2).sy - score.Stave(1).sy + 80);
    const QImage before = window_->PageImage().PageBitmap().copy(band);
    MarkFirstTwoNotes(2);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_NE(Find(1, otNote, 130), 0);
    EXPECT_FALSE(window_->Modified());
    EXPECT_EQ(window_->PageImage().PageBitmap().copy(band), before);
}

TEST_F(BlockModeTest, MoveFollowsThePointerAlongTheStaveRowAndDropsOnAClick)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int y1 = score.Stave(1).objects[Find(1, otNote, 130)].y;
    // Marked from its lower right corner: the target still follows by it.
    MarkBlock(QPoint(205, score.Stave(2).sy + 30), QPoint(120, score.Stave(1).sy - 30), 7);
    EXPECT_EQ(session.EditMode, 15);
    const QPoint corner(205, score.Stave(2).sy + 30);
    // Music keeps its staves: the pointer's vertical move is dropped.
    Move(corner + QPoint(240, 17));
    EXPECT_EQ(session.TargetTopLeft.x, 120 + 240);
    EXPECT_EQ(session.TargetTopLeft.y, score.Stave(1).sy - 30);
    Click(corner + QPoint(240, 17));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Find(1, otNote, 130), 0);
    const int moved = Find(1, otNote, 370);
    ASSERT_NE(moved, 0);
    EXPECT_EQ(score.Stave(1).objects[moved].y, y1);
    EXPECT_NE(Find(2, otNote, 435), 0);
    EXPECT_TRUE(window_->Modified());
}

TEST_F(BlockModeTest, CopyManyStaysForMoreCopiesUntilTheRightButton)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int notes1 = Count(1, otNote);
    MarkFirstTwoNotes(940);
    EXPECT_EQ(session.EditMode, 16);
    const QPoint corner(205, score.Stave(2).sy + 30);
    Click(corner + QPoint(150, 0));
    EXPECT_EQ(session.EditMode, 16);
    Click(corner + QPoint(300, 0));
    EXPECT_EQ(session.EditMode, 16);
    Click(corner + QPoint(300, 0), Qt::RightButton);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Count(1, otNote), notes1 + 4);
    EXPECT_NE(Find(1, otNote, 130), 0);
    EXPECT_NE(Find(1, otNote, 280), 0);
    EXPECT_NE(Find(1, otNote, 430), 0);
}

TEST_F(BlockModeTest, CopyOnceEndsAfterOneCopy)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int notes2 = Count(2, otNote);
    MarkFirstTwoNotes(6);
    EXPECT_EQ(session.EditMode, 16);
    Click(QPoint(205 + 150, score.Stave(2).sy + 30));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Count(2, otNote), notes2 + 2);
}

TEST_F(BlockModeTest, AlignPutsTheMarkedObjectsOnOneX)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int before = UndoCount;
    EditRecorder edits(*window_);
    MarkFirstTwoNotes(920);
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 2)}));
    EXPECT_GT(UndoCount, before);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Find(1, otNote, 130), 0);
    EXPECT_EQ(Find(1, otNote, 195), 0);
    int atMean = 0;
    for (int n : {1, 2})
        for (int i = 1; i <= score.Stave(n).nobj; ++i)
            atMean += score.Stave(n).objects[i].typ == otNote && score.Stave(n).objects[i].x == 162;
    EXPECT_EQ(atMean, 4);
    EXPECT_TRUE(window_->Modified());
}

// Up and Down take the target of a block that holds freely placed objects
// up or down with the pointer (with Ctrl five pixels); the target of a block
// of music alone stays on its staves.
TEST_F(BlockModeTest, ArrowsMoveTheTargetOfABlockWithFreeObjectsOnly)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    MarkFirstTwoNotes(7);
    ASSERT_EQ(session.EditMode, 15);
    ASSERT_FALSE(BlockHasFreeObjects(window_->Edit()));
    const Point musicTop = session.TargetTopLeft;
    ArrowUpDown(window_->Context(), true, true);
    EXPECT_TRUE(session.TargetTopLeft == musicTop);
    blockreject(window_->Context(), session.EditMode);
    ASSERT_EQ(session.EditMode, emMusic);

    small_score::Append(score, 1, otOther, 150).y = score.Stave(1).sy - 20;
    MarkFirstTwoNotes(7);
    ASSERT_EQ(session.EditMode, 15);
    ASSERT_TRUE(BlockHasFreeObjects(window_->Edit()));
    const Point top = session.TargetTopLeft;
    const Point bottom = session.TargetBottomRight;
    ArrowUpDown(window_->Context(), true, true);
    EXPECT_EQ(session.TargetTopLeft.y, top.y - 5);
    EXPECT_EQ(session.TargetBottomRight.y, bottom.y - 5);
    ArrowUpDown(window_->Context(), false, false);
    EXPECT_EQ(session.TargetTopLeft.y, top.y - 4);
    EXPECT_EQ(session.TargetTopLeft.x, top.x);
    EXPECT_EQ(session.TargetBottomRight.x, bottom.x);
    EXPECT_EQ(PointerPoint(window_->Edit()).y, session.TargetBottomRight.y) << "the pointer holds the target's corner";
    blockreject(window_->Context(), session.EditMode);
}

// Page Down and Page Up take a copy's box to the stave below or above, back
// to the block's own stave too; the box stands where the copy will land,
// and a click copies the notes there.
TEST_F(BlockModeTest, PageKeysTakeTheCopyToTheStaveBelowOrAboveAndTheClickCopiesThere)
{
    const Score& score = window_->EditedScore();
    const EditSession& session = window_->Session();
    struct Case {
        const char* what;
        int stave;
        std::vector<int> keys;
        int target;
    };
    const Case cases[] = {
        {"down from the first stave", 1, {Qt::Key_PageDown}, 2},
        {"down and up again to the first stave", 1, {Qt::Key_PageDown, Qt::Key_PageUp}, 1},
        {"up from the last stave", 4, {Qt::Key_PageUp}, 3},
        {"up and down again to the last stave", 4, {Qt::Key_PageUp, Qt::Key_PageDown}, 4},
    };
    // The box's top edge, drawn on the white above the stave.
    auto boxEdge = [&](const Point& left, const Point& right) {
        int drawn = 0;
        for (int x = left.x + 2; x < right.x - 2; ++x)
            drawn += PixelColour(window_->PageImage().PageBitmap(), x, left.y) != Colour(0xFFFFFF);
        return drawn;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkBlock(QPoint(120, score.Stave(c.stave).sy - 30), QPoint(205, score.Stave(c.stave).sy + 30), 6);
        ASSERT_EQ(session.EditMode, 16);
        const Point source = session.TargetTopLeft;
        for (int key : c.keys)
            QTest::keyClick(window_.data(), Qt::Key(key));
        EXPECT_EQ(session.TargetFirstStave, c.target);
        EXPECT_EQ(session.TargetTopLeft.y, source.y + score.Stave(c.target).sy - score.Stave(c.stave).sy);
        const int width = session.TargetBottomRight.x - session.TargetTopLeft.x - 4;
        EXPECT_GT(boxEdge(session.TargetTopLeft, session.TargetBottomRight), width / 2);
        // Only the target stave gains the notes (a copy back onto the
        // block's own notes adds none).
        std::vector<int> notes;
        for (int stave = 1; stave <= score.NStaves; ++stave)
            notes.push_back(Count(stave, otNote));
        Click(QPoint(session.TargetBottomRight.x, session.TargetBottomRight.y));
        EXPECT_EQ(session.EditMode, emMusic);
        for (int stave = 1; stave <= score.NStaves; ++stave)
            EXPECT_EQ(Count(stave, otNote), notes[stave - 1] + (stave == c.target && stave != c.stave ? 2 : 0))
                << stave;
    }
}

// Five systems: four fill the first page, the fifth goes to the second.
class BlockPagesTest : public BlockModeTest {
protected:
    int Systems() const override { return 5; }
    void SetUp() override
    {
        BlockModeTest::SetUp();
        const Score& score = window_->EditedScore();
        ASSERT_EQ(score.NStaves, 10);
        ASSERT_EQ(score.Stave(8).pagen, 1);
        ASSERT_EQ(score.Stave(9).pagen, 2);
    }
};

TEST_F(BlockPagesTest, PageDownTakesTheTargetToTheNextPage)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    MarkBlock(QPoint(120, score.Stave(8).sy - 30), QPoint(205, score.Stave(8).sy + 30), 7);
    ASSERT_EQ(session.EditMode, 15);
    ASSERT_EQ(session.TargetFirstStave, 8);
    const int top = session.TargetTopLeft.y;
    MoveBlockToOtherPage(window_->Context(), 1);
    EXPECT_TRUE(boxes_.texts(MessageKind::Error).empty());
    EXPECT_EQ(session.TargetFirstStave, 9);
    EXPECT_EQ(session.TargetLastStave, 9);
    EXPECT_EQ(window_->Session().CurrentPage(), 2);
    EXPECT_EQ(session.TargetTopLeft.y, top + score.Stave(9).sy - score.Stave(8).sy);
    // The drop copies the block onto the stave of the second page.
    Click(QPoint(session.TargetBottomRight.x, session.TargetBottomRight.y));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(Find(8, otNote, 130), 0);
    EXPECT_NE(Find(9, otNote, 130), 0);
    EXPECT_EQ(session.CurStave, 9);
    EXPECT_EQ(window_->Session().CurrentPage(), 2);
}

// Ctrl with Page Up or Down takes the target to the same place in the
// neighbouring system, Alt to the first stave of the neighbouring page.
TEST_F(BlockPagesTest, CtrlAndAltPageKeysTakeTheTargetToTheNextSystemOrPage)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    MarkBlock(QPoint(120, score.Stave(1).sy - 30), QPoint(205, score.Stave(1).sy + 30), 7);
    ASSERT_EQ(session.EditMode, 15);
    ASSERT_EQ(session.TargetFirstStave, 1);
    // The keys act as they come up, after going down in the window.
    auto release = [this](int key, Qt::KeyboardModifiers mods) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, mods);
            QApplication::sendEvent(window_.data(), &event);
        }
    };

    release(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(session.TargetFirstStave, 3);
    release(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(session.TargetFirstStave, 9);
    EXPECT_EQ(window_->Session().CurrentPage(), 2);
    release(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(session.TargetFirstStave, 9);
    EXPECT_EQ(boxes_.texts(MessageKind::Error), (std::vector<std::string>{"Cannot fit block into target system."}));
    release(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(session.TargetFirstStave, 7);
    EXPECT_EQ(window_->Session().CurrentPage(), 1);
    release(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(session.TargetFirstStave, 7);   // already on the first page
    EXPECT_EQ(session.EditMode, 15);
}

TEST_F(BlockPagesTest, ABlockTooTallForTheNextPageStaysWhereItIs)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    MarkBlock(QPoint(120, score.Stave(6).sy - 30), QPoint(205, score.Stave(8).sy + 30), 7);
    ASSERT_EQ(session.EditMode, 15);
    ASSERT_EQ(session.TargetFirstStave, 6);
    ASSERT_EQ(session.TargetLastStave, 8);
    const Point corner = session.TargetTopLeft;
    MoveBlockToOtherPage(window_->Context(), 1);
    const auto errors = boxes_.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "There are only 2 staves on the next page. This is not enough to take these objects which "
              "spread over 3 staves.\n\nBlock move abandoned.");
    EXPECT_EQ(session.TargetFirstStave, 6);
    EXPECT_TRUE(session.TargetTopLeft == corner);
    EXPECT_EQ(session.EditMode, 15);
}

TEST_F(MouseEditingTest, RubberBandsDrawnTwiceLeaveThePageAsItWas)
{
    FrameSettings settings = window_->Settings();
    const QImage page = window_->PageImage().PageBitmap().copy();
    for (int kind : {0, 1, 2}) {
        for (bool outline : {false, true}) {
            settings.OutlineBlock = outline;
            const DrawSurface surface = DrawSurface::Page(settings, &window_->PageImage().PageBitmap(), false);
            DrawRubberBand(surface, Point{100, 60}, Point{40, 200}, kind);
            EXPECT_NE(window_->PageImage().PageBitmap(), page) << kind;
            DrawRubberBand(surface, Point{100, 60}, Point{40, 200}, kind);
            EXPECT_EQ(window_->PageImage().PageBitmap(), page) << kind;
        }
    }
}

// ---------------------------------------------------------------------------
// Keys that move the focus and the insertion point

TEST_F(MouseEditingTest, ArrowKeysMoveTheInsertionPoint)
{
    EditSession& session = window_->Session();
    session.InsertX = 300;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int insertX;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 301},
        {Qt::Key_Right, Qt::ControlModifier, 311},
        {Qt::Key_Left, Qt::ControlModifier, 301},
        {Qt::Key_Left, Qt::NoModifier, 300},
    };
    for (const Case& c : cases) {
        QKeyEvent key(QEvent::KeyPress, c.key, c.mods);
        EXPECT_TRUE(CMDialogKey(window_->Context(), key));
        EXPECT_EQ(session.InsertX, c.insertX);
    }
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(CMDialogKey(window_->Context(), other));
}

TEST_F(MouseEditingTest, TabStepsToTheNextNoteOrClefOfTheSystem)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    session.CurStave = 2;
    session.InsertX = 150;
    StepToObjectX(window_->Context(), 1, session.InsertX, false);
    EXPECT_EQ(session.InsertX, 195);
    StepToObjectX(window_->Context(), -1, session.InsertX, false);
    EXPECT_EQ(session.InsertX, 130);
    StepToObjectX(window_->Context(), -1, session.InsertX, false);
    EXPECT_EQ(session.InsertX, 45);   // the clef
    // Past the last note of the system nothing moves.
    const int last = score.Stave(1).objects[Find(1, otNote, 615)].x;
    session.InsertX = last + 5;
    StepToObjectX(window_->Context(), 1, session.InsertX, false);
    EXPECT_EQ(session.InsertX, last + 5);
}

TEST_F(MouseEditingTest, TheFocusStepsOverBlankObjectsAndFindsTheNearestToTheInsertionPoint)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    session.CurStave = 1;
    session.InsertX = 200;
    window_->SetEditUnlocked(false);
    FocusNearestToInsertion(window_->Context());
    const int note = Find(1, otNote, 195);
    EXPECT_EQ(session.FocusStave, 1);
    EXPECT_EQ(session.FocusObject, note);
    // The @ key unlocks for editing, and the check mark says so; the lock
    // command then locks again at the first press.
    EXPECT_TRUE(window_->IsEditable());
    EXPECT_TRUE(window_->Commands().Action("acToggleEdit")->isChecked());
    window_->Commands().Action("acToggleEdit")->trigger();
    EXPECT_FALSE(window_->IsEditable());
    EXPECT_FALSE(window_->Commands().Action("acToggleEdit")->isChecked());
    // Locking let go of the focus.
    EXPECT_EQ(session.FocusObject, -1);
    window_->SetEditUnlocked(true);
    FocusNearestToInsertion(window_->Context());
    ASSERT_EQ(session.FocusObject, note);
    ClearObject(score.Stave(1).objects[note + 1]);
    window_->Edit().focusSelected = true;
    StepFocusObject(window_->Context(), 1);
    EXPECT_EQ(session.FocusObject, note + 2);
    StepFocusObject(window_->Context(), -1);
    EXPECT_EQ(session.FocusObject, note);
}

TEST_F(MouseEditingTest, SystemStepsStayOnThePage)
{
    EditSession& session = window_->Session();
    window_->SetCurrentStave(2, true);
    StepSystem(window_->Context(), 1);
    EXPECT_EQ(session.CurStave, 3);
    StepSystem(window_->Context(), 1);   // the last system of the page
    EXPECT_EQ(session.CurStave, 3);
    StepSystem(window_->Context(), -1);
    EXPECT_EQ(session.CurStave, 1);
}

TEST_F(MouseEditingTest, TheOutsideTheWorkingAreaWarningStopsAfterFive)
{
    const QPoint p(10, 10);
    for (int k = 0; k < 7; ++k) {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        spareimageMouseUp(*window_, event);
    }
    const auto warnings = boxes_.texts(MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0].rfind("This is not the working area.\n\nYour footer working area is below", 0), 0u);
}

TEST_F(MouseEditingTest, TheSelectionLabelCountsObjects)
{
    EXPECT_EQ(SelectionCountText(1), " Selecting: 1 object selected.");
    EXPECT_EQ(SelectionCountText(3), " Selecting: 3 objects selected.");
}

// The automatic save writes the score as stored whatever is in hand: the
// pointer resting on a note, another mode, a selection, a note pending (which
// is not part of the score yet). Only a command in the middle of changing
// the records puts it off, and the next tick after it saves.
TEST_F(MouseEditingTest, TheAutomaticSaveWritesTheStoredScoreWhateverIsInHand)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    FrameSettings& settings = window_->ChangeSettings();
    settings.AutoBackupOn = true;
    settings.BackupInterval = 2;
    TBackupTimer* timer = BackupTimerOf(window_.data());
    ASSERT_NE(timer, nullptr);
    const QPoint head = NoteHandle(1, Find(1, otNote, 195));

    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the pointer resting on a note", [&] { Move(head); }, [&] { Move(QPoint(head.x() + 30, 20)); }},
        {"text mode", [&] { QTest::keyClick(window_.data(), Qt::Key_F9); },
         [&] { QTest::keyClick(window_.data(), Qt::Key_Escape); }},
        {"block mode", [&] { QTest::keyClick(window_.data(), Qt::Key_F3); },
         [&] { QTest::keyClick(window_.data(), Qt::Key_F7); }},
        {"a selection", [&] { Click(head, Qt::LeftButton, Qt::ShiftModifier); },
         [&] { Click(QPoint(head.x() + 30, 20)); }},
        {"a note pending", [&] { QTest::keyClick(window_.data(), 'c'); },
         [&] { QTest::keyClick(window_.data(), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->Files()->AutomaticCopy().Remove();
        window_->SetModified(true);
        c.start();
        timer->timerbackupTimer();
        EXPECT_EQ(timer->interval(), 2 * 60000);
        EXPECT_TRUE(window_->Files()->AutomaticCopy().Exists());
        c.end();
        EXPECT_EQ(session.EditMode, emMusic);
    }

    // A command half way through its change: put off by 5 seconds until
    // it ends; the next tick saves.
    window_->Files()->AutomaticCopy().Remove();
    {
        EditTransaction edit(score, session, UndoScope::None());
        timer->timerbackupTimer();
        EXPECT_EQ(timer->interval(), 5000);
        EXPECT_FALSE(window_->Files()->AutomaticCopy().Exists());
        edit.Cancel();
    }
    timer->timerbackupTimer();
    EXPECT_TRUE(window_->Files()->AutomaticCopy().Exists());
    EXPECT_EQ(timer->interval(), 2 * 60000);
}

} // namespace
