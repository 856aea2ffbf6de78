// Pieces typed one stave at a time by keys, as the help teaches: the stave
// with a note on every beat first, then the other with Home and Tab (or
// after a click right of each bar line). Each note goes where its time falls
// under the music already typed, with its accidental; grace notes are no
// Tab stop on any stave; the piece sounds as typed. A note moved by hand
// takes its accidental along.
#include "gui/page_pointer.h"
#include "gui/typing_fixture.h"

#include "dialogs/time_signature_dialog.h"
#include "playback/bar_check.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/bar_check_commands.h"

#include <QDialog>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class StaveByStaveTest : public TypingTest {
protected:
    StaveByStaveTest() : TypingTest("stave_by_stave_entry_test") {}

    // Add > Time signature of top / bot, placed with Space, on every stave
    // of the system as the program offers.
    void AddTimeSignature(int top, int bot)
    {
        EXPECT_TRUE(PlaceWithDialog(window_->Context(), otTimesig, [top, bot](QDialog& d) {
            auto& form = dynamic_cast<Ttimesigdialog&>(d);
            form.SetUpperNumber(top);
            form.SetLowerNumber(bot);
            return int(QDialog::Accepted);
        }));
        Type(" ");
    }

    // Tools > Check bar lengths, Check pressed as the dialog comes up.
    int BarsListed()
    {
        BarCheckCommand(window_->Context(), [](QDialog&) { return int(QDialog::Accepted); });
        return BadBarCount();
    }

    // A click on the stave at x, in music mode with nothing in hand: the
    // insertion point goes there.
    void ClickAt(int stave, int x)
    {
        page_pointer::Click(window_->Pointer()->MainImage(), QPoint(x, window_->EditedScore().Stave(stave).sy));
    }

    // The onsets of the notes of the stave as played (the keys of the
    // stave's notes lie apart from those of the other: middle C and above
    // in the right hand).
    static std::vector<double> Onsets(const MidiNotes& midi, bool high)
    {
        EXPECT_EQ(midi.error, "");
        std::vector<double> onsets;
        for (const MidiNote& n : midi.notes)
            if ((n.key >= 60) == high)
                onsets.push_back(n.onset);
        return onsets;
    }
    // The notes played of the pitch class (F sharp 6, C sharp 1).
    static int Sharps(const MidiNotes& midi, int pitchClass)
    {
        return int(std::count_if(midi.notes.begin(), midi.notes.end(),
                                 [pitchClass](const MidiNote& n) { return n.key % 12 == pitchClass; }));
    }

    // The x of each note of the stave, in order.
    std::vector<int> NoteXs(int stave)
    {
        std::vector<int> xs;
        const TStave& st = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                xs.push_back(st.objects[i].x);
        return xs;
    }
    std::vector<int> BarlineXs(int stave)
    {
        std::vector<int> xs;
        const TStave& st = window_->EditedScore().Stave(stave);
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otBarline)
                xs.push_back(st.objects[i].x);
        return xs;
    }
};

// A nocturne: the left hand's quavers typed first with their bar lines,
// then the right hand over them, two of its notes with a sharp.
TEST_F(StaveByStaveTest, TheRightHandTypedOverTheLeftSoundsWithIt)
{
    struct Case {
        const char* how;
        std::string rightHand;   // after Page Up and Home; a "|" is a click right of the next bar line
    };
    const Case cases[] = {
        {"Home, Tab, a Tab after each note and one for every note below it lasts through",
         "\t4e\t\tg\t\t5a\t#f \tg\te\t4e\t\t#c \t\t"},
        {"a Tab after each note only", "\t4e\tg\t5a\t#f \tg\te\t4e\t#c \t"},
        {"Home and a Tab too many", "\t\t4e\tg\t5a\t#f \tg\te\t4e\t#c \t"},
        {"Home, then a click right of each bar line, Space after each note", "4e g |5a #f  g e |4e #c  "},
    };
    const std::vector<double> left = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5};
    const std::vector<double> right = {0, 1, 2, 2.5, 3, 3.5, 4, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TMDIChild& window = NewScore("Piano");
        AddTimeSignature(2, 4);
        Key(Qt::Key_PageDown);
        Key(Qt::Key_Home);
        Type("5c g e g / c g e g / c g e g / ");
        Key(Qt::Key_PageUp);
        Key(Qt::Key_Home);
        ASSERT_EQ(window.Session().CurStave, 1);
        const std::vector<int> below = NoteXs(2);
        const std::vector<int> bars = BarlineXs(1);
        ASSERT_EQ(bars.size(), 3u);
        if (c.rightHand[0] == '\t') {
            Type("\t");
            EXPECT_EQ(window.Session().InsertX, below[0]) << "Home and Tab stand on the first note below";
        }
        std::size_t bar = 0;
        for (char k : c.rightHand.substr(c.rightHand[0] == '\t' ? 1 : 0)) {
            if (k == '|')
                ClickAt(1, bars[bar++] + 8);
            else
                Type(std::string(1, k));
        }

        const MidiNotes played = SaveMidiOfWholePiece();
        EXPECT_EQ(Onsets(played, true), right);
        EXPECT_EQ(Onsets(played, false), left);
        EXPECT_EQ(Sharps(played, 6), 1) << "F sharp";
        EXPECT_EQ(Sharps(played, 1), 1) << "C sharp";
        EXPECT_EQ(BarsListed(), 0);

        // Each right-hand note stands over the left-hand note it sounds
        // with, and a sharp stands at its note.
        const std::vector<int> above = NoteXs(1);
        const std::vector<int> partners = {0, 2, 4, 5, 6, 7, 8, 10};
        ASSERT_EQ(above.size(), partners.size());
        for (std::size_t k = 0; k < above.size(); ++k)
            EXPECT_EQ(above[k], below[std::size_t(partners[k])]) << "right-hand note " << k + 1;
        const TStave& st = window.EditedScore().Stave(1);
        for (int i = 1; i <= st.nobj; ++i)
            if (const TScoreObject& sharp = st.objects[i]; sharp.typ == otAccidental) {
                bool at = false;
                for (int j = 1; j <= st.nobj; ++j)
                    at = at || (st.objects[j].typ == otNote && st.objects[j].x == sharp.x && st.objects[j].note.p == sharp.accidental.ap);
                EXPECT_TRUE(at) << "the sharp at " << sharp.x << " stands at its note";
            }
        window_->SetModified(false);
        delete window_.data();
    }
}

// A violin sonatina: the violin typed first with grace notes, then both
// hands of the piano with a Tab after each note. Tab passes over the grace
// notes on every stave, and each hand sounds with the violin.
TEST_F(StaveByStaveTest, GraceNotesAreNoTabStopOnAnyStave)
{
    TMDIChild& window = NewScore("Voice and piano");
    ASSERT_EQ(window.EditedScore().NStaves, 3);
    AddTimeSignature(2, 4);
    Type("4c 0d 0e / f 0a 0g / ");
    std::vector<int> graces;
    std::vector<int> beats;
    const TStave& violin = window.EditedScore().Stave(1);
    for (int i = 1; i <= violin.nobj; ++i)
        if (violin.objects[i].typ == otNote)
            (violin.objects[i].note.nsize != 0 ? graces : beats).push_back(violin.objects[i].x);
    ASSERT_EQ(graces.size(), 2u);
    ASSERT_EQ(beats.size(), 4u);

    const std::string hands[] = {"4e\tg\ta\tb\t", "5c\tg\te\tg\tc\tg\te\tg\t"};
    for (const std::string& keys : hands) {
        Key(Qt::Key_PageDown);
        Key(Qt::Key_Home);
        for (char k : keys) {
            Type(std::string(1, k));
            if (k == '\t') {
                EXPECT_EQ(std::count(graces.begin(), graces.end(), window.Session().InsertX), 0)
                    << "stave " << window.Session().CurStave << ": Tab stopped at a grace note";
            }
        }
    }
    EXPECT_EQ(NoteXs(2), beats) << "the right hand's crotchets under the violin's";

    const MidiNotes played = SaveMidiOfWholePiece();
    ASSERT_EQ(played.error, "");
    std::vector<double> onsets;
    for (const MidiNote& n : played.notes)
        onsets.push_back(n.onset);
    // Violin and right hand on each beat, the left hand on every half.
    std::vector<double> expected;
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5})
        expected.insert(expected.end(), t == double(int(t)) ? 3 : 1, t);
    EXPECT_EQ(onsets, expected);
    EXPECT_EQ(BarsListed(), 0);
}

// An anthem's organ introduction: the voice above rests whole bars while the
// organ plays, typed with a Tab after each note. Tab stops where the next
// note's time falls inside the resting bar, so that each note sounds in its
// own bar.
TEST_F(StaveByStaveTest, NotesTypedUnderWholeBarRestsKeepTheirTime)
{
    struct Case {
        const char* above;          // the top stave, with its bar lines
        std::string below;          // after Page Down, Home and Tab
        std::vector<double> onsets; // the lower stave's, in crotchets
    };
    const Case cases[] = {
        {"2z / z / 4c d e f / ", "3c\tg\t2c\t4c\te\tc\te\t", {0, 2, 4, 8, 9, 10, 11}},
        {"2z / 4c d e f / ", "4c\te\tc\te\t3c\tg\t", {0, 1, 2, 3, 4, 6}},
        {"4c d e f / 2z / ", "3c\tg\t4c\te\tc\te\t", {0, 2, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        TMDIChild& window = NewScore("Piano");
        AddTimeSignature(4, 4);
        Type(c.above);
        Key(Qt::Key_PageDown);
        Key(Qt::Key_Home);
        Type("\t" + c.below);
        ASSERT_EQ(window.Session().CurStave, 2);
        EXPECT_EQ(Onsets(SaveMidiOfWholePiece(), false), c.onsets);
        EXPECT_EQ(BarsListed(), 0);
        window_->SetModified(false);
        delete window_.data();
    }
}

// A note moved along its stave by hand takes its accidental along, so the
// accidental never keeps the note from the note it belongs under.
TEST_F(StaveByStaveTest, ANoteMovedByHandTakesItsAccidentalAlong)
{
    TMDIChild& window = NewScore();
    Type("4c #f  g ");
    const TStave& st = window.EditedScore().Stave(1);
    int sharp = 0;
    for (int i = 1; i <= st.nobj && sharp == 0; ++i)
        if (st.objects[i].typ == otAccidental)
            sharp = i;
    ASSERT_NE(sharp, 0);
    int note = 0;
    for (int i = 1; i <= st.nobj && note == 0; ++i)
        if (st.objects[i].typ == otNote && st.objects[i].x == st.objects[sharp].x)
            note = i;
    ASSERT_NE(note, 0) << "the sharp stands at its note";
    const int noteX = st.objects[note].x;
    const int sharpX = st.objects[sharp].x;
    PointAt(1, note);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(st.objects[note].x, noteX - 10);
    EXPECT_EQ(st.objects[sharp].x, sharpX - 10);
    Key(Qt::Key_Right);
    EXPECT_EQ(st.objects[note].x, noteX - 9);
    EXPECT_EQ(st.objects[sharp].x, sharpX - 9);
    EXPECT_EQ(Sharps(SaveMidiOfWholePiece(), 6), 1) << "still F sharp";
}

} // namespace
