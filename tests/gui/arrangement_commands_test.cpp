// The arrangement commands of the Tools menu: their dialogs preset and
// remember their choices, and their buttons change the score as one undo
// step each and close the dialog, except a doubling the user declines.
#include "gui/score_window_fixture.h"

#include "dialogs/halve_double_dialog.h"
#include "dialogs/piano_reduction_dialog.h"
#include "dialogs/special_request_dialog.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "widgets/dialog_help.h"
#include "widgets/radio_group.h"
#include "widgets/window_frame.h"
#include "window/gui/arrangement_commands.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

// Opens a small score in a real window without reading a file, and offers the undo and the note
// values by which the tests judge a command. Undo and values work on the window of the base
// fixture, so Open has to come first.
class ArrangementCommandsTest : public ScoreWindowFileTest {
protected:
    ArrangementCommandsTest() : ScoreWindowFileTest("arrangement_commands_test", 2) {}

    // Two systems of two staves; with `choir` the four staves are one
    // system, a choir in treble, bass, treble and bass clefs.
    TMDIChild& Open(bool choir)
    {
        Score score;
        EditSession session;
        // The score is built as staves 1 and 2 and staves 3 and 4; the join set on stave 2 is what
        // ties the two pairs into one system of four.
        small_score::Build(score, session, 2);
        if (choir)
            score.Stave(2).join = 1;
        return OpenScoreInMemory(score, session, "arrangement.scv");
    }

    void UndoOnce()
    {
        // The answer is set before the command runs, so that a box shown during the undo finds its
        // OK waiting.
        boxes_.Answer(mrOK);
        window_->acUndoExecute();
    }

    // The note values of a stave of the open window.
    std::vector<int> Values(int stave) const
    {
        // The objects of a stave count from 1 up to and including nobj. Anything that is not a
        // note is passed over, so the result lists the durations of the notes in their order.
        const TStave& st = window_->EditedScore().Stave(stave);
        std::vector<int> values;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                values.push_back(st.objects[i].note.d);
        return values;
    }
};

TEST_F(ArrangementCommandsTest, TheToolsMenuHoldsTheCommandsAndTheirDialogsTheirTopics)
{
    TMDIChild& window = Open(false);
    const struct {
        const char* name;
        const char* caption;
    } commands[] = {
        {"miRequestSpot", "By Special Re&quest..."},
        {"miDoubleHalvenotevalues", "Double/Halve note values"},
        {"miChoirtoPianoReduction", "Choir to Piano Reduction"},
    };
    for (const auto& c : commands) {
        // Find returns a pointer that is null for an unknown name, hence the ASSERT before the
        // command is read.
        const ScoreCommand* command = window.Commands().Find(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->caption, c.caption);
        EXPECT_EQ(command->menu, "&Tools");
    }
    // A topic of 0 means that the dialog has no help topic.
    for (const char* dialog : {"Tpianoredform", "Tdoublehalve", "TRequestForm", "TRandmusic"})
        EXPECT_NE(DialogTopicOf(dialog), 0) << dialog;
}

// Halving the current stave touches that stave only; one undo gives it
// back; the extent chosen is remembered.
TEST_F(ArrangementCommandsTest, HalvingTheCurrentStaveClosesTheDialogAsOneUndoStep)
{
    TMDIChild& window = Open(false);
    EditSession& session = window.Session();
    session.CurStave = 2;
    // The remembered extent starts as 1, the whole score, and the dialog then switches to 0, the
    // current stave. As the two differ, the test sees both the preset and the storing of the new
    // choice.
    window.ChangeSettings().DoubleExtent = 1;
    const std::vector<int> stave1 = Values(1);
    const ScoreImage before = TakeScoreImage(window.EditedScore());
    // No dialog result is -1, so a later Accepted proves that the callback ran.
    int result = -1;
    // The callback takes the place of showing the dialog: it receives the finished form, works its
    // controls as a user would and returns the dialog's result to the command.
    DoubleHalveNoteValues(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<Tdoublehalve&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Halve/Double notes");
        EXPECT_EQ(form.controls().rgExtent->Items(), (QStringList{"&Current Stave", "&Whole Score"}));
        EXPECT_EQ(form.controls().rgExtent->ItemIndex(), 1) << "preset from the remembered extent";
        form.controls().rgExtent->SetItemIndex(0);
        form.controls().bbHalf->click();
        result = dialog.result();
        return result;
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(window.Settings().DoubleExtent, 0);
    EXPECT_EQ(Values(1), stave1);
    // The eight crotchets of stave 2 have become quavers, while stave 1 still has the values taken
    // before.
    EXPECT_EQ(Values(2), std::vector<int>(8, durQuaver));
    EXPECT_TRUE(window.Modified());
    UndoOnce();
    EXPECT_EQ(TakeScoreImage(window.EditedScore()), before);
}

// The window manager shows the dialog's whole title: the dialog is at
// least as wide as its title bar needs.
TEST_F(ArrangementCommandsTest, HalveDoubleDialogIsWideEnoughForItsTitle)
{
    Score score;
    EditSession session;
    FrameSettings settings;
    Tdoublehalve form(score, session, settings);
    // The dialog is never shown, so adjustSize has to give it the size its contents ask for before
    // the width can be measured.
    form.adjustSize();
    EXPECT_GE(form.width(), TitleWidth(form.windowTitle()));
    // Guards the check above: if TitleWidth gave the same number for any text, the comparison with
    // the form's width would prove little.
    EXPECT_GT(TitleWidth(form.windowTitle()), TitleWidth("Halve")) << "a longer title needs more room";
}

TEST_F(ArrangementCommandsTest, ADeclinedDoublingLeavesTheDialogOpenAndTheScoreAlone)
{
    TMDIChild& window = Open(false);
    window.ChangeSettings().DoubleExtent = 1;
    const ScoreImage before = TakeScoreImage(window.EditedScore());
    // UndoCount is shared by the program and not reset here, so the test compares it with its
    // value at the start.
    const int undoBefore = UndoCount;
    DoubleHalveNoteValues(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<Tdoublehalve&>(dialog);
        // The first click meets a No, the second a Yes, on the same dialog. A result of 0 in
        // between shows that declining did not accept it and that the button can be used again.
        boxes_.Answer(mrNo);
        form.controls().bbDouble->click();
        EXPECT_EQ(dialog.result(), 0) << "still open";
        boxes_.Answer(mrYes);
        form.controls().bbDouble->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result();
    });
    // The extent is the whole score, so the crotchets of all four staves have become minims.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(Values(s), std::vector<int>(8, durMinim)) << s;
    UndoOnce();
    EXPECT_EQ(TakeScoreImage(window.EditedScore()), before);
    // A single undo brings back both the score and the count, which shows that the declined
    // attempt left no undo step of its own.
    EXPECT_EQ(UndoCount, undoBefore);
}

TEST_F(ArrangementCommandsTest, ThePianoReductionDialogAddsTheStavesOfTheCurrentSystem)
{
    TMDIChild& window = Open(true);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    window.ChangeSettings().PianoExtent = 0;
    window.ChangeSettings().ReduceType = 1;
    // The current stave lies inside the system, not at its top, so the command has to find the
    // bounds of the system itself.
    session.CurStave = 3;
    const ScoreImage before = TakeScoreImage(window.EditedScore());
    ChoirToPianoReduction(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<Tpianoredform&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Piano Reduction");
        EXPECT_EQ(form.controls().rgExtent2->ItemIndex(), 0);
        EXPECT_EQ(form.controls().rgtype->ItemIndex(), 1);
        EXPECT_EQ(form.controls().rgtype->Items(), (QStringList{"&SATB", "&TTBB", "Oth&er"}));
        form.controls().rgtype->SetItemIndex(0);
        form.controls().bbReduce->click();
        return dialog.result();
    });
    EXPECT_EQ(window.Settings().ReduceType, 0) << "the choice is remembered";
    // Four choir staves and two piano staves make six. The ASSERT stops the test before it reads
    // stave 5 of a score that has not grown.
    ASSERT_EQ(score.NStaves, 6);
    // The new staves belong to the same system as the choir, so the group now runs from 1 to 6,
    // and the brace sits on stave 5, the upper of the two.
    EXPECT_EQ(GetStaveGroup(score, 1), (StaveRange{1, 6}));
    EXPECT_TRUE(score.Stave(5).brace);
    UndoOnce();
    EXPECT_EQ(TakeScoreImage(window.EditedScore()), before);
}

TEST_F(ArrangementCommandsTest, ThePianoReductionOfTwoStaveSystemsIsRefused)
{
    TMDIChild& window = Open(false);
    // With extent 1 the systems hold two staves each, fewer than the three or four required. The
    // refusal comes before any change: the score is the same and the window is not marked as
    // modified.
    window.ChangeSettings().PianoExtent = 1;
    const ScoreImage before = TakeScoreImage(window.EditedScore());
    ChoirToPianoReduction(window.Context(), [&](QDialog& dialog) {
        static_cast<Tpianoredform&>(dialog).controls().bbReduce->click();
        return dialog.result();
    });
    EXPECT_EQ(boxes_.texts(MessageKind::Error), std::vector<std::string>{"There must be 3 or 4 staves in all systems"});
    EXPECT_EQ(TakeScoreImage(window.EditedScore()), before);
    EXPECT_FALSE(window.Modified());
}

// The special request form offers both tools with the choices of their
// own dialogs and stores all three back.
TEST_F(ArrangementCommandsTest, TheSpecialRequestFormOffersBothToolsWithSharedChoices)
{
    TMDIChild& window = Open(true);
    EditSession& session = window.Session();
    // The three remembered choices get three different values, so a preset that reached the wrong
    // group would show.
    window.ChangeSettings().DoubleExtent = 0;
    window.ChangeSettings().PianoExtent = 1;
    window.ChangeSettings().ReduceType = 2;
    session.CurStave = 1;
    SpecialRequest(window.Context(), [&](QDialog& dialog) {
        auto& form = static_cast<TRequestForm&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "By Special Request");
        QStringList labels;
        // The texts are looked up among all labels of the dialog, so the check does not depend on
        // their order or place.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains("Occasionally I do special requests for customers: these are those requests."));
        EXPECT_TRUE(labels.contains("Use with care as the functions here may not be fully tested."));
        EXPECT_EQ(form.halveDouble().rgExtent->ItemIndex(), 0);
        EXPECT_EQ(form.pianoReduction().rgExtent2->ItemIndex(), 1);
        EXPECT_EQ(form.pianoReduction().rgtype->ItemIndex(), 2);
        EXPECT_EQ(form.halveDouble().bbHalf->toolTip(), "Halves the time of all notes, and adjusts the time signatures");
        form.halveDouble().rgExtent->SetItemIndex(1);
        form.pianoReduction().rgExtent2->SetItemIndex(0);
        // Only the halving button is pressed, yet the extent of the piano reduction is expected to
        // be stored as well, and the untouched reduction type has to come back as 2.
        form.halveDouble().bbHalf->click();
        return dialog.result();
    });
    EXPECT_EQ(window.Settings().DoubleExtent, 1);
    EXPECT_EQ(window.Settings().PianoExtent, 0);
    EXPECT_EQ(window.Settings().ReduceType, 2);
    // The extent chosen in the form decides, not the one remembered at opening: all four staves
    // are halved although the current stave is 1.
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(Values(s), std::vector<int>(8, durQuaver)) << s;
}

} // namespace
