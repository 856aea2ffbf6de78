// Both hands of a piano waltz typed by keys into the Piano template as the
// tutorial teaches: the right hand first with Space and bar lines, then the
// left hand with the caret following the right hand's notes (Tab). The
// Save Midi plays every 3/4 bar in three beats with both hands together,
// also once the system is neatened; the bar check finds nothing. Typed
// with Space, each left-hand note still goes where its time falls under the
// right hand's notes, whatever the caret's place in its bar.
#include "gui/status_line_recorder.h"
#include "gui/typing_fixture.h"

#include "dialogs/time_signature_dialog.h"
#include "model/frame.h"
#include "playback/bar_check.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/bar_check_commands.h"
#include "window/gui/keyboard_movement.h"

#include <QDialog>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PianoEntryTest : public TypingTest {
protected:
    PianoEntryTest() : TypingTest("piano_entry_test") {}

    // Add > Time signature, upper/4, placed with Space on the right hand.
    void AddTimeSignature(int upper)
    {
        EXPECT_TRUE(PlaceWithDialog(window_->Context(), otTimesig, [upper](QDialog& d) {
            auto& form = dynamic_cast<Ttimesigdialog&>(d);
            form.SetUpperNumber(upper);
            form.SetLowerNumber(4);
            return int(QDialog::Accepted);
        }));
        Type(" ");
    }

    // Tools > Check bar lengths, Check pressed as the dialog comes up: the
    // staves of the bars listed.
    std::vector<int> CheckBarLengths()
    {
        BarCheckCommand(window_->Context(), [](QDialog&) { return int(QDialog::Accepted); });
        std::vector<int> staves;
        for (int k = 1; k <= BadBarCount(); ++k)
            staves.push_back(BadBarList[std::size_t(k)].stave);
        return staves;
    }

    struct Hands {
        std::vector<double> right, left;   // onsets, middle C and above in the right hand
        double end = 0;
    };
    static Hands Onsets(const MidiNotes& midi)
    {
        EXPECT_EQ(midi.error, "");
        Hands hands;
        for (const MidiNote& n : midi.notes) {
            (n.key >= 60 ? hands.right : hands.left).push_back(n.onset);
            hands.end = std::max(hands.end, n.onset + n.length);
        }
        return hands;
    }
};

TEST_F(PianoEntryTest, TheLeftHandTypedFollowingTheRightPlaysInTime)
{
    // Three bars of crotchets and minims in the right hand over a dotted
    // minim a bar in the left: every left-hand note has a right-hand note
    // at its time.
    const std::vector<double> right = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    const std::vector<double> left = {0, 3, 6, 9};
    struct Case {
        const char* how;
        std::string leftHand;   // typed after Page Down and Home
    };
    const Case cases[] = {
        {"Tab from note to note of the right hand", "\t3c.\t\t\tg.\t\t\tc.\t\t\tc.\t"},
        {"Space, the caret moving on by each note's own width", "3c. g. c. c. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TMDIChild& window = NewScore("Piano");
        ASSERT_EQ(window.EditedScore().NStaves, 2);
        AddTimeSignature(3);
        Type("4c e g / e d c / 3e 4g / 3c. / ");
        Key(Qt::Key_PageDown);
        Key(Qt::Key_Home);
        ASSERT_EQ(window.Session().CurStave, 2);
        Type(c.leftHand);
        EXPECT_EQ(window.EditedScore().Stave(2).nobj, 6) << "clef, time signature and four notes, no bar line";
        EXPECT_EQ(window.EditedScore().Stave(1).nobj, 15) << "the right hand's bar lines serve both";

        const Hands played = Onsets(SaveMidiOfWholePiece());
        EXPECT_EQ(played.right, right);
        EXPECT_EQ(played.left, left);
        EXPECT_LE(played.end, 12.0) << "four bars of three beats";
        EXPECT_TRUE(CheckBarLengths().empty());

        ASSERT_TRUE(window.Commands().Run("NeatenBars"));
        const Hands neatened = Onsets(SaveMidiOfWholePiece());
        EXPECT_EQ(neatened.right, right) << "neatened, the hands stay together";
        EXPECT_EQ(neatened.left, left);
        for (int k = 3; k <= 6; ++k) {
            const int x = Obj(2, k).x;
            bool above = false;
            for (int i = 1; i <= window.EditedScore().Stave(1).nobj; ++i)
                above = above || (Obj(1, i).typ == otNote && Obj(1, i).x == x);
            EXPECT_TRUE(above) << "left-hand note " << k << " under a right-hand note";
        }
        window_->SetModified(false);
        delete window_.data();
    }
}

TEST_F(PianoEntryTest, TabAfterALeftHandNoteWithNothingAboveItsNextTimeStillMovesOn)
{
    // Minims in the left hand under a semibreve a bar in the right: no
    // right-hand note stands at the second minim of a bar, nor after the
    // last bar's note. Each Tab after a minim moves the caret on, so that
    // the next minim follows it instead of joining it in a chord.
    struct Case {
        const char* how;
        std::string rightHand;
    };
    const Case cases[] = {
        {"the right hand's last bar closed", "2c / 2d / "},
        {"the right hand's last bar left open", "2c / 2d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TMDIChild& window = NewScore("Piano");
        AddTimeSignature(4);
        Type(c.rightHand);
        Key(Qt::Key_PageDown);
        Key(Qt::Key_Home);
        Type("\t");
        for (const char* minim : {"3c", "g", "c", "g"}) {
            Type(minim);
            const int before = window.Session().InsertX;
            Type("\t");
            EXPECT_GT(window.Session().InsertX, before) << "Tab after " << minim;
        }
        const Hands played = Onsets(SaveMidiOfWholePiece());
        EXPECT_EQ(played.right, (std::vector<double>{0, 4}));
        EXPECT_EQ(played.left, (std::vector<double>{0, 2, 4, 6}));
        window_->SetModified(false);
        delete window_.data();
    }
}

TEST_F(PianoEntryTest, TabWithNothingAheadSaysSoUntilTheNextKey)
{
    // The right hand typed to past its last bar line: from there no note or
    // clef of the system lies ahead for Tab to step to, on either hand. The
    // caret stays, and the status line says why instead of the key being
    // swallowed; the next key takes the word back, and a Tab that steps
    // says nothing.
    struct Case {
        const char* how;
        bool leftHand;
    };
    const Case cases[] = {
        {"on the right hand, where its typing ended", false},
        {"on the left hand, after Page Down", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TMDIChild& window = NewScore("Piano");
        Type("2c / 2d / 3e. / ");
        if (c.leftHand)
            Key(Qt::Key_PageDown);
        ASSERT_EQ(window.Session().CurStave, c.leftHand ? 2 : 1);
        StatusLineShown status;
        const int x = window.Session().InsertX;
        Type("\t");
        EXPECT_EQ(window.Session().InsertX, x);
        EXPECT_EQ(status.shown, TabFindsNothingAhead);
        Key(Qt::Key_Home);
        EXPECT_EQ(status.shown, "");
        Type("\t");
        EXPECT_NE(window.Session().InsertX, x);
        EXPECT_EQ(status.shown, "");
        window_->SetModified(false);
        delete window_.data();
    }
}

} // namespace
