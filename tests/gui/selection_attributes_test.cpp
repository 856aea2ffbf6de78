// The attribute dialogs over objects Shift+clicked where they show: the
// dialog opens on what the selection holds, and OK with nothing changed
// leaves every selected object as it was.
#include "gui/score_frame_fixture.h"

#include "model/undo_ring.h"
#include "window/gui/attribute_dialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace {

class SelectionAttributesTest : public ScoreFrameTest {
protected:
    // A Shift+click on the object where it shows in the window.
    void ShiftClick(int stave, int object)
    {
        const TScoreObject& o = window_->EditedScore().Stave(stave).objects[object];
        QWidget* image = window_->Pointer()->MainImage();
        const QPoint p(o.x, o.y);
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, QPointF(p), QPointF(image->mapToGlobal(p)), button, held, Qt::ShiftModifier);
            QApplication::sendEvent(image, &event);
        }
        QTest::qWait(20);
    }
};

// The tenor's treble clef with its 8 below and the bass clef beside it,
// selected in either order: the dialog's OK, untouched, keeps the 8 and
// both kinds, and writes no undo step.
TEST_F(SelectionAttributesTest, ClefDialogOkWithNothingChangedKeepsTheOctaveMark)
{
    const struct {
        const char* what;
        std::vector<int> staves;   // clicked in this order
    } cases[] = {
        {"the treble clef first", {1, 2}},
        {"the bass clef first", {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenScore(1, QSize(1600, 900));
        Score& score = window_->EditedScore();
        ASSERT_EQ(score.Stave(1).objects[1].typ, otClef);
        ASSERT_EQ(score.Stave(2).objects[1].typ, otClef);
        score.Stave(1).objects[1].clef.oct8dn = 1;
        window_->SetModified(false);
        const int undos = UndoCount;
        for (int stave : c.staves)
            ShiftClick(stave, 1);
        ASSERT_EQ(window_->Session().SelectionCount, 2);
        const bool confirmed = AlterSelectedAttributes(window_->Context(), [](QDialog& d) {
            QTimer::singleShot(0, &d, [&d] { d.findChild<QPushButton*>("bbOK")->click(); });
            return d.exec();
        });
        EXPECT_TRUE(confirmed);
        const TClefData tenor = score.Stave(1).objects[1].clef;
        const TClefData bass = score.Stave(2).objects[1].clef;
        EXPECT_EQ(tenor.clef, ckTreble);
        EXPECT_EQ(tenor.oct8dn, 1);
        EXPECT_EQ(tenor.oct8up, 0);
        EXPECT_EQ(bass.clef, ckBass);
        EXPECT_EQ(bass.oct8dn, 0);
        EXPECT_EQ(bass.oct8up, 0);
        EXPECT_EQ(UndoCount, undos);
        EXPECT_FALSE(window_->Modified());
        delete frame_.data();
    }
}

} // namespace
