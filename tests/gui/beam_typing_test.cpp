// Quavers beamed by keys as the help teaches, on automatic stems: a note in
// hand and Backspace beams it to the note just before, whichever side of
// the middle line either stands, and the beam group takes one stem.
#include "gui/typing_fixture.h"

#include "files/score_writer.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

class BeamTypingTest : public TypingTest {
protected:
    BeamTypingTest() : TypingTest("beam_typing_test") {}

    // The score as a save writes it, one line after another.
    std::string SavedText()
    {
        ScoreFileLayout layout;
        layout.fileName = "score.scv";
        layout.first = 0;
        layout.last = window_->EditedScore().NStaves;
        layout.lastFont = FontTableSize - 1;
        layout.dateStamp = "today";
        std::string text;
        for (const std::string& line : BuildScoreFileLines(window_->EditedScore(), window_->Settings(), layout))
            text += line + "\n";
        return text;
    }

    // Ctrl+Z, its question answered Yes.
    void UndoKey()
    {
        QTest::keyClick(window_.data(), Qt::Key_Z, Qt::ControlModifier);
    }
};

TEST_F(BeamTypingTest, BackspaceBeamsToTheNoteJustBefore)
{
    struct Case {
        const char* what;
        int stave;           // of the Piano template
        std::string keys;    // typed there; "\b" beams the note in hand back
    };
    const Case cases[] = {
        {"a tune over the middle line", 1, "5g b\b d\b b\b / a c\b a\b f\b / "},
        {"left-hand broken chords", 2, "5c e\b g\b e c\b e\b / c e\b g\b e c\b e\b / "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScore("Piano");
        if (c.stave == 2) {
            Key(Qt::Key_PageDown);
            Key(Qt::Key_Home);
        }
        Type(c.keys);
        const TStave& st = window_->EditedScore().Stave(c.stave);
        // What each note typed should be beamed back to: the note typed just
        // before it, or nothing where no Backspace followed its letter.
        std::vector<bool> beamed;
        for (std::size_t k = 0; k < c.keys.size(); ++k)
            if (c.keys[k] >= 'a' && c.keys[k] <= 'g')
                beamed.push_back(k + 1 < c.keys.size() && c.keys[k + 1] == '\b');
        std::vector<int> notes;
        for (int i = 1; i <= st.nobj; ++i)
            if (st.objects[i].typ == otNote)
                notes.push_back(i);
        ASSERT_EQ(notes.size(), beamed.size());
        for (std::size_t k = 0; k < notes.size(); ++k) {
            SCOPED_TRACE(k);
            const TNoteData& n = st.objects[notes[k]].note;
            EXPECT_EQ(n.b_lf, beamed[k] ? notes[k - 1] : 0);
            if (beamed[k]) {
                EXPECT_EQ(n.s, st.objects[notes[k - 1]].note.s) << "one stem for the beam group";
            }
            const bool next = k + 1 < notes.size() && beamed[k + 1];
            EXPECT_EQ(n.b_rt, next ? notes[k + 1] : 0);
        }
        window_->SetModified(false);
        delete window_.data();
    }
}

// Each note typed is one step, whatever it beams: Ctrl+Z once for each
// takes the score back, step by step, to exactly what it was before that
// note, its neighbours' beams and stems and the note's own slot with it.
TEST_F(BeamTypingTest, EachUndoTakesBackOneTypedNoteWithWhatItsBeamChanged)
{
    struct Case {
        const char* what;
        // The steps, each ending in the key that places what is in hand;
        // "\b" beams the note in hand back, "*" is Notes - Make Triplet.
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"beamed quavers", {"5d ", "b\b ", "g\b ", "b\b "}},
        {"beamed into a triplet", {"5d ", "e*\b ", "f*\b ", "g*\b ", "a\b "}},
        {"a beam across a rest", {"5d ", "z ", "b\b ", "g\b "}},
        {"Backspace on the first note of a bar", {"5d ", "b\b ", "/ ", "g\b ", "e\b "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewScore();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.data(), 60000));
        std::vector<std::string> before;
        for (const std::string& step : c.steps) {
            before.push_back(SavedText());
            for (char k : step) {
                if (k == '*')
                    ASSERT_TRUE(window_->Commands().Run("acTripletise"));
                else
                    Type(std::string(1, k));
            }
            ASSERT_FALSE(window_->Session().ObjectPending) << step;
        }
        for (std::size_t k = c.steps.size(); k-- > 0;) {
            SCOPED_TRACE(c.steps[k]);
            UndoKey();
            EXPECT_EQ(SavedText(), before[k]);
        }
        window_->SetModified(false);
        delete window_.data();
    }
}

} // namespace
