// Triplets and other tuplets made the ways the help gives: Shift+click the
// notes and Make triplets, the note attributes' duration ratio over a
// selection, Make Triplet on the note in hand, and Insert tuplets; each
// time the notes play the ratio and the number prints over them.
#include "gui/score_frame_fixture.h"
#include "gui/typing_fixture.h"

#include "model/object_creation.h"
#include "model/ratio.h"
#include "model/selection.h"
#include "window/gui/attribute_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> NotesOf(const TStave& st)
{
    std::vector<int> notes;
    for (int i = 1; i <= st.nobj; ++i)
        if (st.objects[i].typ == otNote && !st.objects[i].note.rest)
            notes.push_back(i);
    return notes;
}

// The tuplet numbers of the stave, left to right, by their digit.
std::vector<int> TupletNumbers(const TStave& st)
{
    std::vector<int> numbers;
    for (int i = 1; i <= st.nobj; ++i)
        for (int n = 2; n <= 9; ++n)
            if (st.objects[i].typ == otSymbolRow && st.objects[i].sy == TupletDigitCode(n))
                numbers.push_back(n);
    return numbers;
}

class TupletCommandsTest : public ScoreFrameTest {
protected:
    // Where the note's head shows in the window.
    QPoint OnWindow(int stave, int object)
    {
        const TScoreObject& o = window_->EditedScore().Stave(stave).objects[object];
        QWidget* image = window_->Pointer()->MainImage();
        return image->mapTo(window_.data(), QPoint(o.note.headX != 0 ? o.note.headX : o.x, o.y));
    }
    // A click at a point of the window, on whatever shows there now, as the
    // user's pointer gives it; the window then settles as it does between
    // two clicks of a hand.
    void ClickWindowAt(QPoint p, Qt::KeyboardModifiers mods)
    {
        QWidget* target = window_->childAt(p);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFrom(window_.data(), p);
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held, mods);
            QApplication::sendEvent(target, &event);
        }
        QTest::qWait(20);
    }
    std::vector<int> Notes(int stave) { return NotesOf(window_->EditedScore().Stave(stave)); }
    void ClickBarButton(const char* bar, const char* command)
    {
        QToolBar* toolBar = window_->ToolBars()->ToolBar(bar);
        ASSERT_NE(toolBar, nullptr);
        QWidget* button = toolBar->widgetForAction(Commands().Action(command));
        ASSERT_NE(button, nullptr) << command;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << command;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
    }
};

// The tool bar of a selection is lower than the main bar on this window;
// the page stays put when it comes, so the second and third clicks meet the
// notes they were aimed at, and Make triplets marks the three.
TEST_F(TupletCommandsTest, ThreeNotesShiftClickedWhereTheyShowAreMadeATriplet)
{
    OpenScore(1, QSize(1600, 900));
    const std::vector<int> notes = Notes(1);
    ASSERT_GE(notes.size(), 3u);
    std::vector<QPoint> aimed;
    for (int k = 0; k < 3; ++k)
        aimed.push_back(OnWindow(1, notes[std::size_t(k)]));
    const int mainBarHeight = window_->ToolBars()->ToolBar("ToolBar1")->height();
    for (const QPoint& p : aimed)
        ClickWindowAt(p, Qt::ShiftModifier);
    ASSERT_GT(mainBarHeight, window_->ToolBars()->ToolBar("toolbarblockactions")->height())
        << "the selection's bar would not move the page on this window";
    EXPECT_EQ(window_->Session().SelectionCount, 3);
    ClickBarButton("toolbarblockactions", "tbtriplets");
    const std::vector<int> made = Notes(1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(window_->EditedScore().Stave(1).objects[made[std::size_t(k)]].note.dm, MakeRatio(3, 2)) << k;
    EXPECT_EQ(window_->EditedScore().Stave(1).objects[made[3]].note.dm, 0);
    EXPECT_EQ(TupletNumbers(window_->EditedScore().Stave(1)), std::vector<int>{3});
}

// A duplet: two notes Shift+clicked, their attributes altered to be played
// 2 in the time of 3 (the Modify box of the note attributes). They play it
// and the 2 prints over them; 1:1 takes it away again.
TEST_F(TupletCommandsTest, TheNoteAttributesRatioOverASelectionPrintsItsNumber)
{
    OpenScore(1, QSize(1600, 900));
    const std::vector<int> notes = Notes(1);
    const QPoint first = OnWindow(1, notes[0]);
    const QPoint second = OnWindow(1, notes[1]);
    const auto modify = [](const char* ratio) {
        return [ratio](QDialog& d) {
            d.findChild<QCheckBox*>("cbdurationmod")->click();
            d.findChild<QLineEdit*>("edDurationMod")->setText(ratio);
            return int(QDialog::Accepted);
        };
    };
    for (const char* ratio : {"2:3", "1:1"}) {
        SCOPED_TRACE(ratio);
        ClickWindowAt(first, Qt::ShiftModifier);
        ClickWindowAt(second, Qt::ShiftModifier);
        ASSERT_EQ(window_->Session().SelectionCount, 2);
        ASSERT_TRUE(AlterSelectedAttributes(window_->Context(), modify(ratio)));
        const TStave& st = window_->EditedScore().Stave(1);
        const std::vector<int> now = NotesOf(st);
        const bool duplet = std::string(ratio) == "2:3";
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(st.objects[now[std::size_t(k)]].note.dm, duplet ? MakeRatio(2, 3) : MakeRatio(1, 1)) << k;
        EXPECT_EQ(TupletNumbers(st), duplet ? std::vector<int>{2} : std::vector<int>{});
        const int brackets = int(std::count_if(st.objects + 1, st.objects + st.nobj + 1,
                                               [](const TScoreObject& o) { return o.typ == otLine; }));
        EXPECT_EQ(brackets, duplet ? 1 : 0) << "crotchets take a bracket";
        window_->SetMode(emMusic);
    }
}

// Notes typed as triplet notes, each made one in hand with Notes > Make
// Triplet (chosen with the mouse, which leaves no note under the pointer)
// and beamed back with Backspace: the third completes the triplet and its 3
// prints. With nothing in hand and no note under the pointer the status
// line says how the command is reached.
class StatusAndMessages : public FrameServices {
public:
    StatusAndMessages() { SetFrame(this); }
    ~StatusAndMessages() override { SetFrame(nullptr); }
    void ShowStatusMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;
};

class TripletTypingTest : public TypingTest {
protected:
    TripletTypingTest() : TypingTest("triplet_typing_test") {}
};

TEST_F(TripletTypingTest, NotesMadeTripletsInHandGetTheirThreeOnceBeamed)
{
    NewScore();
    StatusAndMessages told;
    ASSERT_TRUE(window_->Commands().Run("acTripletise"));
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_NE(told.messages[0].find("Shift+click"), std::string::npos) << told.messages[0];
    Type("5");
    for (const char* note : {"c", "d\b", "e\b"}) {
        Type(note);
        ASSERT_TRUE(window_->Session().ObjectPending) << note;
        ASSERT_TRUE(window_->Commands().Run("acTripletise"));
        Type(" ");
    }
    const TStave& st = window_->EditedScore().Stave(1);
    const std::vector<int> notes = NotesOf(st);
    ASSERT_EQ(notes.size(), 3u);
    for (int i : notes)
        EXPECT_EQ(st.objects[i].note.dm, MakeRatio(3, 2)) << i;
    EXPECT_EQ(st.objects[notes[2]].note.b_lf, notes[1]);
    EXPECT_EQ(TupletNumbers(st), std::vector<int>{3});
}

} // namespace
